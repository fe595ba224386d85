#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <array>
#include <functional>

#include "app/pages/memory/memory_run.h"
#include "zembrix/press_tracker.h"

namespace quib::memory {

// The 3x3 grid of the running view: nine square cells painted in the theme's colour
// for what the run says each shows. A change shows in full on the next frame, which
// repaints only the cells that changed (a lit cell is timed against the frame that
// shows it, so nothing fades in over later frames). A cell that is not at rest
// glows in its own colour; while input is accepted the cells get a green outline
// and the hand pointer. A press on a cell reports the cell, the press position
// inside it and its size. The grid is kSide square, or smaller in a short window.
class MemoryGrid final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 330;  // the grid itself, in logical pixels
    static constexpr int kMinSide = 180;
    static constexpr int kGap = 10;
    static constexpr int kGlowMargin = 20;  // room around the grid for the glow

    using PressCallback =
        std::function<void(int cell, double x, double y, double width, double height, const zembrix::Press& press)>;

    explicit MemoryGrid(QWidget* parent = nullptr);

    void setOnPressed(PressCallback onPressed) { m_onPressed = std::move(onPressed); }
    // What each cell should show; the cells that change are repainted.
    void setCellLooks(const std::array<CellLook, kCellCount>& looks);
    void setAcceptingInput(bool accepting);
    // The grid's side, between kMinSide and kSide; the widget adds the glow margin around it.
    void setSide(int side);
    int side() const { return m_side; }

    // The cell's area in widget coordinates.
    QRectF cellRect(int cell) const;
    // The cell under a point, or -1 (gaps and the margin belong to no cell).
    int cellAt(QPointF point) const;
    QColor shownColor(int cell) const { return m_shown[static_cast<std::size_t>(cell)]; }
    bool acceptingInput() const { return m_accepting; }
    // Whether the cell glows (its shown colour is not the resting one).
    bool glows(int cell) const;

    QSize sizeHint() const override { return {m_side + 2 * kGlowMargin, m_side + 2 * kGlowMargin}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Reports a new press on a cell; a double click only where it stands for a press.
    void pressOrDoubleClick(QMouseEvent* event);
    void updateCursor(QPointF point);
    void paintGlow(QPainter& painter, const QRectF& cell, const QColor& color) const;
    double cellSide() const;
    // The area a cell's paint reaches: the cell and its glow.
    QRect paintedArea(int cell) const;

    std::array<QColor, kCellCount> m_shown;
    bool m_accepting = false;
    zembrix::PressTracker m_presses;
    int m_side = kSide;
    PressCallback m_onPressed;
};

}  // namespace quib::memory
