/*
 * Checks the audio settings screen against a fake store and a fake audio engine whose answers wait
 * until a test lets them finish. Opening the screen reads the sample rate and the buffer size and
 * shows the two lists once both reads are answered. A pick writes that one setting, then restarts
 * the engine, and the status box reports the outcome. Since the answers wait, the tests can look
 * at the moments in between: the loading view, a second change queued behind the first, or a
 * screen closed while its change is still being applied.
 */
#include "app/pages/settings/settings_page.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "app/ui/drop_down.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/screen_harness.h"
#include "zembrix/frame_timings.h"
#include "zembrix/navigator.h"
#include "zembrix/testing/fake_audio_engine.h"
#include "zembrix/testing/fake_clock.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

using Write = std::pair<QString, SettingValue>;

class SettingsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One fake clock serves as both stopwatch and scheduler, so the two cannot disagree about
        // the time. The services are filled in before any push, because the route builds the page
        // from them.
        m_services.stopwatch = &m_clock;
        m_services.scheduler = &m_clock;
        m_services.frameTimings = &m_frames;
        m_services.settings = &m_store;
        m_services.audio = &m_audio;
        m_navigator.addRoute(QStringLiteral("/"),
                             [](zembrix::Navigator& nav) { return new testing::PlaceholderScreen(nav); });
        m_navigator.addRoute(QStringLiteral("/settings"),
                             [this](zembrix::Navigator& nav) { return new SettingsPage(nav, m_services); });
        m_navigator.resize(1000, 760);
        // The navigator has to be shown: isVisible() is false for a widget inside a hidden window,
        // and the checks of the status box and the problem line depend on it.
        m_navigator.show();
        m_navigator.push(QStringLiteral("/"));
    }

    SettingsPage* open() {
        // Returns with the reads still waiting, so the page is in its loading view and has no
        // lists yet.
        m_navigator.push(QStringLiteral("/settings"));
        return qobject_cast<SettingsPage*>(m_navigator.top());
    }

    // Opens the screen and lets both reads of the store finish.
    SettingsPage* openLoaded() {
        SettingsPage* page = open();
        // The order matters: the answers make the page switch from loading to ready, and
        // finishFade() then ends that switch at once.
        m_store.completePending();
        page->views()->finishFade();
        return page;
    }

    // Lets every store request and engine start-up still waiting finish, in turn.
    void settle() {
        // One kind of request starts the other: a finished write leads to an engine start, and a
        // finished start lets the next queued change write. So the loop goes on until a pass
        // finishes nothing. The sum calls both sides each time, where || would skip the engine
        // whenever the store had work.
        while (m_store.completePending() + m_audio.completePending() > 0) {
        }
    }

    // Picks an entry the way a user does: opens the list and clicks the entry.
    static void choose(ui::DropDown* list, const QString& text) {
        // The text must match the entry exactly. Buffer entries include a duration that depends on
        // the sample rate, so the same size has another text after a change of rate.
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->showPopup();
        QAbstractItemView* view = list->view();
        const QRect entry = view->visualRect(view->model()->index(index, 0));
        // visualRect() is in the coordinates of the viewport, so the click goes there and not to
        // the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, entry.center());
        ASSERT_FALSE(view->isVisible()) << "the list stays open";
    }

    static QStringList entries(const QComboBox* list) {
        QStringList result;
        for (int i = 0; i < list->count(); ++i) result << list->itemText(i);
        return result;
    }

    std::vector<std::pair<std::string, std::pair<double, double>>> engineCalls() const {
        // Turns the recorded calls into nested pairs, which can be compared with a literal list in
        // one check. For initialize the two numbers are sample rate and buffer size; shutdown has
        // 0 and 0.
        std::vector<std::pair<std::string, std::pair<double, double>>> result;
        for (const auto& call : m_audio.calls()) result.push_back({call.name, {call.a, call.b}});
        return result;
    }

    // A list of exactly one write, so comparing with it also shows that the buffer size was not
    // written.
    static std::vector<Write> rateWrite(std::int64_t rate) { return {{kAudioSampleRateKey, rate}}; }

    zembrix::testing::FakeClock m_clock;
    zembrix::FrameTimings m_frames;
    testing::FakeSettingsStore m_store;
    zembrix::testing::FakeAudioEngine m_audio;
    AppServices m_services;
    // Declared last and therefore destroyed first, along with its screens, while the clock, store
    // and engine they point to still exist.
    zembrix::Navigator m_navigator;
};

TEST_F(SettingsPageTest, AnEmptyStoreShowsTheDefaultsAfterLoadingAndWritesNothing) {
    SettingsPage* page = open();
    EXPECT_EQ(page->views()->currentKey(), QStringLiteral("loading"));
    // The lists do not exist until the page is ready, so tests that use them open the page with
    // openLoaded().
    EXPECT_EQ(page->sampleRateList(), nullptr);

    m_store.completePending();
    page->views()->finishFade();
    EXPECT_EQ(m_store.reads(), (std::vector<QString>{kAudioSampleRateKey, kAudioBufferSizeKey}));
    ASSERT_EQ(page->views()->currentKey(), QStringLiteral("ready"));
    EXPECT_EQ(entries(page->sampleRateList()),
              (QStringList{QStringLiteral("22050 Hz"), QStringLiteral("44100 Hz"), QStringLiteral("48000 Hz")}));
    EXPECT_EQ(page->sampleRateList()->currentText(), QStringLiteral("48000 Hz"));
    // The duration is the size divided by the rate: 256 / 48000 s is about 5.3 ms.
    EXPECT_EQ(page->bufferSizeList()->currentText(), QStringLiteral("256 samples (~5.3 ms)"));
    EXPECT_EQ(page->sampleRateList()->accessibleName(), QStringLiteral("Sample Rate"));
    EXPECT_EQ(page->bufferSizeList()->accessibleName(), QStringLiteral("Buffer Size"));
    EXPECT_FALSE(page->statusBox()->isVisible());
    EXPECT_TRUE(m_store.writes().empty());
    // Showing the screen does not start the engine; that takes a change of a setting.
    EXPECT_TRUE(m_audio.calls().empty());
}

TEST_F(SettingsPageTest, StoredValuesOutsideTheChoicesShowTheDefaultsAndStayStored) {
    m_store.put(kAudioSampleRateKey, std::int64_t{96000});
    m_store.put(kAudioBufferSizeKey, std::int64_t{2048});
    SettingsPage* page = openLoaded();
    EXPECT_EQ(page->sampleRateList()->currentText(), QStringLiteral("48000 Hz"));
    EXPECT_EQ(page->bufferSizeList()->currentText(), QStringLiteral("256 samples (~5.3 ms)"));
    ASSERT_TRUE(page->readProblemLine()->isVisible());
    EXPECT_EQ(
        page->readProblemLine()->text(),
        QStringLiteral("The stored sample rate (96000 Hz) is not one of the choices: audio uses 48000 Hz until you "
                       "choose one, and the stored value stays until then\n"
                       "The stored buffer size (2048 samples) is not one of the choices: audio uses 256 samples "
                       "until you choose one, and the stored value stays until then"));
    // Falling back to a default affects what is shown and used, not what is stored: 96000 and 2048
    // are still there afterwards.
    EXPECT_TRUE(m_store.writes().empty());
    EXPECT_EQ(m_store.values().at(kAudioSampleRateKey), SettingValue{std::int64_t{96000}});
    EXPECT_EQ(m_store.values().at(kAudioBufferSizeKey), SettingValue{std::int64_t{2048}});
}

TEST_F(SettingsPageTest, PickingTheValueAlreadySelectedDoesNothing) {
    m_store.put(kAudioSampleRateKey, std::int64_t{44100});
    SettingsPage* page = openLoaded();
    choose(page->sampleRateList(), QStringLiteral("44100 Hz"));
    // The buffer size was never stored, so 256 is the default here, and picking it writes nothing
    // either. The text says 5.8 ms because the stored rate is 44100 Hz.
    choose(page->bufferSizeList(), QStringLiteral("256 samples (~5.8 ms)"));
    settle();
    EXPECT_TRUE(m_store.writes().empty());
    EXPECT_TRUE(m_audio.calls().empty());
    EXPECT_FALSE(page->statusBox()->isVisible());
}

// Only the chosen setting is written: the buffer size stays as stored.
TEST_F(SettingsPageTest, ANewSampleRateRelabelsTheBuffersStoresTheRateAndRestartsTheEngine) {
    m_store.put(kAudioBufferSizeKey, std::int64_t{512});
    // The engine is already running, so the change has to shut it down first. In tests without
    // this line the first change goes straight to initialize.
    m_audio.setInitialized(48000, 512);
    SettingsPage* page = openLoaded();
    choose(page->sampleRateList(), QStringLiteral("22050 Hz"));

    // Checked before settle(): the entries take the new rate at once, without waiting for the
    // write. 512 / 22050 s is about 23.2 ms, and 512 stays selected.
    EXPECT_EQ(entries(page->bufferSizeList()),
              (QStringList{QStringLiteral("64 samples (~2.9 ms)"), QStringLiteral("128 samples (~5.8 ms)"),
                           QStringLiteral("256 samples (~11.6 ms)"), QStringLiteral("512 samples (~23.2 ms)"),
                           QStringLiteral("1024 samples (~46.4 ms)")}));
    EXPECT_EQ(page->bufferSizeList()->currentText(), QStringLiteral("512 samples (~23.2 ms)"));
    settle();
    EXPECT_EQ(m_store.writes(), rateWrite(22050));
    using Calls = decltype(engineCalls());
    // The engine stops before it starts again, with the new rate and the buffer size that was
    // stored.
    EXPECT_EQ(engineCalls(), (Calls{{"shutdown", {0, 0}}, {"initialize", {22050, 512}}}));
    ASSERT_TRUE(page->statusBox()->isVisible());
    EXPECT_EQ(page->statusBox()->text(), QStringLiteral("Audio reinitialized: 22050 Hz / 512 samples (~23.2 ms)"));
    EXPECT_TRUE(page->statusBox()->styleSheet().contains(QStringLiteral("color: rgba(105, 240, 174, 230)")));
}

TEST_F(SettingsPageTest, AFailedApplyShowsARedLineAndKeepsWhatWasStored) {
    struct Case {
        const char* name;
        bool engineFails;
        bool writeFails;
        QString choice;
        QString expected;
        // Whether the engine was asked to start at all. The write comes first, so a failed write
        // ends the change before the engine is touched.
        bool engineStarted;
    };
    const std::vector<Case> cases = {
        {"engine", true, false, QStringLiteral("44100 Hz"),
         QStringLiteral("Audio init failed: No audio device (SDL error -1)"), true},
        {"store", false, true, QStringLiteral("22050 Hz"), QStringLiteral("Audio init failed: disk full"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both failures are set in each pass, with nullopt where none is wanted, so that the one
        // from the case before does not carry over.
        m_audio.failInitializeWith(
            c.engineFails ? std::optional(zembrix::AudioError{-1, QStringLiteral("No audio device (SDL error -1)")})
                          : std::nullopt);
        m_store.failWritesWith(c.writeFails ? std::optional(QStringLiteral("disk full")) : std::nullopt);
        // The engine is shared by the cases and keeps its list of calls, so a start shows as a
        // growth of the count.
        const std::size_t startsBefore = m_audio.callsNamed("initialize").size();
        SettingsPage* page = openLoaded();
        choose(page->sampleRateList(), c.choice);
        settle();
        EXPECT_EQ(page->statusBox()->text(), c.expected);
        EXPECT_TRUE(page->statusBox()->styleSheet().contains(QStringLiteral("color: rgba(255, 82, 82, 230)")));
        EXPECT_EQ(m_audio.callsNamed("initialize").size() > startsBefore, c.engineStarted);
        if (!c.writeFails) {
            // The write had finished before the engine failed, and it is not taken back.
            EXPECT_EQ(m_store.values().at(kAudioSampleRateKey), SettingValue{std::int64_t{44100}});
        }
        m_navigator.pop();
        // Carries out the closed page's deferred deletion, so that the next case starts without
        // it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The read problem has a line of its own, which stays while the status box reports
// changes; a change of one setting does not write the other, unread one.
TEST_F(SettingsPageTest, AnUnreadableStoreShowsTheDefaultsAndWhatCouldNotBeRead) {
    m_store.failReadsWith(QStringLiteral("file is not a database <path>"));
    SettingsPage* page = openLoaded();
    ASSERT_EQ(page->views()->currentKey(), QStringLiteral("ready"));
    // Both settings are read, even though neither read succeeds.
    EXPECT_EQ(m_store.reads(), (std::vector<QString>{kAudioSampleRateKey, kAudioBufferSizeKey}));
    EXPECT_EQ(page->sampleRateList()->currentText(), QStringLiteral("48000 Hz"));
    EXPECT_EQ(page->bufferSizeList()->currentText(), QStringLiteral("256 samples (~5.3 ms)"));
    const QString problem = QStringLiteral(
        "Could not read the stored sample rate and buffer size (left unchanged until you choose them): "
        "file is not a database <path>");
    ASSERT_TRUE(page->readProblemLine()->isVisible());
    EXPECT_EQ(page->readProblemLine()->text(), problem);
    // As plain text the <path> in the message is shown as it stands; as rich text it could be
    // taken for a tag and vanish.
    EXPECT_EQ(page->readProblemLine()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(page->statusBox()->isVisible());

    choose(page->bufferSizeList(), QStringLiteral("512 samples (~10.7 ms)"));
    settle();
    EXPECT_EQ(m_store.writes(), (std::vector<Write>{{kAudioBufferSizeKey, std::int64_t{512}}}));
    EXPECT_EQ(page->statusBox()->text(), QStringLiteral("Audio reinitialized: 48000 Hz / 512 samples (~10.7 ms)"));
    // The buffer size has been chosen by now, so the line names the sample rate alone.
    EXPECT_EQ(page->readProblemLine()->text(),
              QStringLiteral("Could not read the stored sample rate (left unchanged until you choose one): "
                             "file is not a database <path>"));
}

TEST_F(SettingsPageTest, ChangesMadeWhileOneIsAppliedFollowInTheOrderMade) {
    SettingsPage* page = openLoaded();
    choose(page->sampleRateList(), QStringLiteral("44100 Hz"));
    choose(page->bufferSizeList(), QStringLiteral("1024 samples (~23.2 ms)"));
    // The write of the second change has not been requested yet, although the list already shows
    // the new choice.
    EXPECT_EQ(m_store.writes().size(), 1u) << "the second change waits for the first";
    EXPECT_FALSE(page->statusBox()->isVisible());
    settle();

    EXPECT_EQ(m_store.writes(), (std::vector<Write>{{kAudioSampleRateKey, std::int64_t{44100}},
                                                    {kAudioBufferSizeKey, std::int64_t{1024}}}));
    using Calls = decltype(engineCalls());
    // The first start uses 256, the size from before the second pick, and not the 1024 waiting in
    // the queue. It has no shutdown ahead of it because the engine was not running.
    EXPECT_EQ(engineCalls(),
              (Calls{{"initialize", {44100, 256}}, {"shutdown", {0, 0}}, {"initialize", {44100, 1024}}}));
    EXPECT_EQ(page->statusBox()->text(), QStringLiteral("Audio reinitialized: 44100 Hz / 1024 samples (~23.2 ms)"));
}

// The box clears when an apply starts, not when a change is queued: the outcome of
// an earlier change is not left standing while a later one is being applied.
TEST_F(SettingsPageTest, TheStatusBoxClearsWhenAnApplyStartsNotWhenAChangeIsQueued) {
    SettingsPage* page = openLoaded();
    choose(page->sampleRateList(), QStringLiteral("44100 Hz"));
    settle();
    ASSERT_TRUE(page->statusBox()->isVisible());

    choose(page->sampleRateList(), QStringLiteral("22050 Hz"));
    EXPECT_FALSE(page->statusBox()->isVisible()) << "this apply started at once";
    choose(page->bufferSizeList(), QStringLiteral("512 samples (~23.2 ms)"));  // waits for 22050 Hz

    m_store.completePending();
    // The store goes first, because its answer is what makes the engine start. When that start
    // finishes, the queued change begins with its own write, the third after 44100 and 22050.
    m_audio.completePending();  // 22050 Hz is done and 512 samples starts
    EXPECT_EQ(m_store.writes().size(), 3u);
    // The success of 22050 Hz is not left showing, since the next change started as soon as that
    // one was done.
    EXPECT_FALSE(page->statusBox()->isVisible());

    settle();
    EXPECT_EQ(page->statusBox()->text(), QStringLiteral("Audio reinitialized: 22050 Hz / 512 samples (~23.2 ms)"));
}

TEST_F(SettingsPageTest, AnApplyStillCompletesAfterTheScreenHasClosed) {
    SettingsPage* page = openLoaded();
    choose(page->sampleRateList(), QStringLiteral("22050 Hz"));
    // A QPointer becomes null when its object is deleted, which proves below that the page is
    // really gone and not just hidden.
    QPointer<SettingsPage> guard(page);
    // Esc reaches the screen also while a drop-down list has the focus.
    QTest::keyClick(page->sampleRateList(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(guard.isNull());
    EXPECT_EQ(m_navigator.depth(), 1);

    // The write was still waiting when the page went. The write and the engine start that follows
    // it therefore have to finish without the page.
    settle();
    EXPECT_EQ(m_store.writes(), rateWrite(22050));
    EXPECT_EQ(m_audio.sampleRate(), 22050);
    EXPECT_TRUE(m_audio.isInitialized());
}

TEST_F(SettingsPageTest, EscLeavesInEveryStateAndOtherKeysPassOn) {
    m_store.failReadsWith(QStringLiteral("broken"));
    // Covers the page with its reads still waiting and the page after both have failed, which ends
    // in the ready view as well.
    for (bool loaded : {false, true}) {
        SettingsPage* page = loaded ? openLoaded() : open();
        QKeyEvent other(QEvent::KeyPress, Qt::Key_R, Qt::NoModifier, QStringLiteral("r"));
        // Sent as an event of the test's own, so that its accepted flag can be read afterwards. A
        // key the page does not use must come back unaccepted.
        QCoreApplication::sendEvent(page, &other);
        EXPECT_FALSE(other.isAccepted());
        QTest::keyClick(page, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(m_navigator.depth(), 1) << (loaded ? "ready" : "loading");
    }
    m_store.completePending();  // a read answered after the screen closed is dropped
}

}  // namespace
}  // namespace quib
