#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/ui/test_flow.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/random.h"
#include "zembrix/screen.h"

namespace zembrix {
class ViewSwitcher;
}

namespace quib {

class AppFooter;
struct AppServices;

// A generator from the services, or the system's when they offer none.
std::unique_ptr<zembrix::Random> makeRandom(const AppServices& services);

// The screen of a test: the view switcher that cross-fades between the setup, running
// and results views, the footer with the test keys, and on phones and tablets a top bar
// with the screen's title in place of the footer's key hints (a screen without a title
// keeps the hints everywhere). It hands the state the services' result history, which
// keeps every finished run. It owns the screen's TestFlow state, hands it the keys and
// re-renders on every change; a screen says only what each phase shows.
class TestScreen : public zembrix::Screen {
    Q_OBJECT

public:
    ~TestScreen() override;
    Q_DISABLE_COPY_MOVE(TestScreen)

    // Clears the state's onChanged and stops a run under way.
    void dispose() override;

    zembrix::ViewSwitcher* views() const { return m_views; }
    AppFooter* footer() const { return m_footer; }
    // The screen's state, as the flow every test screen shares.
    const TestFlow& flow() const { return *m_flow; }

protected:
    TestScreen(zembrix::Navigator& navigator, const AppServices& services, std::chrono::milliseconds fade,
               const QString& topBarTitle, QWidget* parent);

    // Takes the screen's state (made in the screen's constructor) and answers it, typed.
    template <class State>
    State* adoptFlow(std::unique_ptr<State> state) {
        State* typed = state.get();
        setFlow(std::unique_ptr<TestFlow>(std::move(state)));
        return typed;
    }

    // Shows the view of the current phase under its key; the screen's constructor calls it
    // once its state is adopted, and every change of the state calls it again.
    void render();
    virtual void showSetup(const QString& key) = 0;
    virtual void showRunning(const QString& key) = 0;
    virtual void showResults(const QString& key) = 0;

    zembrix::KeyResult onKey(const QKeyEvent& event) override;

    // The time of a press the screen is handling now: where it reached the process
    // when that was noted, else now.
    zembrix::PressStamp stampPress(const zembrix::Press& press) const;

    // The top bar above the views; present on phones and tablets for a screen with a title.
    bool hasTopBar() const { return m_hasTopBar; }
    static constexpr int kTopBarHeight = 56;

private:
    void setFlow(std::unique_ptr<TestFlow> flow);

    std::unique_ptr<TestFlow> m_flow;
    // Handed to the state when it is adopted.
    ResultHistory* m_history = nullptr;
    std::function<std::int64_t()> m_wallClockMs;
    zembrix::PressArrivals* m_pressArrivals = nullptr;
    zembrix::Stopwatch* m_stopwatch = nullptr;
    zembrix::ViewSwitcher* m_views = nullptr;
    AppFooter* m_footer = nullptr;
    bool m_hasTopBar = false;
};

}  // namespace quib
