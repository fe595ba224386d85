#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <utility>

class QStackedLayout;
class QVariantAnimation;

namespace zembrix {

// Shows one view at a time. A view is replaced, with a cross-fade, only when the
// identity key changes; for the same key the current view is updated in place.
class ViewSwitcher final : public QWidget {
    Q_OBJECT

public:
    explicit ViewSwitcher(std::chrono::milliseconds fade, QWidget* parent = nullptr);

    using QWidget::show;

    // Shows a View for the key: a new one built from props when the key changed,
    // otherwise the current one, given the props through setProps. A View has a
    // constructor View(Props) and setProps(Props), with Props = View::Props.
    template <class View>
    View* show(const QString& key, typename View::Props props) {
        if (m_current && key == m_key) {
            auto* view = qobject_cast<View*>(m_current.data());
            Q_ASSERT_X(view, "ViewSwitcher::show", "one key, two kinds of view");
            if (view) {
                view->setProps(std::move(props));
                return view;
            }
        }
        return static_cast<View*>(replace(key, new View(std::move(props))));
    }

    // Answers the view shown for the key: the current one when the key is unchanged,
    // otherwise the one built by make, which fades in over the previous view.
    QWidget* show(const QString& key, const std::function<QWidget*()>& make);

    QString currentKey() const { return m_key; }
    QWidget* currentView() const { return m_current; }
    bool isFading() const { return m_outgoing != nullptr; }
    // Ends a running cross-fade at once (also used by tests).
    void finishFade();

Q_SIGNALS:
    // A new view took the place of the previous one (not sent for an update in place).
    void viewReplaced();
    // The view replacing the previous one is fully shown: at the end of its fade-in, or at
    // once when it came without one. Not sent for a view replaced again while it fades in.
    void viewShown(QWidget* view);

private:
    QWidget* replace(const QString& key, QWidget* incoming);

    std::chrono::milliseconds m_fade;
    QStackedLayout* m_layout = nullptr;
    QString m_key;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    QPointer<QVariantAnimation> m_animation;
    bool m_shownPending = false;
};

}  // namespace zembrix
