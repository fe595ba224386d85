#include "app/pages/memory/memory_run.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "zembrix/numbers.h"

namespace quib::memory {
namespace {

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0.0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

}  // namespace

QString stageBadgeText(RoundStage stage) {
    switch (stage) {
        case RoundStage::watching:
            return QStringLiteral("WATCH");
        case RoundStage::waiting:
            return QStringLiteral("WAIT");
        case RoundStage::input:
            return QStringLiteral("CLICK");
        case RoundStage::feedback:
            return QStringLiteral("CHECK");
    }
    return {};
}

MemoryRun::MemoryRun(MemoryDifficulty difficulty, FinishCallback onFinish, const zembrix::Stopwatch& clock,
                     zembrix::Scheduler& scheduler, std::unique_ptr<zembrix::Random> random,
                     std::function<void()> onChanged)
    : m_difficulty(difficulty),
      m_config(difficultyConfig(difficulty)),
      m_onFinish(std::move(onFinish)),
      m_clock(clock),
      m_scheduler(scheduler),
      m_random(std::move(random)),
      m_onChanged(std::move(onChanged)) {
    m_runClockStartMicros = m_clock.elapsedMicros();
    drawRound();
    m_notifying = true;
}

void MemoryRun::start() {
    if (m_started || m_disposed || m_finished) return;
    m_started = true;
    playAfterNextFrame();
}

MemoryRun::~MemoryRun() { dispose(); }

std::int64_t MemoryRun::runClockMicros() const { return m_clock.elapsedMicros() - m_runClockStartMicros; }

void MemoryRun::changed() {
    if (m_notifying && !m_disposed && m_onChanged) m_onChanged();
}

void MemoryRun::schedule(std::chrono::milliseconds delay, std::function<void()> action) {
    const std::uint64_t id = m_nextTimerId++;
    m_pendingTimers[id] = m_scheduler.singleShot(delay, [this, id, action = std::move(action)] {
        const auto found = m_pendingTimers.find(id);
        if (found == m_pendingTimers.end()) return;  // cancelled
        // Kept alive until the action is done: the action may cancel every other timer.
        const zembrix::TimerPtr self = std::move(found->second);
        m_pendingTimers.erase(found);
        if (m_disposed) return;
        action();
    });
}

void MemoryRun::cancelTimers() {
    ++m_playbackGeneration;  // a playback waiting for its frame does not start
    m_playback.clear();
    m_nextStep = 0;
    for (auto& [id, timer] : m_pendingTimers) {
        if (timer) timer->cancel();
    }
    m_pendingTimers.clear();
}

void MemoryRun::startRound() {
    cancelTimers();
    drawRound();
    changed();
    playAfterNextFrame();
}

void MemoryRun::drawRound() {
    m_sequence.clear();
    for (std::int64_t i = 0; i < m_progress.sequenceLength; ++i) m_sequence.push_back(m_random->nextInt(kCellCount));

    m_acceptingInput = false;
    m_stage = RoundStage::watching;
    m_litCell = -1;
    m_inputIndex = 0;
    m_feedbackLooks.clear();
    m_statusText = QStringLiteral("Watch (%1) \u2022 wait %2")
                       .arg(static_cast<qsizetype>(m_sequence.size()))
                       .arg(waitSecondsText(m_difficulty));
}

void MemoryRun::playAfterNextFrame() {
    // What changed before the playback (the round's texts and badge, the last frames of
    // the view's fade) is drawn in a frame of its own, and the playback starts once that
    // frame is on screen: the first cell then lights at once, in a frame that draws only
    // that cell, rather than waiting behind a larger frame.
    std::weak_ptr<int> alive = m_alive;
    const std::uint64_t generation = m_playbackGeneration;
    m_scheduler.afterNextFrame([this, alive, generation] {
        if (alive.expired() || m_disposed || m_finished || generation != m_playbackGeneration) return;
        schedulePlayback();
    });
}

void MemoryRun::schedulePlayback() {
    m_roundStartMicros = runClockMicros();
    const auto micros = [](std::chrono::milliseconds ms) {
        return std::chrono::duration_cast<std::chrono::microseconds>(ms).count();
    };
    const std::int64_t highlight = micros(std::chrono::milliseconds(m_config.highlightMs));
    const std::int64_t gap = micros(std::chrono::milliseconds(m_config.gapMs));
    m_playback.clear();
    m_nextStep = 0;
    std::int64_t due = m_roundStartMicros;
    const auto addStep = [this](std::int64_t dueMicros, std::function<void()> action) {
        m_playback.push_back({dueMicros, std::move(action), nullptr});
    };
    for (const int cell : m_sequence) {
        addStep(due, [this, cell, due] { lightCell(cell, due); });
        addStep(due + highlight, [this] {
            m_litCell = -1;
            changed();
        });
        due += highlight + gap;
    }
    addStep(due, [this] { beginWaitPhase(); });
    addStep(due + micros(std::chrono::milliseconds(m_config.waitAfterSequenceMs)), [this] { beginInputPhase(); });
    // All armed now, from the same start. The first cell too waits for its timer: the
    // round's view is rendered before it lights.
    for (PlaybackStep& step : m_playback) {
        step.timer = std::make_unique<zembrix::DeadlineTimer>(m_clock, m_scheduler);
        step.timer->start(m_runClockStartMicros + step.dueMicros, [this] { playDueSteps(); });
    }
}

void MemoryRun::playDueSteps() {
    // Steps whose time has come all run now, in order, also those whose own timers are behind.
    while (m_nextStep < m_playback.size() && m_playback[m_nextStep].dueMicros <= runClockMicros() && !m_disposed &&
           !m_finished) {
        PlaybackStep& step = m_playback[m_nextStep];
        step.timer->cancel();
        const auto action = step.action;
        ++m_nextStep;
        action();
    }
}

std::size_t MemoryRun::pendingTimerCount() const {
    const auto playing = std::count_if(m_playback.begin(), m_playback.end(),
                                       [](const PlaybackStep& step) { return step.timer && step.timer->isActive(); });
    return m_pendingTimers.size() + static_cast<std::size_t>(playing);
}

void MemoryRun::lightCell(int cell, std::int64_t dueMicros) {
    m_litCell = cell;
    const CellOnset lit{cell, dueMicros, runClockMicros(), 0};
    std::weak_ptr<int> alive = m_alive;
    m_scheduler.afterNextFrame([this, alive, lit] {
        if (alive.expired() || m_disposed || m_finished || !m_onCellShown) return;
        CellOnset onset = lit;
        onset.shownMicros = runClockMicros();
        if (auto onCellShown = m_onCellShown) onCellShown(onset);
    });
    changed();
}

void MemoryRun::beginWaitPhase() {
    m_stage = RoundStage::waiting;
    m_litCell = -1;
    m_statusText = QStringLiteral("Wait... keep the pattern in memory");
    changed();
}

void MemoryRun::beginInputPhase() {
    m_acceptingInput = true;
    m_stage = RoundStage::input;
    m_statusText = QStringLiteral("Repeat the pattern");
    m_lastMarkMicros = runClockMicros();
    changed();
}

double MemoryRun::precisionScore(double x, double y, double width, double height) {
    const double halfDiagonal = std::hypot(width / 2.0, height / 2.0);
    if (!(halfDiagonal > 0.0)) return 0.0;
    const double distance = std::hypot(x - width / 2.0, y - height / 2.0);
    return std::clamp(1.0 - distance / halfDiagonal, 0.0, 1.0);
}

void MemoryRun::onCellPressed(int cell, double x, double y, double width, double height,
                              std::optional<zembrix::PressStamp> stamp) {
    if (m_disposed || m_finished || !m_acceptingInput) return;

    const int expected = m_sequence[static_cast<std::size_t>(m_inputIndex)];
    // A press that arrived while the last mark was being made is timed from the mark.
    const std::int64_t now =
        stamp ? std::max(stamp->micros - m_runClockStartMicros, m_lastMarkMicros) : runClockMicros();
    const double score = precisionScore(x, y, width, height);

    m_totalClicks += 1;
    // The first click of a round is timed from the start of the input stage, later ones from the previous
    // click.
    m_reactionTimesMs.push_back(static_cast<double>(now - m_lastMarkMicros) / 1000.0);
    m_lastMarkMicros = now;

    if (cell == expected) {
        m_clickPrecisions.push_back(score);
        m_correctClicks += 1;
        m_inputIndex += 1;
        setFeedbackLook(cell, CellLook::correct);
        if (m_inputIndex == static_cast<std::int64_t>(m_sequence.size())) {
            m_roundsPassed += 1;
            m_rounds.push_back({m_progress.level, m_progress.sequenceLength, true});
            m_longestSequence = std::max(m_longestSequence, m_progress.sequenceLength);
            m_acceptingInput = false;
            m_stage = RoundStage::feedback;
            m_statusText = QStringLiteral("Correct. Next round...");
            schedule(kNextRoundDelay, [this] { advanceDifficultyAndRound(); });
        }
    } else {
        // The level, the length and the growth stay as they are: the same length is drawn again.
        m_roundsFailed += 1;
        m_rounds.push_back({m_progress.level, m_progress.sequenceLength, false});
        m_clickPrecisions.push_back(0.0);
        m_acceptingInput = false;
        m_stage = RoundStage::feedback;
        setFeedbackLook(cell, CellLook::wrong);  // the clicked cell, not the expected one
        m_statusText = QStringLiteral("Wrong. Repeating this level...");
        schedule(kRepeatRoundDelay, [this] { startRound(); });
    }
    changed();
}

void MemoryRun::setFeedbackLook(int cell, CellLook look) {
    m_feedbackLooks[cell] = look;
    // Ends whatever flash the cell shows by then, even a later one.
    schedule(kFeedbackFlash, [this, cell] {
        if (m_feedbackLooks.erase(cell) > 0) changed();
    });
}

void MemoryRun::advanceDifficultyAndRound() {
    const double r1 = m_random->nextDouble();
    const double r2 = m_random->nextDouble();
    m_progress = advanceAfterPassedRound(m_difficulty, m_progress, r1, r2);
    startRound();
}

CellLook MemoryRun::cellLookFor(int cell) const {
    if (const auto found = m_feedbackLooks.find(cell); found != m_feedbackLooks.end()) return found->second;
    if (showWaitHighlightAll()) return CellLook::waitHighlight;
    if (cell == m_litCell) return CellLook::lit;
    return CellLook::resting;
}

bool MemoryRun::showWaitHighlightAll() const {
    return m_difficulty == MemoryDifficulty::hard && m_progress.level > 3 && m_stage == RoundStage::waiting;
}

std::optional<double> MemoryRun::meanReactionMs() const {
    if (m_reactionTimesMs.empty()) return std::nullopt;
    return mean(m_reactionTimesMs);
}

QString MemoryRun::clicksPillValue() const { return QStringLiteral("%1 / %2").arg(m_correctClicks).arg(m_totalClicks); }

QString MemoryRun::reactionPillValue() const {
    const auto reaction = meanReactionMs();
    if (!reaction) return QString(QChar(0x2014));  // em dash
    return QString::number(zembrix::roundHalfAwayFromZero(*reaction)) + QStringLiteral(" ms");
}

MemorySummary MemoryRun::summary() const {
    MemorySummary summary;
    summary.difficulty = m_difficulty;
    summary.level = m_progress.level;
    summary.longestSequence = m_longestSequence;
    summary.roundsPassed = m_roundsPassed;
    summary.roundsFailed = m_roundsFailed;
    summary.totalClicks = m_totalClicks;
    summary.correctClicks = m_correctClicks;
    summary.avgReactionMs = mean(m_reactionTimesMs);
    summary.precisionPercent = mean(m_clickPrecisions) * 100.0;
    summary.rounds = m_rounds;
    return summary;
}

void MemoryRun::finishNow() {
    if (m_disposed || m_finished) return;
    const MemorySummary result = summary();
    cancelTimers();
    m_finished = true;
    // Last, and through a copy: the page state drops this run in the callback.
    if (auto onFinish = m_onFinish) onFinish(result);
}

void MemoryRun::dispose() {
    if (m_disposed) return;
    m_disposed = true;
    cancelTimers();
}

}  // namespace quib::memory
