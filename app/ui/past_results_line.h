#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;

namespace quib::ui {

// How a result stands against the user's past, under a result: up to two lines of plain
// text (HistorySave::linesFor), each a label whose text is its accessible name; hidden
// when there is nothing to say.
class PastResultsLine final : public QWidget {
    Q_OBJECT

public:
    explicit PastResultsLine(Qt::Alignment alignment = Qt::AlignHCenter, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(PastResultsLine)

    void setLines(const QStringList& lines);
    QStringList lines() const;
    // The first line (the standing, or the save's state) and the verdict below it.
    QLabel* firstLine() const { return m_first; }
    QLabel* secondLine() const { return m_second; }

private:
    QLabel* m_first = nullptr;
    QLabel* m_second = nullptr;
};

}  // namespace quib::ui
