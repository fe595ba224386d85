#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/pages/memory/length_progression.h"
#include "app/pages/memory/memory_difficulty.h"
#include "app/pages/memory/memory_summary.h"
#include "zembrix/deadline_timer.h"
#include "zembrix/press_arrivals.h"
#include "zembrix/random.h"
#include "zembrix/scheduler.h"
#include "zembrix/stopwatch.h"

namespace quib::memory {

enum class RoundStage { watching, waiting, input, feedback };

inline constexpr int kGridColumns = 3;
inline constexpr int kCellCount = 9;  // indices 0-8, row by row from the top left

inline constexpr std::chrono::milliseconds kFeedbackFlash{210};
inline constexpr std::chrono::milliseconds kNextRoundDelay{650};    // after a completed sequence
inline constexpr std::chrono::milliseconds kRepeatRoundDelay{850};  // after a wrong click

// What a cell shows, by role; the grid paints each role in the theme's colour for it.
enum class CellLook { resting, lit, waitHighlight, correct, wrong };

// The stage badge of the running view: "WATCH", "WAIT", "CLICK", "CHECK".
QString stageBadgeText(RoundStage stage);

// A playback step that lit a cell, on the run clock (microseconds): when it was due by
// the round's schedule, when its timer ran, and when the frame showing it ended.
struct CellOnset {
    int cell = -1;
    std::int64_t dueMicros = 0;
    std::int64_t firedMicros = 0;
    std::int64_t shownMicros = 0;
};

// One memory run, round after round until finishNow: plays a random sequence on the
// 3x3 grid, waits, checks the user's clicks and grows the sequences. Plain C++ over
// the stopwatch, scheduler and random seams. Every event that changes what is shown
// (a playback step, a stage change, an evaluated press, a flash ending, a new round)
// ends in exactly one onChanged call; construction does not call it, since the page
// reads the first round right after creating the run. The first round's playback
// waits for start(), so that no cell lights before its view can be seen. Destroying
// the run disposes it.
class MemoryRun final {
public:
    using FinishCallback = std::function<void(const MemorySummary&)>;

    // Starts the run clock and draws the first round (one cell); its playback waits for start().
    MemoryRun(MemoryDifficulty difficulty, FinishCallback onFinish, const zembrix::Stopwatch& clock,
              zembrix::Scheduler& scheduler, std::unique_ptr<zembrix::Random> random, std::function<void()> onChanged);
    ~MemoryRun();
    MemoryRun(const MemoryRun&) = delete;
    MemoryRun& operator=(const MemoryRun&) = delete;

    // Plays the first round's sequence, its first cell as soon as the next frame is on
    // screen; later calls do nothing.
    void start();
    bool isStarted() const { return m_started; }

    // A pointer-down on a cell: x, y from the cell's top-left corner, width and height
    // the cell's size, all in logical pixels, at the stamp's stopwatch time (now without
    // one). Ignored unless acceptingInput().
    void onCellPressed(int cell, double x, double y, double width, double height,
                       std::optional<zembrix::PressStamp> stamp = std::nullopt);
    // Told once per lit cell, after the frame that first shows it.
    void setOnCellShown(std::function<void(const CellOnset&)> onCellShown) { m_onCellShown = std::move(onCellShown); }

    // FINISH: ends the run in any stage and hands the summary to onFinish, once.
    void finishNow();
    // Cancels every pending timer; nothing is delivered afterwards. Idempotent.
    void dispose();

    // What a cell shows now: its feedback flash, else the Hard wait highlight, else
    // lit while playback lights it, else resting.
    CellLook cellLookFor(int cell) const;
    // Hard from level 4, during the wait stage: every cell lights up.
    bool showWaitHighlightAll() const;

    MemoryDifficulty difficulty() const { return m_difficulty; }
    const DifficultyConfig& config() const { return m_config; }
    std::int64_t level() const { return m_progress.level; }
    std::int64_t sequenceLength() const { return m_progress.sequenceLength; }
    double growthProgress() const { return m_progress.growthProgress; }
    std::int64_t roundsSinceGrowth() const { return m_progress.roundsSinceGrowth; }
    std::int64_t longestSequence() const { return m_longestSequence; }
    const std::vector<int>& sequence() const { return m_sequence; }
    const std::map<int, CellLook>& feedbackLooks() const { return m_feedbackLooks; }
    bool acceptingInput() const { return m_acceptingInput; }
    RoundStage stage() const { return m_stage; }
    int litCell() const { return m_litCell; }
    std::int64_t inputIndex() const { return m_inputIndex; }
    const QString& statusText() const { return m_statusText; }
    std::int64_t totalClicks() const { return m_totalClicks; }
    std::int64_t correctClicks() const { return m_correctClicks; }
    std::int64_t roundsPassed() const { return m_roundsPassed; }
    std::int64_t roundsFailed() const { return m_roundsFailed; }
    const std::vector<double>& reactionTimesMs() const { return m_reactionTimesMs; }
    const std::vector<double>& clickPrecisions() const { return m_clickPrecisions; }
    // Mean of reactionTimesMs; absent before the first evaluated click.
    std::optional<double> meanReactionMs() const;

    // Values of the running view's lower pills: Clicks "7 / 9"; Reaction "312 ms" or "—".
    QString clicksPillValue() const;
    QString reactionPillValue() const;

    // The summary finishNow hands over, built from the run so far.
    MemorySummary summary() const;

    std::size_t pendingTimerCount() const;
    bool isFinished() const { return m_finished; }

    // The precision score of a press: 1 at the cell's centre, 0 at a corner or for an empty cell.
    static double precisionScore(double x, double y, double width, double height);

private:
    std::int64_t runClockMicros() const;
    void schedule(std::chrono::milliseconds delay, std::function<void()> action);
    void cancelTimers();
    void startRound();
    void drawRound();
    // Schedules the playback once the frame drawing what has changed so far is on screen.
    void playAfterNextFrame();
    void schedulePlayback();
    // Runs the playback steps that are due, in order.
    void playDueSteps();
    void beginWaitPhase();
    void beginInputPhase();
    void lightCell(int cell, std::int64_t dueMicros);
    void setFeedbackLook(int cell, CellLook look);
    void advanceDifficultyAndRound();
    void changed();

    const MemoryDifficulty m_difficulty;
    const DifficultyConfig& m_config;
    FinishCallback m_onFinish;
    const zembrix::Stopwatch& m_clock;
    zembrix::Scheduler& m_scheduler;
    std::unique_ptr<zembrix::Random> m_random;
    std::function<void()> m_onChanged;
    std::function<void(const CellOnset&)> m_onCellShown;
    // Frame callbacks cannot be cancelled: they check that this state still exists.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    std::int64_t m_runClockStartMicros = 0;
    std::int64_t m_roundStartMicros = 0;  // on the run clock
    // Every one-shot timer that has not fired yet, by an id of its own.
    std::map<std::uint64_t, zembrix::TimerPtr> m_pendingTimers;
    std::uint64_t m_nextTimerId = 0;

    // The round's playback: each step at its time on the run clock, counted from the
    // round's start, with a timer of its own armed at that start; however late one step
    // runs, the next keeps to its time.
    struct PlaybackStep {
        std::int64_t dueMicros = 0;
        std::function<void()> action;
        std::unique_ptr<zembrix::DeadlineTimer> timer;
    };
    std::vector<PlaybackStep> m_playback;
    std::size_t m_nextStep = 0;
    // Moves on at every cancellation: a playback start that waited for a frame checks it.
    std::uint64_t m_playbackGeneration = 0;

    LengthProgress m_progress;
    std::int64_t m_longestSequence = 1;
    std::vector<int> m_sequence;
    std::map<int, CellLook> m_feedbackLooks;
    bool m_acceptingInput = false;
    RoundStage m_stage = RoundStage::watching;
    int m_litCell = -1;
    std::int64_t m_inputIndex = 0;
    QString m_statusText = QStringLiteral("Get ready...");
    std::int64_t m_totalClicks = 0;
    std::int64_t m_correctClicks = 0;
    std::int64_t m_roundsPassed = 0;
    std::int64_t m_roundsFailed = 0;
    std::vector<MemoryRound> m_rounds;
    std::vector<double> m_reactionTimesMs;
    std::vector<double> m_clickPrecisions;
    std::int64_t m_lastMarkMicros = 0;

    bool m_notifying = false;  // off while constructing
    bool m_started = false;
    bool m_finished = false;
    bool m_disposed = false;
};

}  // namespace quib::memory
