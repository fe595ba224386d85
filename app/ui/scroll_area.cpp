#include "app/ui/scroll_area.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/ui/theme.h"

namespace quib {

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
    content->setAutoFillBackground(false);
    scroll->verticalScrollBar()->setStyleSheet(theme::scrollBarSheet());
    return scroll;
}

void fillWithVerticalScrollArea(QWidget& view, QWidget* content) {
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeVerticalScrollArea(content));
}

}  // namespace quib
