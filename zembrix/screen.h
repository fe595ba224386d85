#pragma once

#include <QWidget>

class QKeyEvent;

namespace zembrix {

class Navigator;

enum class KeyResult { handled, ignored };

// The frame every screen stands in. It holds the keyboard focus while the screen
// is open (unless told otherwise), acts on key-down only and lets every key it
// does not handle pass on to the toolkit's default handling.
class Screen : public QWidget {
    Q_OBJECT

public:
    explicit Screen(Navigator& navigator, QWidget* parent = nullptr);

    // Called once when the screen leaves the stack, before it is deleted: stop
    // everything that could still change the screen.
    virtual void dispose() {}

protected:
    virtual KeyResult onKey(const QKeyEvent& event);

    Navigator& navigator() const { return m_navigator; }
    // "Back": pops this screen when a screen lies below it.
    KeyResult goBack();
    void setTakesFocus(bool takesFocus);

    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Navigator& m_navigator;
    bool m_takesFocus = true;
};

}  // namespace zembrix
