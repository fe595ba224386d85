#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>

class QStackedLayout;
class QVariantAnimation;

namespace zembrix {

// Shows one view at a time. A view is replaced, with a cross-fade, only when the
// identity key changes; for the same key the caller updates the current view in place.
class ViewSwitcher final : public QWidget {
    Q_OBJECT

public:
    explicit ViewSwitcher(std::chrono::milliseconds fade, QWidget* parent = nullptr);

    using QWidget::show;

    // Answers the view shown for the key: the current one when the key is unchanged,
    // otherwise the one built by make, which fades in over the previous view.
    QWidget* show(const QString& key, const std::function<QWidget*()>& make);

    QString currentKey() const { return m_key; }
    QWidget* currentView() const { return m_current; }
    bool isFading() const { return m_outgoing != nullptr; }
    // Ends a running cross-fade at once (also used by tests).
    void finishFade();

private:
    std::chrono::milliseconds m_fade;
    QStackedLayout* m_layout = nullptr;
    QString m_key;
    QPointer<QWidget> m_current;
    QPointer<QWidget> m_outgoing;
    QPointer<QVariantAnimation> m_animation;
};

}  // namespace zembrix
