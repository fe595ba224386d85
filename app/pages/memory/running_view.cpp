/*
 * Shows a run under way from plain values: runningViewProps reads them out of the MemoryRun, and
 * setProps writes them into widgets that the constructor made once. The view itself holds no
 * reference to the run. Cell presses and FINISH go out through the callbacks in m_props, and what
 * they change comes back as new props. Separately from this, each resize chooses the spacing and
 * the grid's side so that the column fits the height.
 */
#include "app/pages/memory/running_view.h"

#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "app/pages/memory/memory_looks.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/column_spacing.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::memory {
namespace {

constexpr int kBadgeMinWidth = 112;

// The pill starts without text; setPill gives it its label and value later.
QLabel* makePill(const QColor& outline, QWidget* parent) {
    QLabel* pill = ui::makeBadge(QString(), theme::text::kPill, theme::outlinePill(outline), parent);
    pill->setAlignment(Qt::AlignCenter);
    return pill;
}

// "Label: value": the label dimmed, the value in bold. An unchanged value is left alone: the
// view is rendered again on every step of the playback, and a new text (even an equal one)
// would tell assistive technology of a change.
void setPill(QLabel* pill, const QString& label, const QString& value, const QColor& valueColor = Qt::white) {
    const QString lead = label + QStringLiteral(": ");
    // The accessible name serves as the record of what the pill shows, so it has to stay equal to
    // the label and value put together. The colour is not compared: a new colour with the same
    // value is not painted. Only the Difficulty pill passes a colour of its own, and it is set
    // once.
    if (pill->accessibleName() == lead + value) return;
    ui::setTwoToneText(pill, lead, theme::white(150), value, valueColor, true);
}

}  // namespace

RunningViewProps runningViewProps(const MemoryRun& run, MemoryGrid::PressCallback onCellPressed,
                                  std::function<void()> onFinish) {
    RunningViewProps props;
    props.difficulty = run.difficulty();
    props.level = run.level();
    props.sequenceLength = run.sequenceLength();
    props.status = run.statusText();
    props.stage = run.stage();
    // Copies the look of every cell, index for index, so the view can draw the grid without asking
    // the run.
    for (int cell = 0; cell < kCellCount; ++cell) props.cells[static_cast<std::size_t>(cell)] = run.cellLookFor(cell);
    props.acceptingInput = run.acceptingInput();
    props.clicks = run.clicksPillValue();
    props.reaction = run.reactionPillValue();
    props.onCellPressed = std::move(onCellPressed);
    props.onFinish = std::move(onFinish);
    return props;
}

RunningView::RunningView(Props props, QWidget* parent) : QWidget(parent) {
    // The accent goes into the Difficulty pill and FINISH here and nowhere else. setProps does not
    // recolour them, so a run at another difficulty needs a new view.
    const QColor accent = difficultyColor(props.difficulty);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(0);
    // The view switches this spacing itself, in fitTo, because the choice between roomy and
    // compact has to be made together with the grid's side.
    m_spacing = new ui::ColumnSpacing(column, QMargins(24, 24, 24, 24), QMargins(24, 8, 24, 8), this);
    column->addStretch(1);

    auto* topPills = new QWidget(content);
    auto* topRow = new ui::CenteredFlowLayout(10, topPills);
    m_difficultyPill = makePill(accent, topPills);
    m_levelPill = makePill(theme::white(40), topPills);
    m_sequencePill = makePill(theme::white(40), topPills);
    for (QLabel* pill : {m_difficultyPill, m_levelPill, m_sequencePill}) topRow->addWidget(pill);
    column->addWidget(topPills);
    m_spacing->addGap(18, 8);

    m_status = ui::makeText(QString(), theme::text::kHintLarge, content, Qt::AlignCenter);
    column->addWidget(m_status);
    m_spacing->addGap(12, 8);

    m_badge = ui::makeBadge(QString(), theme::text::kSectionLabel, theme::tintedBadge(Qt::white), content);
    m_badge->setAlignment(Qt::AlignCenter);
    // A minimum width keeps the badge from shrinking further when the stage's text is short.
    m_badge->setMinimumWidth(kBadgeMinWidth);
    column->addWidget(m_badge, 0, Qt::AlignHCenter);
    // The grid's glow margin adds to the space around it.
    m_spacing->addGap(8, 0);

    m_grid = new MemoryGrid(content);
    column->addWidget(m_grid, 0, Qt::AlignHCenter);
    m_spacing->addGap(8, 0);

    auto* bottomPills = new QWidget(content);
    auto* bottomRow = new ui::CenteredFlowLayout(10, bottomPills);
    m_clicksPill = makePill(theme::white(40), bottomPills);
    m_reactionPill = makePill(theme::white(40), bottomPills);
    bottomRow->addWidget(m_clicksPill);
    bottomRow->addWidget(m_reactionPill);
    column->addWidget(bottomPills);
    m_spacing->addGap(24, 10);

    m_finish =
        ui::makeFilledButton(QStringLiteral("FINISH"), QStringLiteral("flag"), theme::ctaButton(accent), content);
    column->addWidget(m_finish, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    // Through copies: a press or FINISH re-renders this view, which replaces its props.
    m_grid->setOnPressed(
        [this](int cell, double x, double y, double width, double height, const zembrix::Press& press) {
            if (auto onCellPressed = m_props.onCellPressed) onCellPressed(cell, x, y, width, height, press);
        });
    connect(m_finish, &QPushButton::clicked, this, [this] {
        if (auto onFinish = m_props.onFinish) onFinish();
    });

    // The difficulty is read before the next call moves props away. The other pills, the status
    // and the badge are still empty here and get their first content from setProps.
    setPill(m_difficultyPill, QStringLiteral("Difficulty"), QString(difficultyConfig(props.difficulty).label), accent);
    setProps(std::move(props));
}

RunningView::~RunningView() = default;

void RunningView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTo(event->size());
}

void RunningView::fitTo(QSize room) {
    // Roomy with the full grid where that fits; otherwise the compact spacing, and the grid
    // as large as the rest leaves room for, so that the whole run is in sight.
    const int gridNow = m_grid->side();
    // The measured height counts the grid at its present side, so that is taken out and the side
    // in question put in. With the grid at 300 in a column of 640, a side of 360 would need 700.
    const auto heightWith = [&](bool compact, int side) {
        return m_spacing->heightFor(room.width(), compact) - gridNow + side;
    };
    // A column that fits exactly stays roomy. Where even the compact column is too tall with the
    // full grid, the grid gives up the excess: needing 650 in a view of 600 makes the side kSide -
    // 50.
    const bool compact = heightWith(false, MemoryGrid::kSide) > room.height();
    const int side =
        compact ? MemoryGrid::kSide - (heightWith(true, MemoryGrid::kSide) - room.height()) : MemoryGrid::kSide;
    // Changes come only after both heights are measured, since gridNow is right only while the
    // grid still has its old side.
    m_spacing->setCompact(compact);
    m_grid->setSide(side);
}

void RunningView::setProps(Props props) {
    m_props = std::move(props);
    setPill(m_levelPill, QStringLiteral("Level"), QString::number(m_props.level));
    setPill(m_sequencePill, QStringLiteral("Sequence"), QString::number(m_props.sequenceLength));
    m_status->setText(m_props.status);

    // An empty text marks the first call, when m_badgeStage does not yet say what is shown. After
    // that the badge is touched only when the stage changes, so the steps within a stage leave its
    // text and style alone.
    if (m_badge->text().isEmpty() || m_props.stage != m_badgeStage) {
        m_badgeStage = m_props.stage;
        m_badge->setText(stageBadgeText(m_badgeStage));
        ui::setBadgeStyle(m_badge, theme::tintedBadge(stageBadgeColor(m_badgeStage)));
    }

    m_grid->setCellLooks(m_props.cells);
    m_grid->setAcceptingInput(m_props.acceptingInput);

    // Both values arrive as finished text, and setPill drops them when they repeat what is shown.
    setPill(m_clicksPill, QStringLiteral("Clicks"), m_props.clicks);
    setPill(m_reactionPill, QStringLiteral("Reaction"), m_props.reaction);
}

}  // namespace quib::memory
