#pragma once

#include <QScrollArea>

namespace quib {

// A frameless vertical scroll area around content that fills its width; it takes
// no keyboard focus, so the screen's keys keep reaching the screen.
QScrollArea* makeVerticalScrollArea(QWidget* content);

// Makes such a scroll area around content the whole of view.
void fillWithVerticalScrollArea(QWidget& view, QWidget* content);

}  // namespace quib
