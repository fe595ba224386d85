/*
 * Builds the application's root widget and maps each route path to a factory that creates its
 * page. The constructor takes over the services, registers the routes and then pushes "/", so the
 * table is complete before the first page is asked for. The factories pass m_services on by
 * reference, which ties the pages to the life of this widget.
 */
#include "app/main/quib_app.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/pages/about/about_page.h"
#include "app/pages/history/history_page.h"
#include "app/pages/home/home_page.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/memory/memory_page.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/precision/precision_page.h"
#include "app/pages/settings/settings_page.h"
#include "app/services/history/result_history.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/services/sqlite_data_service/settings_store.h"
#include "app/ui/theme.h"
#include "zembrix/audio_engine.h"
#include "zembrix/https_client.h"
#include "zembrix/navigator.h"
#include "zembrix/platform_services.h"

namespace quib {

// Deleting through a unique_ptr needs the complete type, so these members are defined here, where
// the service headers are included, and not in the header.
OwnedAppServices::OwnedAppServices() = default;
OwnedAppServices::~OwnedAppServices() = default;
OwnedAppServices::OwnedAppServices(OwnedAppServices&&) noexcept = default;
OwnedAppServices& OwnedAppServices::operator=(OwnedAppServices&&) noexcept = default;

// Owns nothing: the caller must keep the objects behind the pointers in `services` alive until
// this widget is gone.
QuibApp::QuibApp(AppServices services, QWidget* parent) : QuibApp(std::move(services), OwnedAppServices(), parent) {}

// Moving `owned` moves the smart pointers and not the objects they point to, so the plain pointers
// in `services` stay valid.
QuibApp::QuibApp(AppServices services, OwnedAppServices owned, QWidget* parent)
    : QWidget(parent),
      m_owned(std::move(owned)),
      m_services(std::move(services)),
      m_navigator(new zembrix::Navigator(this)) {
    setAccessibleName(QString::fromUtf16(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    addRoutes();
    m_navigator->push(QStringLiteral("/"));
}

// QWidget's destructor would delete the children too, but it runs after the members of this class
// are destroyed, which would be too late for the screens.
QuibApp::~QuibApp() {
    // The screens use the services until they are gone, so they go first; the owned
    // services go with the members after this.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

void QuibApp::addRoutes() {
    // The lambdas capture what this reference is bound to, the member m_services, and not the
    // local name, so they stay valid after this method returns.
    const AppServices& services = m_services;
    m_navigator->addRoute(QStringLiteral("/"),
                          [&services](zembrix::Navigator& nav) { return new HomePage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/latency"),
                          [&services](zembrix::Navigator& nav) { return new LatencyPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/polling"),
                          [&services](zembrix::Navigator& nav) { return new PollingPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/precision"),
                          [&services](zembrix::Navigator& nav) { return new PrecisionPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/memory"),
                          [&services](zembrix::Navigator& nav) { return new MemoryPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/history"),
                          [&services](zembrix::Navigator& nav) { return new HistoryPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/settings"),
                          [&services](zembrix::Navigator& nav) { return new SettingsPage(nav, services); });
    m_navigator->addRoute(QStringLiteral("/about"),
                          [&services](zembrix::Navigator& nav) { return new AboutPage(nav, services); });
}

void QuibApp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::kBackground);
}

}  // namespace quib
