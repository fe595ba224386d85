#include "app/pages/latency/interstitial_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/latency/latency_widgets.h"
#include "app/ui/material_icon.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib::latency {
namespace {

constexpr int kBoxMaxWidth = 420;
const QColor kDescriptionIcon = theme::kPrimaryLight;

// "{label}: " in a dimmer tone, then the value; the accessible name is the plain line.
void setDescription(QLabel* label, const QString& name, const QString& value) {
    label->setText(QStringLiteral("<span style=\"color: %1;\">%2: </span><span style=\"color: %3;\">%4</span>")
                       .arg(theme::css(theme::white(130)), name.toHtmlEscaped(), theme::css(theme::white(230)),
                            value.toHtmlEscaped()));
    label->setAccessibleName(name + QStringLiteral(": ") + value);
}

QLabel* addDescriptionRow(QVBoxLayout* rows, QWidget* parent, QLabel** icon) {
    auto* line = new QHBoxLayout;
    line->setSpacing(14);
    *icon = new QLabel(parent);
    (*icon)->setFixedSize(22, 22);
    line->addWidget(*icon, 0, Qt::AlignVCenter);
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::RichText);
    text->setFont(theme::font(15));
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

InterstitialView::InterstitialView(InterstitialViewProps props, QWidget* parent)
    : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    m_dots = new ProgressDots(m_props.variantCount, m_props.variantIndex, content);
    column->addWidget(m_dots, 0, Qt::AlignHCenter);
    column->addSpacing(32);

    m_heading = new QLabel(content);
    m_heading->setFont(theme::font(16, QFont::Bold, 4.0));
    m_heading->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(120))));
    column->addWidget(m_heading, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_title = new GradientText(title(m_props.variant), theme::font(36, QFont::Black, 0.5), kAccent, kGo, content);
    column->addWidget(m_title, 0, Qt::AlignHCenter);
    column->addSpacing(28);

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("descriptionBox"));
    box->setStyleSheet(
        QStringLiteral("#descriptionBox { background: %1; border: 1px solid %2; border-radius: 18px; }")
            .arg(theme::css(theme::kSurface), theme::css(theme::white(20))));
    box->setMaximumWidth(kBoxMaxWidth);
    box->setMinimumWidth(360);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(24, 20, 24, 20);
    rows->setSpacing(14);
    m_stimulus = addDescriptionRow(rows, box, &m_stimulusIcon);
    m_input = addDescriptionRow(rows, box, &m_inputIcon);
    QLabel* trialsIcon = nullptr;
    m_trials = addDescriptionRow(rows, box, &trialsIcon);
    trialsIcon->setPixmap(materialIcon(QStringLiteral("repeat"), kDescriptionIcon).pixmap(QSize(22, 22)));
    setDescription(m_trials, QStringLiteral("Trials"), QStringLiteral("%1 reactions measured").arg(kTrialsPerVariant));
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch(1);
    boxRow->addWidget(box, 100);
    boxRow->addStretch(1);
    column->addLayout(boxRow);
    column->addSpacing(24);

    m_info = new QLabel(content);
    m_info->setFont(theme::font(14));
    m_info->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(150))));
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setWordWrap(true);
    column->addWidget(m_info);
    column->addSpacing(32);

    m_continue = makeFilledButton(QString(), QStringLiteral("play_arrow"), content);
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (m_props.onContinue) m_props.onContinue();
    });
    column->addWidget(m_continue, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    setProps(m_props);
}

void InterstitialView::setProps(InterstitialViewProps props) {
    m_props = std::move(props);
    const Variant variant = m_props.variant;
    const bool first = m_props.variantIndex == 0;
    m_dots->setProgress(m_props.variantCount, m_props.variantIndex);
    m_heading->setText(first ? QStringLiteral("GET READY") : QStringLiteral("NEXT UP"));
    m_title->setText(title(variant));
    m_stimulusIcon->setPixmap(materialIcon(stimulusIconName(variant), kDescriptionIcon).pixmap(QSize(22, 22)));
    m_inputIcon->setPixmap(materialIcon(inputIconName(variant), kDescriptionIcon).pixmap(QSize(22, 22)));
    setDescription(m_stimulus, QStringLiteral("Stimulus"), stimulusText(variant));
    setDescription(m_input, QStringLiteral("Input"), inputHint(variant));
    m_info->setText(infoText(variant));
    m_continue->setText(first ? QStringLiteral("BEGIN") : QStringLiteral("CONTINUE"));
}

}  // namespace quib::latency
