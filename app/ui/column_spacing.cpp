/*
 * Switches a column layout between two sets of margins and gap heights. fit() measures the roomy
 * column at the view's width and goes compact when it is taller than the view; the event filter
 * calls fit() on each Resize. Measuring and switching both go through apply(), so the owner's
 * callback runs for trial measurements too.
 */
#include "app/ui/column_spacing.h"

#include <QResizeEvent>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace quib::ui {

ColumnSpacing::ColumnSpacing(QVBoxLayout* column, QMargins roomy, QMargins compact, QObject* parent)
    : QObject(parent), m_column(column), m_roomy(roomy), m_compactMargins(compact) {
    m_column->setContentsMargins(m_roomy);
}

void ColumnSpacing::addGap(int roomy, int compact) {
    auto* item = new QSpacerItem(0, m_compact ? compact : roomy, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addItem(item);
    m_gaps.push_back({item, roomy, compact});
}

int ColumnSpacing::heightFor(int width, bool compact) {
    // Measured with those sizes in place, so that whatever else closes up counts too.
    const bool current = m_compact;
    apply(compact);
    const int height = m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
    apply(current);
    return height;
}

// The roomy height decides even while the column is compact, so the choice does not flip back and
// forth. With a roomy height of 640, a view 600 high goes compact and one 640 high stays roomy.
void ColumnSpacing::fit(int width, int height) { setCompact(heightFor(width, false) > height); }

void ColumnSpacing::setCompact(bool compact) { apply(compact); }

void ColumnSpacing::apply(bool compact) {
    if (compact == m_compact) return;
    m_compact = compact;
    m_column->setContentsMargins(compact ? m_compactMargins : m_roomy);
    for (const Gap& gap : m_gaps)
        gap.item->changeSize(0, compact ? gap.compact : gap.roomy, QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (m_onCompact) m_onCompact(compact);
    // A spacer's changeSize() does not tell the layout, which would otherwise go on using its
    // cached sizes.
    m_column->invalidate();
}

void ColumnSpacing::followHeightOf(QWidget* view) { view->installEventFilter(this); }

bool ColumnSpacing::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        fit(size.width(), size.height());
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quib::ui
