/*
 * Breaks a list of items into centred rows, using each item's size hint. arrange() does the work
 * in both cases: heightForWidth() runs it as a dry run and setGeometry() runs it to move the
 * items. Row breaks depend on the width alone, so as long as the hints stay the same, the measured
 * height matches the placed one.
 */
#include "app/ui/flow_layout.h"

#include <QWidget>

namespace quib::ui {

CenteredFlowLayout::CenteredFlowLayout(int spacing, QWidget* parent) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

CenteredFlowLayout::~CenteredFlowLayout() {
    for (QLayoutItem* item : m_items) delete item;
}

void CenteredFlowLayout::addItem(QLayoutItem* item) { m_items.push_back(item); }

QLayoutItem* CenteredFlowLayout::itemAt(int index) const {
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

// The item leaves the list without being deleted, so from here on the caller owns it.
QLayoutItem* CenteredFlowLayout::takeAt(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = m_items[static_cast<std::size_t>(index)];
    m_items.erase(m_items.begin() + index);
    return item;
}

QSize CenteredFlowLayout::sizeHint() const {
    // Everything in one row.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        width += item->sizeHint().width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, item->sizeHint().height());
    }
    return {width, height};
}

// At its narrowest the layout has one item per row, so the largest single minimum is enough.
QSize CenteredFlowLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    return size;
}

void CenteredFlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int CenteredFlowLayout::arrange(const QRect& rect, bool apply) const {
    int y = rect.y();
    std::size_t first = 0;
    while (first < m_items.size()) {
        // Take as many items as fit into this row (at least one).
        std::size_t last = first;
        int rowWidth = m_items[first]->sizeHint().width();
        int rowHeight = m_items[first]->sizeHint().height();
        while (last + 1 < m_items.size()) {
            const QSize next = m_items[last + 1]->sizeHint();
            // With width 100, spacing 10 and items 40 wide, two take 40 + 10 + 40 = 90; a third
            // would need 140 and starts the next row.
            if (rowWidth + m_spacing + next.width() > rect.width()) break;
            rowWidth += m_spacing + next.width();
            rowHeight = std::max(rowHeight, next.height());
            ++last;
        }
        if (apply) {
            // A row of 90 in a width of 100 starts 5 in. An item wider than the rectangle would
            // give a negative offset, so it starts at the left edge instead.
            int x = rect.x() + std::max(0, (rect.width() - rowWidth) / 2);
            for (std::size_t i = first; i <= last; ++i) {
                const QSize size = m_items[i]->sizeHint();
                m_items[i]->setGeometry(QRect(QPoint(x, y), QSize(size.width(), rowHeight)));
                x += size.width() + m_spacing;
            }
        }
        y += rowHeight + m_spacing;
        first = last + 1;
    }
    // Each row added a spacing below it, and the last one is taken off: two rows of 20 with
    // spacing 10 give 60 - 10 = 50.
    return m_items.empty() ? 0 : y - m_spacing - rect.y();
}

}  // namespace quib::ui
