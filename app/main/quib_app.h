#pragma once

#include <QWidget>

#include "app/services/app_services.h"

namespace zembrix {
class Navigator;
}

namespace quib {

// The root of the user interface: the screen stack with the app's route table,
// starting at the home screen.
class QuibApp final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char16_t* kTitle = u"QUIB \u2014 Quibrant";

    explicit QuibApp(AppServices services, QWidget* parent = nullptr);

    zembrix::Navigator& navigator() const { return *m_navigator; }
    const AppServices& services() const { return m_services; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addRoutes();

    AppServices m_services;
    zembrix::Navigator* m_navigator = nullptr;
};

}  // namespace quib
