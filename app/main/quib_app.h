#pragma once

#include <QWidget>
#include <memory>

#include "app/services/app_services.h"

namespace zembrix {
class Navigator;
}

namespace quib {

// The services the app's entry point makes for the process. The root widget keeps them
// and lets them go after its screens, which use them to the end.
struct OwnedAppServices {
    std::unique_ptr<zembrix::UrlLauncher> urlLauncher;
    // The settings and the history may be one object (quib.db serves both).
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<ResultHistory> history;
    std::unique_ptr<zembrix::AudioEngine> audio;
    std::unique_ptr<zembrix::HttpClient> http;
    std::unique_ptr<RawMouseService> rawMouse;

    OwnedAppServices();
    ~OwnedAppServices();
    OwnedAppServices(OwnedAppServices&&) noexcept;
    OwnedAppServices& operator=(OwnedAppServices&&) noexcept;
};

// The root of the user interface: the screen stack with the app's route table,
// starting at the home screen.
class QuibApp final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char16_t* kTitle = u"QUIB \u2014 Quibrant";

    explicit QuibApp(AppServices services, QWidget* parent = nullptr);
    // Also keeps the services in `owned` (those `services` points to) until the screens are gone.
    QuibApp(AppServices services, OwnedAppServices owned, QWidget* parent = nullptr);
    ~QuibApp() override;

    zembrix::Navigator& navigator() const { return *m_navigator; }
    const AppServices& services() const { return m_services; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addRoutes();

    OwnedAppServices m_owned;
    AppServices m_services;
    zembrix::Navigator* m_navigator = nullptr;
};

}  // namespace quib
