/*
 * Drives the four test screens through setup, running and results and checks how they answer R, S
 * and Esc, and whether a title or the key hints are shown on each kind of platform. The harness
 * opens one screen, and reach() moves it on with start() and, for the results, finish(), which use
 * the screen's own buttons, key presses and the fake clock. Messages are delivered after clicks
 * and keys and at the end of finish(), so the checks see the settled screen. Both tests walk a
 * table and build a new harness for each row, so that no phase or run count carries over.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <functional>
#include <memory>
#include <vector>

#include "app/pages/latency/idle_view.h"
#include "app/pages/latency/interstitial_view.h"
#include "app/pages/latency/latency_page.h"
#include "app/pages/memory/memory_page.h"
#include "app/pages/memory/running_view.h"
#include "app/pages/memory/setup_view.h"
#include "app/pages/polling/polling_page.h"
#include "app/pages/polling/setup_view.h"
#include "app/pages/precision/precision_page.h"
#include "app/pages/precision/setup_view.h"
#include "app/services/raw_mouse/raw_mouse_service.h"
#include "app/ui/app_footer.h"
#include "app/ui/shortcut_hint.h"
#include "tests/support/fake_raw_mouse_platform.h"
#include "tests/support/screen_harness.h"

namespace quib {
namespace {

// One of the four test screens on the harness, on the fake clock and a fake raw mouse.
// It is brought to a phase through its own buttons and the passing of time.
class TestScreenHarness final : public testing::ScreenHarness {
public:
    enum class Which { latency, memory, polling, precision };

    // The services are filled in before open() runs, because the page is constructed with them and
    // may read them right away. m_rawMouse already exists here, since members are initialised
    // before the constructor's body.
    explicit TestScreenHarness(Which which, zembrix::PlatformInfo::Kind kind = zembrix::PlatformInfo::Kind::desktop)
        : m_which(which) {
        services.platform.kind = kind;
        services.platform.screenSize = QSize(800, 1280);  // a tablet: not a small phone
        services.rawMouse = &m_rawMouse;
        // Each call gives a new generator with the same script: integers default to 0, and the 60
        // doubles of 0.5 last for 20 circles at three a circle.
        services.makeRandom = [] {
            auto random = std::make_unique<zembrix::testing::ScriptedRandom>();
            random->setDefaultInt(0);
            // Every precision circle draws three (none is pressed here, so few are drawn).
            for (int i = 0; i < 60; ++i) random->queueDoubles({0.5});
            return random;
        };
        page = open();
    }

    // The screen goes first: the polling screen's run still talks to the raw mouse service.
    ~TestScreenHarness() {
        // This has to happen in the destructor's body: m_rawMouse and the bus are destroyed right
        // after it, and the base class's part of the teardown comes only after them.
        delete navigator;
        navigator = nullptr;
    }
    TestScreenHarness(const TestScreenHarness&) = delete;
    TestScreenHarness& operator=(const TestScreenHarness&) = delete;

    // Works forwards only, from a freshly opened screen, which is in setup already. The results
    // are reached by passing through a whole run, so the run counter has moved by the time this
    // returns.
    void reach(TestPhase phase) {
        if (phase == TestPhase::setup) return;
        start();
        if (phase == TestPhase::results) finish();
        ASSERT_EQ(page->flow().phase(), phase);
    }

    // The result is taken before the messages are delivered. It therefore tells whether the key
    // event itself was handled, while the caller finds the screen after the work that the key
    // queued.
    bool key(int key, bool autoRepeat) {
        const bool handled = sendKey(key, autoRepeat);
        testing::deliverMessages();
        return handled;
    }

    // Compares the pointers and reads nothing from the page, so it can also be asked when leaving
    // has already deleted it.
    bool hasLeft() const { return navigator->top() != page; }

    TestScreen* page = nullptr;

private:
    TestScreen* open() {
        // The argument is a null pointer that only carries the page's type and is never
        // dereferenced: static_cast<LatencyPage*>(nullptr) makes Page a LatencyPage. That way one
        // lambda serves four unrelated constructors.
        const auto make = [this](auto* typed) {
            using Page = std::remove_pointer_t<decltype(typed)>;
            return openScreen<Page>(QStringLiteral("/test"),
                                    [this](zembrix::Navigator& nav) { return new Page(nav, services); });
        };
        TestScreen* opened = nullptr;
        switch (m_which) {
            case Which::latency:
                opened = make(static_cast<LatencyPage*>(nullptr));
                break;
            case Which::memory:
                opened = make(static_cast<MemoryPage*>(nullptr));
                break;
            case Which::polling:
                opened = make(static_cast<PollingPage*>(nullptr));
                break;
            case Which::precision:
                opened = make(static_cast<PrecisionPage*>(nullptr));
                break;
        }
        testing::deliverMessages();
        return opened;
    }

    void click(QPushButton* button) {
        // On a null button the assertion returns from click() before the button is used.
        ASSERT_NE(button, nullptr);
        button->click();
        testing::deliverMessages();
    }

    // Needs the setup view to be the current one, since the button is looked up in it. The casts
    // are unchecked and rely on open() having chosen the page's type by the same m_which.
    void start() {
        switch (m_which) {
            case Which::latency: {
                // Toggling flips whatever is selected, so the result depends on the selection a
                // new page starts with. The choice is made before the click that starts the run.
                auto& state = static_cast<LatencyPage*>(page)->state();
                // One keyboard variant, so that a run ends after five key presses.
                state.toggleVariant(latency::Variant::visualKeyboard);
                state.toggleVariant(latency::Variant::visualMouse);
                state.toggleVariant(latency::Variant::audioMouse);
                click(testing::currentView<latency::IdleView>(page)->startButton());
                break;
            }
            case Which::memory:
                click(testing::currentView<memory::SetupView>(page)->startButton());
                break;
            case Which::polling:
                click(testing::currentView<polling::SetupView>(page)->startButton());
                break;
            case Which::precision:
                click(testing::currentView<precision::SetupView>(page)->startButton());
                break;
        }
    }

    // Continues where start() left off. The latency and memory screens need input to end their
    // run; for polling and precision it is enough that time passes.
    void finish() {
        switch (m_which) {
            case Which::latency:
                click(testing::currentView<latency::InterstitialView>(page)->continueButton());
                for (int trial = 0; trial < latency::kTrialsPerVariant; ++trial) {
                    // Waiting for the longest fore period makes the stimulus due whatever delay
                    // was drawn for this trial.
                    clock.advanceMillis(latency::kMaxForePeriodMs);
                    // The frame comes before the 200 ms, so that the key press falls 200 ms after
                    // a drawn frame and not ahead of the stimulus.
                    clock.drawFrame();
                    clock.advanceMillis(200);
                    key(Qt::Key_Space, false);
                    // The follow-up time has to pass before the next round of the loop, or the
                    // next fore period would be counted from too early.
                    clock.advanceMillis(latency::kFollowUpMs);
                }
                break;
            case Which::memory:
                click(testing::currentView<memory::RunningView>(page)->finishButton());
                break;
            case Which::polling:
                // Seconds become milliseconds, and 100 ms more take the clock past the end of the
                // run.
                clock.advanceMillis(polling::kDefaultDurationSeconds * 1000 + 100);
                break;
            case Which::precision:
                // The clock stops exactly at the duration here, so the run has to end when its
                // time is reached, not only once it is exceeded.
                clock.advanceMillis(precision::kDefaultDurationSeconds * 1000);
                break;
        }
        testing::deliverMessages();
    }

    Which m_which;
    // The order of these three matters: the platform takes the bus, and the service takes the
    // bus's application side and the base class's clock. They are destroyed in reverse, so the bus
    // outlives both of its users.
    zembrix::MessageBus m_bus;
    testing::FakeRawMousePlatform m_platform{m_bus};
    RawMouseService m_rawMouse{m_bus.appSide(), clock};
};

// Runs 14 cases on each of four screens, 56 harnesses in all.
TEST(TestScreenKeys, RSAndEscOnEveryTestScreenInEveryPhase) {
    using Which = TestScreenHarness::Which;
    struct Screen {
        const char* name;
        Which which;
    };
    const Screen screens[] = {{"latency", Which::latency},
                              {"memory", Which::memory},
                              {"polling", Which::polling},
                              {"precision", Which::precision}};
    struct Case {
        TestPhase from;
        int key;
        bool autoRepeat;
        bool handled;
        TestPhase to;  // unless the screen was left
        bool leaves;
    };
    // A key's automatic repeats are expected to be ignored in each row that sends one, so holding
    // R down does not restart again and again. In setup there is no run to restart or abandon, so
    // R and S are left unhandled there.
    const Case cases[] = {
        {TestPhase::setup, Qt::Key_R, false, false, TestPhase::setup, false},
        {TestPhase::setup, Qt::Key_S, false, false, TestPhase::setup, false},
        {TestPhase::setup, Qt::Key_Escape, false, true, TestPhase::setup, true},
        {TestPhase::setup, Qt::Key_Escape, true, false, TestPhase::setup, false},
        {TestPhase::running, Qt::Key_R, false, true, TestPhase::running, false},
        {TestPhase::running, Qt::Key_R, true, false, TestPhase::running, false},
        {TestPhase::running, Qt::Key_S, false, true, TestPhase::setup, false},
        {TestPhase::running, Qt::Key_S, true, false, TestPhase::running, false},
        {TestPhase::running, Qt::Key_Escape, false, true, TestPhase::running, true},
        {TestPhase::results, Qt::Key_R, false, true, TestPhase::running, false},
        {TestPhase::results, Qt::Key_R, true, false, TestPhase::results, false},
        {TestPhase::results, Qt::Key_S, false, true, TestPhase::setup, false},
        {TestPhase::results, Qt::Key_S, true, false, TestPhase::results, false},
        {TestPhase::results, Qt::Key_Escape, false, true, TestPhase::results, true},
    };
    const auto keyName = [](int key) { return key == Qt::Key_R ? "R" : key == Qt::Key_S ? "S" : "Esc"; };
    for (const Screen& screen : screens) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << screen.name << ", phase " << static_cast<int>(c.from) << ", "
                                              << keyName(c.key) << (c.autoRepeat ? " repeated" : ""));
            TestScreenHarness harness(screen.which);
            ASSERT_NE(harness.page, nullptr);
            harness.reach(c.from);
            // Read after reach(), which starts a run itself; only what the key adds is compared
            // below.
            const std::int64_t runsBefore = harness.page->flow().runCounter();
            const QString keyBefore = harness.page->views()->currentKey();

            EXPECT_EQ(harness.key(c.key, c.autoRepeat), c.handled);
            EXPECT_EQ(harness.hasLeft(), c.leaves);
            // Once the screen has been left, the page may be gone, so nothing more is read from
            // it.
            if (c.leaves) continue;
            EXPECT_EQ(harness.page->flow().phase(), c.to);
            // The view shown is the one of the new phase.
            EXPECT_TRUE(harness.page->views()->currentKey().startsWith(harness.page->flow().viewKey()))
                << harness.page->views()->currentKey().toStdString();
            // The prefix check above would accept another view of the same phase. An unhandled key
            // must leave the very same view, so the full key is compared.
            if (!c.handled) {
                EXPECT_EQ(harness.page->views()->currentKey(), keyBefore);
            }
            // R starts a new run, except on the latency screen during a run, where it restarts the variant.
            const bool newRun =
                c.handled && c.key == Qt::Key_R && (c.from == TestPhase::results || screen.which != Which::latency);
            // For example, R during a memory run adds 1 and R during a latency run adds 0, but R
            // on the latency results adds 1. S adds 0 on every screen.
            EXPECT_EQ(harness.page->flow().runCounter(), runsBefore + (newRun ? 1 : 0));
        }
    }
}

TEST(TestScreenBody, PhonesAndTabletsShowTheTitleInATopBarInPlaceOfTheKeyHints) {
    using Which = TestScreenHarness::Which;
    using Kind = zembrix::PlatformInfo::Kind;
    struct Case {
        const char* name;
        Which which;
        Kind kind;
        const char* topBar;  // null: no top bar, and the footer keeps its key hints
    };
    // Kind::phone counts as a tablet here because the harness sets a screen of 800 by 1280.
    // Polling keeps its key hints even there, which makes it the exception among these rows.
    const Case cases[] = {
        {"latency on a tablet", Which::latency, Kind::phone, "Latency Test"},
        {"memory on a tablet", Which::memory, Kind::phone, "Simple Memory Test"},
        {"precision on a tablet", Which::precision, Kind::phone, "Precision Test"},
        {"polling on a tablet", Which::polling, Kind::phone, nullptr},
        {"memory on the desktop", Which::memory, Kind::desktop, nullptr},
    };
    // All three titles are looked for on each screen, so another screen's title would be noticed
    // too.
    const QStringList titles{QStringLiteral("Latency Test"), QStringLiteral("Simple Memory Test"),
                             QStringLiteral("Precision Test")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScreenHarness harness(c.which, c.kind);
        ASSERT_NE(harness.page, nullptr);
        QStringList shownTitles;
        for (const QString& text : testing::visibleTexts(harness.page))
            if (titles.contains(text)) shownTitles << text;
        // Comparing whole lists also fails when the title is visible twice, for instance in the
        // top bar and again in the body.
        EXPECT_EQ(shownTitles, c.topBar ? QStringList{QString::fromUtf8(c.topBar)} : QStringList{});
        // isVisibleTo() asks whether the hint would be visible if the page were, so the answer
        // does not depend on the page's window being on show.
        EXPECT_EQ(harness.page->footer()->hint()->isVisibleTo(harness.page), c.topBar == nullptr);
    }
}

}  // namespace
}  // namespace quib
