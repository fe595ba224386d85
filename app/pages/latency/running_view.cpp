/*
 * Shows the state of one running trial and reports mouse presses back to whoever set the props.
 * Data comes in through setProps, which stores the props and derives the labels, the panel look,
 * the failure banner and the dots from them. Presses go the other way: the child widgets let them
 * through, RunningView::event sifts them with the press tracker and hands new ones to onInput. The
 * view doesn't advance the trial itself, so the display changes when new props arrive.
 */
#include "app/pages/latency/running_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/pages/latency/progress_dots.h"
#include "app/ui/cards.h"
#include "app/ui/material_icon.h"
#include "app/ui/text.h"
#include "zembrix/press_events.h"

namespace quib::latency {
namespace {

const QString kSpeaker = QString::fromUtf16(u"\U0001F50A");
constexpr int kSideMargin = 24;
constexpr int kPanelRadius = 28;

}  // namespace

// The reaction time is read in the recorded phase and ignored in the others. An audio stimulus
// keeps the neutral panel and changes just the words and their colour, while a visual one turns
// the whole panel to the success colour.
PanelLook panelLook(Variant variant, TrialPhase phase, int lastReactionMs) {
    switch (phase) {
        case TrialPhase::waiting:
            return {QStringLiteral("WAIT\u2026"), theme::white(120), theme::kPanelNeutral};
        case TrialPhase::stimulus:
            if (isAudio(variant)) {
                return {kSpeaker + QStringLiteral(" LISTEN \u2014 GO!"), theme::kSuccess, theme::kPanelNeutral};
            }
            return {QStringLiteral("GO!"), theme::kDarkText, theme::kSuccess};
        case TrialPhase::falseStart:
            return {QStringLiteral("Too soon!"), Qt::white, theme::kPanelFalseStart};
        case TrialPhase::recorded:
            return {QStringLiteral("%1 ms").arg(lastReactionMs), Qt::white, theme::kPanelRecorded};
    }
    // Reached just for a value outside the enumerators; the look then has no text and invalid
    // colours.
    return {};
}

QString trialCounterText(TrialPhase phase, int trialIndex) {
    // In the recorded phase trialIndex has already moved past the trial being shown, so it serves
    // as the 1-based number. With trialIndex 2, waiting gives "Trial 3" and recorded gives "Trial
    // 2".
    const int shown = phase == TrialPhase::recorded ? trialIndex : trialIndex + 1;
    return QStringLiteral("Trial %1 / %2").arg(shown).arg(kTrialsPerVariant);
}

StimulusPanel::StimulusPanel(QWidget* parent) : QWidget(parent) {
    // The rounded corners stay unpainted, so Qt has to fill in what lies behind the panel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(160);
}

void StimulusPanel::setLook(const PanelLook& look) {
    // setProps calls this on each update, so an unchanged look returns early and costs no repaint.
    if (look.text == m_look.text && look.textColor == m_look.textColor && look.panelColor == m_look.panelColor) return;
    m_look = look;
    setAccessibleName(m_look.text);
    update();
}

void StimulusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.panelColor);
    painter.drawRoundedRect(QRectF(rect()), kPanelRadius, kPanelRadius);

    const QFont font = theme::font(theme::text::kStimulusWord);
    const QFontMetrics metrics(font);
    painter.setPen(m_look.textColor);
    painter.setFont(font);
    QString text = m_look.text;
    // The speaker is drawn from the icon font, which every install has, in the text's colour.
    if (text.startsWith(kSpeaker)) {
        // The emoji is a surrogate pair, two UTF-16 units, so size() removes both halves. The
        // space that follows it stays and separates the icon from the words.
        text = text.mid(kSpeaker.size());
        const int icon = 64;
        const int textWidth = metrics.horizontalAdvance(text);
        // Icon and text are centred as one block. With a width of 800 and a text 300 wide, left is
        // (800 - 64 - 300) / 2 = 218 and the text starts at 282.
        const int left = (width() - icon - textWidth) / 2;
        materialIcon(QStringLiteral("volume_up"), m_look.textColor)
            .paint(&painter, QRect(left, (height() - icon) / 2, icon, icon));
        painter.drawText(QRect(left + icon, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, text);
}

RunningView::RunningView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(this);
    auto* header = new QHBoxLayout(m_header);
    // topInset is read here and not in setProps, so a later change of it doesn't move the header.
    header->setContentsMargins(kSideMargin, 16 + m_props.topInset, kSideMargin, 14);
    header->setSpacing(14);
    m_pill = ui::makeBadge(QString(), theme::text::kPill, theme::kVariantPill, m_header);
    header->addWidget(m_pill, 0, Qt::AlignVCenter);
    m_counter = ui::makeText(QString(), theme::text::kCounter, m_header);
    header->addWidget(m_counter, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    m_inputIcon = new QLabel(m_header);
    m_inputIcon->setFixedSize(20, 20);
    hintRow->addWidget(m_inputIcon, 0, Qt::AlignVCenter);
    m_hint = ui::makeText(QString(), theme::text::kHint, m_header);
    hintRow->addWidget(m_hint, 0, Qt::AlignVCenter);
    header->addLayout(hintRow);
    column->addWidget(m_header);

    m_audioFailure = ui::makeBadge(QString(), theme::text::kWarningLine, theme::kWarningBanner, this);
    m_audioFailure->setWordWrap(true);
    auto* bannerRow = new QHBoxLayout;
    bannerRow->setContentsMargins(kSideMargin, 0, kSideMargin, 14);
    bannerRow->addWidget(m_audioFailure);
    column->addLayout(bannerRow);

    auto* panelRow = new QHBoxLayout;
    panelRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    m_panel = new StimulusPanel(this);
    panelRow->addWidget(m_panel);
    // The stretch of 1 gives the panel the height left over by the header, banner and dots.
    column->addLayout(panelRow, 1);

    m_dots = new ProgressDots(m_props.variantCount, m_props.variantIndex, this);
    column->addSpacing(18);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addSpacing(18);

    // Every press belongs to this view, wherever in it the pointer is.
    for (QWidget* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Fills the labels created empty above, so it has to come after the last widget is built. The
    // argument is a copy, so moving it into m_props is sound.
    setProps(m_props);
}

void RunningView::setProps(Props props) {
    m_props = std::move(props);
    const Variant variant = m_props.variant;
    m_pill->setText(title(variant));
    m_counter->setText(trialCounterText(m_props.trialPhase, m_props.trialIndex));
    ui::setIcon(m_inputIcon, inputIconName(variant), theme::white(140), 20);
    m_hint->setText(inputHint(variant));
    m_panel->setLook(panelLook(variant, m_props.trialPhase, m_props.lastReactionMs));
    m_audioFailure->setText(m_props.audioFailure.value_or(QString()));
    // The optional decides the visibility, not the text: an empty message would still show the
    // banner.
    m_audioFailure->setVisible(m_props.audioFailure.has_value());
    m_dots->setProgress(m_props.variantCount, m_props.variantIndex);
}

bool RunningView::event(QEvent* event) {
    // Taken at the press itself, before any click or gesture handling.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto& press = *static_cast<QMouseEvent*>(event);
        // isNewPress comes first so that the tracker sees each press, even when the variant uses
        // the keyboard or no handler is set.
        if (m_presses.isNewPress(press) && usesMouse(m_props.variant) && m_props.onInput) {
            // The handler may lead to setProps, which replaces m_props.onInput; the local copy
            // keeps the running function alive until it returns.
            const auto onInput = m_props.onInput;
            onInput(zembrix::pressOf(press, *this));
        }
        // Presses end here even when not reported, so they don't travel on to the parent widget.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) m_presses.noteRelease(*static_cast<QMouseEvent*>(event));
    return QWidget::event(event);
}

}  // namespace quib::latency
