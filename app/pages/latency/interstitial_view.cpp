/*
 * Lays out the announcement shown before a variant's trials: progress dots, heading, title, a box
 * with three described facts, a hint and the button to go on. The constructor creates the widgets,
 * several of them empty, and setProps() then fills in whatever depends on the variant or its
 * position. The same method serves later updates, so the first display and a refresh cannot drift
 * apart. Pressing the button calls the callback in the props, and the owner decides what follows.
 */
#include "app/pages/latency/interstitial_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/latency/progress_dots.h"
#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::latency {
namespace {

constexpr int kBoxMaxWidth = 420;
const QColor kDescriptionIcon = theme::kPrimaryLight;

// "{label}: " in a dimmer tone, then the value; the accessible name is the plain line.
void setDescription(QLabel* label, const QString& name, const QString& value) {
    ui::setTwoToneText(label, name + QStringLiteral(": "), theme::white(130), value, theme::white(230));
}

// Adds a line with a fixed-size icon and a text that takes the remaining width. The text label is
// returned and the icon label comes back through the pointer argument, which must not be null;
// both are still blank, and the caller fills them.
QLabel* addDescriptionRow(QVBoxLayout* rows, QWidget* parent, QLabel** icon) {
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    *icon = new QLabel(parent);
    (*icon)->setFixedSize(22, 22);
    line->addWidget(*icon, 0, Qt::AlignVCenter);
    auto* text = new QLabel(parent);
    text->setFont(theme::font(theme::text::kRowText));
    line->addWidget(text, 1, Qt::AlignVCenter);
    rows->addLayout(line);
    return text;
}

}  // namespace

QString InterstitialView::stimulusText(Variant variant) {
    return isAudio(variant) ? QStringLiteral("Audio beep (440 Hz)") : QStringLiteral("Screen color change");
}

QString InterstitialView::infoText(Variant variant) {
    return isAudio(variant) ? QStringLiteral("Wait for the beep, then respond as fast as you can!")
                            : QStringLiteral("Wait for the panel to turn green, then respond as fast as you can!");
}

InterstitialView::InterstitialView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    m_dots = new ProgressDots(m_props.variantCount, m_props.variantIndex, content);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addSpacing(32);

    // Starts empty because the wording depends on the variant's position; setProps() at the end of
    // the constructor supplies it.
    m_heading = ui::makeText(QString(), theme::text::kOverline, content);
    column->addWidget(m_heading, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_title =
        new ui::GradientText(title(m_props.variant), theme::text::kVariantTitle, theme::kVariantGradient, content);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(28);

    auto* box = new ui::Card(theme::kBoxCard, content);
    box->setMaximumWidth(kBoxMaxWidth);
    box->setMinimumWidth(360);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(24, 20, 24, 20);
    rows->setSpacing(14);
    // The first two icons are kept in members because they change with the variant.
    m_stimulus = addDescriptionRow(rows, box, &m_stimulusIcon);
    m_input = addDescriptionRow(rows, box, &m_inputIcon);
    // This icon needs no member: it is the same for each variant and is set once, right here.
    QLabel* trialsIcon = nullptr;
    m_trials = addDescriptionRow(rows, box, &trialsIcon);
    ui::setIcon(trialsIcon, QStringLiteral("repeat"), kDescriptionIcon, 22);
    // The trial count is one constant for all variants, so setProps() leaves this line alone.
    setDescription(m_trials, QStringLiteral("Trials"), QStringLiteral("%1 reactions measured").arg(kTrialsPerVariant));
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch(1);
    // The large stretch lets the box grow first; once it reaches its maximum width, the two side
    // stretches divide the rest equally.
    boxRow->addWidget(box, 100);
    boxRow->addStretch(1);
    column->addLayout(boxRow);
    column->addSpacing(24);

    m_info = ui::makeText(QString(), theme::text::kBody, content, Qt::AlignCenter);
    m_info->setWordWrap(true);
    column->addWidget(m_info);
    column->addSpacing(32);

    m_continue = ui::makeFilledButton(QString(), QStringLiteral("play_arrow"), theme::kAccentButton, content);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        // The callback is copied before the call, since running it can bring new props that
        // replace the stored one while it is still executing.
        if (auto onContinue = m_props.onContinue) onContinue();
    });
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    // Needs all the widgets above, because setProps() writes to them without null checks.
    setProps(m_props);
}

// Updates the widgets in place. Position 0 reads "GET READY" with "BEGIN"; position 1 and later
// read "NEXT UP" with "CONTINUE". The choice depends on the position alone, so restarting the
// second variant shows "NEXT UP" again.
void InterstitialView::setProps(Props props) {
    m_props = std::move(props);
    const Variant variant = m_props.variant;
    const bool first = m_props.variantIndex == 0;
    m_dots->setProgress(m_props.variantCount, m_props.variantIndex);
    m_heading->setText(first ? QStringLiteral("GET READY") : QStringLiteral("NEXT UP"));
    m_title->setText(title(variant));
    ui::setIcon(m_stimulusIcon, stimulusIconName(variant), kDescriptionIcon, 22);
    ui::setIcon(m_inputIcon, inputIconName(variant), kDescriptionIcon, 22);
    setDescription(m_stimulus, QStringLiteral("Stimulus"), stimulusText(variant));
    setDescription(m_input, QStringLiteral("Input"), inputHint(variant));
    m_info->setText(infoText(variant));
    m_continue->setText(first ? QStringLiteral("BEGIN") : QStringLiteral("CONTINUE"));
}

}  // namespace quib::latency
