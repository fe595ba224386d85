/*
 * Builds vertical scroll areas whose bar is a thin rounded handle on a bare track. A proxy style
 * computes the bar's geometry and paints the handle from that same geometry, leaving other
 * controls to the base style. One shared instance is made on first use and set on each area's
 * vertical bar.
 */
#include "app/ui/scroll_area.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/theme.h"

namespace quib {
namespace {

// The kit's thin scroll bar: a rounded handle on a transparent track, no arrow buttons.
// The geometry lives in the style, so that what is drawn is also what the mouse hits.
class ThinScrollBarStyle final : public QProxyStyle {
public:
    // An extent of 10 less a margin of 2 on both sides leaves a handle 6 wide, so a radius of 3
    // rounds its ends fully.
    static constexpr int kExtent = 10;
    static constexpr int kMargin = 2;
    static constexpr int kHandleMin = 32;
    static constexpr int kHandleRadius = 3;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return kExtent;
        if (metric == PM_ScrollBarSliderMin) return kHandleMin;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        // The cast gives null for an option of another type, which then keeps the base style's
        // geometry.
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr)
            return QProxyStyle::subControlRect(control, option, part, widget);
        const QRect groove = bar->rect.marginsRemoved(QMargins(kMargin, kMargin, kMargin, kMargin));
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? groove.height() : groove.width();
        // With nothing to scroll the handle fills the whole groove.
        int handle = length;
        if (bar->maximum != bar->minimum) {
            // Computed in 64 bits, since the range and the product below can exceed an int.
            const qint64 range = qint64(bar->maximum) - bar->minimum;
            // The handle takes the share of the groove that one page takes of the whole. With page
            // step 300, range 900 and a groove of 400 it is 300 * 400 / 1200 = 100.
            handle = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
            // The lower bound is cut to the groove's length because clamp needs its bounds in
            // order: a groove of 20 gives 20 and 20, not 32 and 20.
            handle = std::clamp(handle, std::min(kHandleMin, length), std::max(length, 0));
        }
        // The handle's start can travel only the length it leaves free. In the example, position
        // 450 of 900 over 300 free pixels starts it at 150.
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - handle, bar->upsideDown);
        // Spans along the bar, turned into rectangles across the groove.
        auto span = [&](int from, int size) {
            return vertical ? QRect(groove.x(), groove.y() + from, groove.width(), size)
                            : QRect(groove.x() + from, groove.y(), size, groove.height());
        };
        switch (part) {
            case SC_ScrollBarGroove:
                return groove;
            case SC_ScrollBarSlider:
                return span(start, handle);
            // The page areas and the handle meet without gap or overlap: 0 to 150, 150 to 250 and
            // 250 to 400 in the example.
            case SC_ScrollBarSubPage:
                return span(0, start);
            case SC_ScrollBarAddPage:
                return span(start + handle, length - start - handle);
            default:
                // The arrow buttons get an empty rectangle, so the mouse cannot hit them.
                return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        if (control != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const bool overHandle = (option->state & State_MouseOver) && (option->activeSubControls & SC_ScrollBarSlider);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(overHandle ? theme::white(80) : theme::white(40));
        painter->drawRoundedRect(subControlRect(control, option, SC_ScrollBarSlider, widget), kHandleRadius,
                                 kHandleRadius);
        painter->restore();
    }
};

// One style for every kit scroll bar, deleted with the application.
QStyle* thinScrollBarStyle() {
    // The QPointer turns null when the application deletes the style, so a later call makes a new
    // one instead of returning a dangling pointer. The parent is needed because a widget does not
    // own the style set on it.
    static QPointer<ThinScrollBarStyle> style;
    if (style.isNull()) {
        style = new ThinScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

// The area takes ownership of content but has no parent itself, so the caller must place it in a
// layout or own it.
QScrollArea* makeVerticalScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    // Transparent all through, so that the screen's background shows behind the content
    // (the scroll area makes both its viewport and the content fill their backgrounds).
    scroll->viewport()->setAutoFillBackground(false);
    // Has to follow setWidget, which switches the content's background fill on.
    content->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyle(thinScrollBarStyle());
    return scroll;
}

void fillWithVerticalScrollArea(QWidget& view, QWidget* content) {
    // The view must not have a layout yet, as Qt does not replace an existing one.
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeVerticalScrollArea(content));
}

}  // namespace quib
