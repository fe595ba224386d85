#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "tests/support/fake_app_services.h"
#include "zembrix/navigator.h"
#include "zembrix/screen.h"
#include "zembrix/view_switcher.h"

namespace quib::testing {

// A screen that shows nothing: the home below the screen under test, so that Esc and
// the back buttons have somewhere to go.
class PlaceholderScreen final : public zembrix::Screen {
public:
    using Screen::Screen;
};

// The texts of the visible labels and buttons inside a widget, labels first, each in
// layout order. A label whose rich text spells its parts (a two-tone one) counts by its
// plain accessible name.
QStringList visibleTexts(const QWidget* root);

// A key-down sent to a widget; answers whether it was accepted.
bool sendKey(QWidget* receiver, int key, bool autoRepeat = false);

// A press and release delivered through the window, as the platform delivers them, at a
// point of a widget (its centre by default).
void pressThroughWindow(QWidget* widget, std::optional<QPoint> at = {}, Qt::MouseButton button = Qt::LeftButton);

// The view a screen's view switcher shows, once its cross-fade has finished; null when
// it is another kind of view.
template <typename View>
View* currentView(const QWidget* screen) {
    auto* views = screen->findChild<zembrix::ViewSwitcher*>();
    if (!views) return nullptr;
    views->finishFade();
    return qobject_cast<View*>(views->currentView());
}

// A fixture base for screen tests: the app's services on fakes (`services`, adjusted by
// the test before it opens its screen) and a navigator that fills a window, with a
// placeholder home at "/".
class ScreenHarness : protected FakeAppServices {
protected:
    static constexpr QSize kWindowSize{1280, 800};

    ScreenHarness();

    // Pushes the screen made for `route` over the home and shows the window at `size`;
    // answers the screen, null when it is not a Page.
    template <typename Page>
    Page* openScreen(const QString& route, std::function<zembrix::Screen*(zembrix::Navigator&)> make,
                     QSize size = kWindowSize) {
        navigator->addRoute(route, std::move(make));
        navigator->push(route);
        showWindow(size);
        return qobject_cast<Page*>(navigator->top());
    }

    // A key-down to the screen on top.
    bool sendKey(int key, bool autoRepeat = false) { return testing::sendKey(navigator->top(), key, autoRepeat); }

    AppServices services;
    QWidget window;
    zembrix::Navigator* navigator = nullptr;

private:
    void showWindow(QSize size);
};

}  // namespace quib::testing
