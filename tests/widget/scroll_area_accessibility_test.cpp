#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "app/ui/scroll_area.h"
#include "zembrix/scroll_area_accessibility.h"

namespace zembrix {
namespace {

// A shown window around one of the kit's scroll areas whose content is taller than
// the area, so that its vertical scroll bar is shown.
class ScrollAreaAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        installScrollAreaAccessibility();
        content = new QWidget;
        content->setMinimumHeight(1000);
        auto* layout = new QVBoxLayout(&window);
        area = quib::makeVerticalScrollArea(content);
        layout->addWidget(area);
        window.resize(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        ASSERT_TRUE(area->verticalScrollBar()->isVisible());
        iface = QAccessible::queryAccessibleInterface(area);
        ASSERT_NE(iface, nullptr);
    }

    QObject* childObject(int index) const {
        QAccessibleInterface* child = iface->child(index);
        return child ? child->object() : nullptr;
    }

    QWidget window;
    QWidget* content = nullptr;
    QScrollArea* area = nullptr;
    QAccessibleInterface* iface = nullptr;
};

TEST_F(ScrollAreaAccessibilityTest, ChildrenAreTheViewportThenTheShownScrollBar) {
    EXPECT_TRUE(iface->isValid());
    EXPECT_EQ(iface->role(), QAccessible::Client);
    ASSERT_EQ(iface->childCount(), 2);
    EXPECT_EQ(childObject(0), area->viewport());
    EXPECT_EQ(childObject(1), area->verticalScrollBar()->parentWidget());
    for (int index : {0, 1}) EXPECT_EQ(iface->indexOfChild(iface->child(index)), index);
    EXPECT_EQ(iface->child(1)->parent()->object(), area);
    // The viewport leads on to the content, as it does with Qt's own interface.
    ASSERT_EQ(iface->child(0)->childCount(), 1);
    EXPECT_EQ(iface->child(0)->child(0)->object(), content);

    const QRect bar = area->verticalScrollBar()->parentWidget()->geometry();
    const QPoint onBar = area->mapToGlobal(bar.center());
    EXPECT_EQ(iface->childAt(onBar.x(), onBar.y()), iface->child(1));
}

// A client counted two children, then the scroll bar hid before it asked for the
// second: it gets no child (Qt 6.4's own interface read past the end of its list).
TEST_F(ScrollAreaAccessibilityTest, AChildAskedForAfterItsScrollBarHidIsNone) {
    const std::vector<std::pair<const char*, std::function<void()>>> hidings{
        {"the view around the area is hidden", [this] { window.hide(); }},
        {"the area grows past its content", [this] { window.resize(300, 1400); }},
        {"the content shrinks", [this] { content->setMinimumHeight(50); }},
    };
    for (const auto& [what, hide] : hidings) {
        SCOPED_TRACE(what);
        window.resize(300, 200);
        content->setMinimumHeight(1000);
        window.show();
        QApplication::processEvents();
        ASSERT_EQ(iface->childCount(), 2);

        hide();
        QApplication::processEvents();
        ASSERT_FALSE(area->verticalScrollBar()->isVisible());
        EXPECT_EQ(iface->childCount(), 1);
        EXPECT_EQ(iface->child(1), nullptr);
        EXPECT_EQ(childObject(0), area->viewport());
    }
    EXPECT_EQ(iface->child(-1), nullptr);
    EXPECT_EQ(iface->child(2), nullptr);
}

}  // namespace
}  // namespace zembrix
