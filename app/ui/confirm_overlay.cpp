/*
 * Puts a question card over a host widget and reports the answer through callbacks. ask() stores
 * the callbacks and texts, disables what lies behind, places the card and shows the overlay. Both
 * buttons and Esc lead to answer(), which runs one callback but hides nothing. The overlay stays
 * up, with the widget behind it disabled, until dismiss() is called. An event filter on the host
 * keeps the overlay at the host's size.
 */
#include "app/ui/confirm_overlay.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/text.h"

namespace quib::ui {
namespace {

constexpr int kCardWidth = 420;
constexpr int kMargin = 16;

}  // namespace

ConfirmOverlay::ConfirmOverlay(QWidget* host, QWidget* behind) : QWidget(host), m_behind(behind) {
    m_card = new Card(theme::kDialogCard, this);
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 22, 24, 20);
    column->setSpacing(0);
    m_question = makeText(QString(), theme::text::kCardTitle, m_card);
    m_question->setWordWrap(true);
    column->addWidget(m_question);
    column->addSpacing(22);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancel = makeOutlinedButton(QString(), m_card);
    m_confirm = makeFilledButton(QString(), QString(), theme::kDangerButton, m_card);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { answer(true); });

    // No layout manages the overlay, so it learns of the host's new size only through this filter.
    host->installEventFilter(this);
    hide();
}

void ConfirmOverlay::ask(const Confirmation& confirmation, std::function<void()> onConfirm,
                         std::function<void()> onCancel) {
    m_onConfirm = std::move(onConfirm);
    m_onCancel = std::move(onCancel);
    m_question->setText(confirmation.question);
    setLiteralText(m_confirm, confirmation.confirmText);
    setLiteralText(m_cancel, confirmation.cancelText);
    setAccessibleName(confirmation.question);
    // A second ask() while one is open has replaced the callbacks and texts by now. Going on would
    // move the focus and announce the alert again.
    if (m_asking) return;
    m_asking = true;
    if (m_behind) m_behind->setEnabled(false);
    setGeometry(parentWidget()->rect());
    // Needed even when the geometry did not change: no resize event comes then, yet a new question
    // may need a card of another height.
    placeCard();
    raise();
    show();
    // A press of Space right after the question appears therefore cancels rather than confirms.
    m_cancel->setFocus(Qt::OtherFocusReason);
    // The alert is raised for the question label, because the focus alone would lead a screen
    // reader to the cancel button.
    QAccessibleEvent alert(m_question, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ConfirmOverlay::placeCard() {
    // As wide as it may be, and as tall as its question needs at that width (a layout that
    // centres the card would size its height for the whole width and cut a wrapped question).
    const QRect area = rect().marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
    // A host 1000 wide leaves an area of 968, so the card is 420 wide and starts at 16 + (968 -
    // 420) / 2 = 290. A host 400 wide leaves 368, and the card fills that.
    const int width = std::min(kCardWidth, area.width());
    const int needed = m_card->hasHeightForWidth() ? m_card->heightForWidth(width) : m_card->sizeHint().height();
    const int height = std::min(needed, area.height());
    m_card->setGeometry(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height);
}

void ConfirmOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCard();
}

void ConfirmOverlay::dismiss() {
    // Without this, dismissing an overlay that asks nothing would still enable the widget behind
    // it and pull the focus to the host.
    if (!m_asking) return;
    m_asking = false;
    m_onConfirm = {};
    m_onCancel = {};
    hide();
    if (m_behind) m_behind->setEnabled(true);
    // The focus goes back to the screen, which holds it while it is open.
    if (parentWidget()->isVisible()) parentWidget()->setFocus(Qt::OtherFocusReason);
}

void ConfirmOverlay::answer(bool confirmed) {
    // A copy: the call may ask again or dismiss, which replaces the callbacks.
    if (auto callback = confirmed ? m_onConfirm : m_onCancel) callback();
}

bool ConfirmOverlay::eventFilter(QObject* watched, QEvent* event) {
    // When this changes the overlay's size, resizeEvent() follows and centres the card again.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void ConfirmOverlay::keyPressEvent(QKeyEvent* event) {
    // Holding Esc down sends repeated presses; only the first counts, so the cancel callback does
    // not run again and again.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        answer(false);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ConfirmOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme::withAlpha(theme::kBackground, 190));
}

}  // namespace quib::ui
