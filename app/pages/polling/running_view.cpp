/*
 * Shows the live readout of a run and passes pointer moves on to the page. The constructor builds
 * the labels and the fade once, then calls setProps, which every later readout also goes through.
 * Data comes in through setProps only, and hover events leave through the onHover callback.
 */
#include "app/pages/polling/running_view.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "app/services/raw_mouse/framework_source.h"
#include "app/ui/cards.h"
#include "app/ui/text.h"
#include "zembrix/numbers.h"

namespace quib::polling {

RunningView::RunningView(Props props, QWidget* parent) : QWidget(parent) {
    // Every pointer move over the view counts, including those over its labels.
    setMouseTracking(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    // The banner and the source line are decided here once. setProps does not revisit them, so a
    // later source label changes nothing on screen.
    const QString sourceLabel = props.sourceLabel;
    if (sourceLabel == FrameworkEventSource::kLabel()) {
        m_banner = ui::makeBadge(QStringLiteral("Events may be coalesced by the compositor"), theme::text::kWarningLine,
                                 theme::kWarningBanner, this);
        m_banner->setAlignment(Qt::AlignCenter);
        column->addWidget(m_banner, 0, Qt::AlignHCenter);
        column->addSpacing(28);
    }

    auto centred = [this](const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, this, Qt::AlignCenter);
    };
    m_countdown = centred(QString(), theme::text::kCountdown);
    column->addWidget(m_countdown);
    column->addSpacing(4);

    m_prompt = centred(QStringLiteral("MOVE YOUR MOUSE"), theme::text::kPrompt);
    m_promptOpacity = new QGraphicsOpacityEffect(m_prompt);
    m_promptOpacity->setOpacity(1.0);
    m_prompt->setGraphicsEffect(m_promptOpacity);
    // The animation drives the effect's "opacity" property by name; the label itself is not
    // touched.
    m_promptFade = new QPropertyAnimation(m_promptOpacity, "opacity", this);
    m_promptFade->setDuration(kPromptFadeMs);
    column->addWidget(m_prompt);
    column->addSpacing(40);

    m_liveRate = centred(QString(), theme::text::kLiveMetric);
    column->addWidget(m_liveRate);
    column->addSpacing(8);
    m_samples = centred(QString(), theme::text::kSampleCount);
    column->addWidget(m_samples);

    if (!sourceLabel.isEmpty()) {
        column->addSpacing(6);
        m_source = centred(QStringLiteral("Source: ") + sourceLabel, theme::text::kSmallNote);
        column->addWidget(m_source);
    }
    column->addStretch(1);

    // Has to run after the last label is made, since findChildren finds only those that exist.
    // Transparent labels let the moves over them reach the view.
    for (QLabel* label : findChildren<QLabel*>()) label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Comes last because it writes to the labels and the animation made above, and because it
    // moves props away.
    setProps(std::move(props));
}

RunningView::~RunningView() = default;

void RunningView::mouseMoveEvent(QMouseEvent* event) {
    // Moves with a button held are not reported to onHover.
    if (event->buttons() == Qt::NoButton) {
        if (auto onHover = m_props.onHover) onHover();
    }
    QWidget::mouseMoveEvent(event);
}

namespace {

// A rate of 0 shows a dash instead of a figure; 999.6 reads "1000 Hz".
QString rateText(double hz) {
    return hz > 0.0 ? QString::number(zembrix::roundHalfAwayFromZero(hz)) + QStringLiteral(" Hz")
                    : QStringLiteral("\u2014 Hz");
}

QString samplesText(std::size_t samples) { return QString::number(samples) + QStringLiteral(" samples"); }

// A label with a name of its own tells assistive technology nothing when its text
// changes; the name is changed, and announced, only when it differs.
void setAccessibleText(QLabel* label, const QString& text) {
    if (label->accessibleName() != text) label->setAccessibleName(text);
}

}  // namespace

void RunningView::setProps(Props props) {
    m_props = std::move(props);
    m_countdown->setText(QString::number(m_props.secondsLeft));
    m_liveRate->setText(rateText(m_props.liveHz));
    setAccessibleText(m_liveRate, rateText(m_props.announcedHz));
    m_samples->setText(samplesText(m_props.samples));
    setAccessibleText(m_samples, samplesText(m_props.announcedSamples));

    const double target = m_props.moving ? kPromptMovingOpacity : 1.0;
    // Compared with the last target, not with the current opacity, so ticks that leave the moving
    // state unchanged do not restart a fade under way.
    if (target != m_promptTarget) {
        m_promptTarget = target;
        m_promptFade->stop();
        // Starts from the opacity reached so far: if the mouse stops while the prompt is at 0.6,
        // it fades from 0.6 back to 1.0 without a jump.
        m_promptFade->setStartValue(m_promptOpacity->opacity());
        m_promptFade->setEndValue(target);
        m_promptFade->start();
    }
}

}  // namespace quib::polling
