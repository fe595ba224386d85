#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace quib::ui {

// What the user is asked to confirm.
struct Confirmation {
    QString question;     // "Delete this result?"
    QString confirmText;  // "Delete"
    QString cancelText = QStringLiteral("Cancel");
};

// A question over a screen with a button to go ahead and one to cancel; it does not block
// (the answer comes through a callback) and shows nothing until asked. While it asks, it
// dims the screen, and the part of the screen it covers (`behind`) is disabled so that
// neither the keyboard nor assistive technology reaches what lies below. The cancel button
// takes the focus; Esc cancels. The question is plain text.
class ConfirmOverlay final : public QWidget {
    Q_OBJECT

public:
    ConfirmOverlay(QWidget* host, QWidget* behind);
    Q_DISABLE_COPY_MOVE(ConfirmOverlay)

    // Shows the question, or updates the one shown (keeping the focus where it is). Exactly
    // one of the callbacks runs once the user answers; the overlay then stays until the
    // owner dismisses it or asks again.
    void ask(const Confirmation& confirmation, std::function<void()> onConfirm, std::function<void()> onCancel);
    void dismiss();
    bool isAsking() const { return m_asking; }

    QLabel* question() const { return m_question; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void answer(bool confirmed);
    void placeCard();

    QWidget* m_behind = nullptr;
    QWidget* m_card = nullptr;
    QLabel* m_question = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    std::function<void()> m_onConfirm;
    std::function<void()> m_onCancel;
    bool m_asking = false;
};

}  // namespace quib::ui
