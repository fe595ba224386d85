#include "app/main/quib_app.h"

#include <QPainter>
#include <QVBoxLayout>

#include "app/pages/about/about_page.h"
#include "app/pages/home/home_page.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/memory/memory_page.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/precision/precision_page.h"
#include "app/pages/settings/settings_page.h"
#include "app/ui/theme.h"
#include "zembrix/navigator.h"

namespace quib {

QuibApp::QuibApp(AppServices services, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_navigator(new zembrix::Navigator(this)) {
    setAccessibleName(QString::fromUtf16(kTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
    addRoutes();
    m_navigator->push(QStringLiteral("/"));
}

void QuibApp::addRoutes() {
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
