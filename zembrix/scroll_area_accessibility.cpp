#include "zembrix/scroll_area_accessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>

namespace zembrix {
namespace {

// A scroll area as Qt presents it (a client area with the children above), with
// every lookup by index checked against the children it has now.
class ScrollAreaAccessible final : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override { return QAccessibleWidget::isValid() && area()->viewport() != nullptr; }

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    QAccessibleInterface* child(int index) const override {
        const QWidgetList children = shownChildren();
        if (index < 0 || index >= children.size()) return nullptr;
        return QAccessible::queryAccessibleInterface(children.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) return -1;
        return static_cast<int>(shownChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        const QAbstractScrollArea* scrollArea = area();
        if (!scrollArea || !scrollArea->isVisible()) return nullptr;
        for (QWidget* child : shownChildren())
            if (QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y))
                return QAccessible::queryAccessibleInterface(child);
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return qobject_cast<QAbstractScrollArea*>(widget()); }

    // Read afresh on every call: scroll bars show and hide between two questions.
    QWidgetList shownChildren() const {
        QWidgetList children;
        const QAbstractScrollArea* scrollArea = area();
        if (!scrollArea) return children;
        if (QWidget* viewport = scrollArea->viewport()) children << viewport;
        for (const QScrollBar* bar : {scrollArea->horizontalScrollBar(), scrollArea->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget()) children << bar->parentWidget();
        if (QWidget* corner = scrollArea->cornerWidget(); corner && corner->isVisible()) children << corner;
        return children;
    }
};

// Asked with each class name of the object in turn, the most derived first: item views,
// text edits and the like meet their own interfaces before they reach these names.
QAccessibleInterface* scrollAreaInterface(const QString& className, QObject* object) {
    if (className != u"QScrollArea" && className != u"QAbstractScrollArea") return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

}  // namespace

void installScrollAreaAccessibility() {
    // The factory installed last is asked first, ahead of the one QtWidgets installs.
    QAccessible::removeFactory(scrollAreaInterface);
    QAccessible::installFactory(scrollAreaInterface);
}

}  // namespace zembrix
