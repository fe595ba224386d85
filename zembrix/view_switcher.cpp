#include "zembrix/view_switcher.h"

#include <QGraphicsOpacityEffect>
#include <QStackedLayout>
#include <QVariantAnimation>

namespace zembrix {

ViewSwitcher::ViewSwitcher(std::chrono::milliseconds fade, QWidget* parent)
    : QWidget(parent), m_fade(fade), m_layout(new QStackedLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setStackingMode(QStackedLayout::StackAll);
}

QWidget* ViewSwitcher::show(const QString& key, const std::function<QWidget*()>& make) {
    if (m_current && key == m_key) return m_current;
    return replace(key, make());
}

QWidget* ViewSwitcher::replace(const QString& key, QWidget* incoming) {
    m_shownPending = false;
    finishFade();
    m_layout->addWidget(incoming);
    m_key = key;
    m_outgoing = m_current;
    m_current = incoming;
    m_layout->setCurrentWidget(incoming);
    incoming->raise();
    m_shownPending = true;

    if (!m_outgoing || m_fade.count() <= 0 || !isVisible()) {
        finishFade();
        Q_EMIT viewReplaced();
        return incoming;
    }

    // Both views stay in the stack while the new one fades in over the old one;
    // the effects are removed at the end so the view draws directly afterwards.
    auto* incomingOpacity = new QGraphicsOpacityEffect(incoming);
    incomingOpacity->setOpacity(0.0);
    incoming->setGraphicsEffect(incomingOpacity);
    auto* outgoingOpacity = new QGraphicsOpacityEffect(m_outgoing);
    m_outgoing->setGraphicsEffect(outgoingOpacity);
    m_outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(static_cast<int>(m_fade.count()));
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    // The outgoing view (and its effect with it) may be deleted by its owner while
    // the fade runs: its effect is reached only through a guarded pointer.
    const QPointer<QGraphicsOpacityEffect> outgoingEffect = outgoingOpacity;
    connect(animation, &QVariantAnimation::valueChanged, incomingOpacity,
            [incomingOpacity, outgoingEffect](const QVariant& value) {
                incomingOpacity->setOpacity(value.toDouble());
                if (outgoingEffect) outgoingEffect->setOpacity(1.0 - value.toDouble());
            });
    connect(animation, &QVariantAnimation::finished, this, &ViewSwitcher::finishFade);
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT viewReplaced();
    return incoming;
}

void ViewSwitcher::finishFade() {
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    if (m_outgoing) {
        m_layout->removeWidget(m_outgoing);
        m_outgoing->hide();
        m_outgoing->deleteLater();
        m_outgoing = nullptr;
    }
    if (m_current) m_current->setGraphicsEffect(nullptr);
    if (m_shownPending && m_current) {
        m_shownPending = false;
        Q_EMIT viewShown(m_current);
    }
}

}  // namespace zembrix
