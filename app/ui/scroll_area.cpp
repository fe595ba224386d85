#include "app/ui/scroll_area.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace quib {

QScrollArea* makeVerticalScrollArea(QWidget* content) {
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

void fillWithVerticalScrollArea(QWidget& view, QWidget* content) {
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeVerticalScrollArea(content));
}

}  // namespace quib
