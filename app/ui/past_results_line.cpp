/*
 * Shows up to two lines of text in stacked labels and hides what has nothing to show, itself
 * included. The constructor ends by setting an empty list, so a new widget starts hidden. The
 * labels are the only store of the text, and lines reads it back from them.
 */
#include "app/ui/past_results_line.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/ui/text.h"

namespace quib::ui {

PastResultsLine::PastResultsLine(Qt::Alignment alignment, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Stored texts and a store's error text are shown literally, wrapped to the room there is.
    m_first = makeText(QString(), theme::text::kNote, this, alignment | Qt::AlignVCenter);
    m_second = makeText(QString(), theme::text::kHint, this, alignment | Qt::AlignVCenter);
    for (QLabel* label : {m_first, m_second}) {
        label->setWordWrap(true);
        column->addWidget(label);
    }
    setLines({});
}

void PastResultsLine::setLines(const QStringList& lines) {
    // value answers an empty string past the end of the list, so shorter lists need no check.
    const QString first = lines.value(0);
    const QString second = lines.value(1);
    m_first->setText(first);
    m_first->setVisible(!first.isEmpty());
    m_second->setText(second);
    m_second->setVisible(!second.isEmpty());
    setVisible(!lines.isEmpty());
}

QStringList PastResultsLine::lines() const {
    QStringList shown;
    for (const QLabel* label : {m_first, m_second}) {
        // Tests the text, not the visibility, which would also be false while a parent is hidden.
        if (!label->text().isEmpty()) shown << label->text();
    }
    return shown;
}

}  // namespace quib::ui
