#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "zembrix/press_arrivals.h"
#include "zembrix/press_tracker.h"

namespace quib::precision {

struct RunningViewProps {
    bool circleVisible = false;
    QPointF circleCenter;
    double circleRadius = 0.0;
    // Every pointer movement over the view, with or without a button held.
    std::function<void()> onPointerMove;
    // Every press of any button, at its position in the view.
    std::function<void(QPointF, const zembrix::Press&)> onPointerDown;
    // The view's size, whenever it changes: the area targets are placed in.
    std::function<void(QSizeF)> onAreaSize;
};

// The run's surface: the current target as a filled, anti-aliased disc and nothing
// else. The whole view takes every press and movement, inside the disc or not.
// Positions in the props, the presses and the size share the view's own frame.
class RunningView final : public QWidget {
    Q_OBJECT

public:
    using Props = RunningViewProps;

    explicit RunningView(Props props, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(RunningView)

    void setProps(Props props);

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF circleBounds() const;

    Props m_props;
    zembrix::PressTracker m_presses;
};

}  // namespace quib::precision
