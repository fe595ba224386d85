#pragma once

#include <QMargins>
#include <QObject>
#include <functional>
#include <vector>

class QSpacerItem;
class QVBoxLayout;
class QWidget;

namespace quib::ui {

// The spacing of a view's column, roomy or compact: the column's margins and each gap
// have a size of either kind. A short window takes the compact sizes, so that more of
// the column is in sight without scrolling; everywhere else the column keeps its
// roomy look.
class ColumnSpacing final : public QObject {
    Q_OBJECT

public:
    ColumnSpacing(QVBoxLayout* column, QMargins roomy, QMargins compact, QObject* parent = nullptr);

    // Adds a gap at the end of the column.
    void addGap(int roomy, int compact);

    // Also runs when the sizes change: for what else of the column closes up (true: compact).
    void setOnCompact(std::function<void(bool)> onCompact) { m_onCompact = std::move(onCompact); }

    // The column's height at the given width with the roomy or the compact sizes.
    int heightFor(int width, bool compact);
    // Takes the compact sizes exactly when the roomy column is taller than height.
    void fit(int width, int height);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    // Fits the column to the view's size whenever the view is resized.
    void followHeightOf(QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Gap {
        QSpacerItem* item = nullptr;
        int roomy = 0;
        int compact = 0;
    };
    void apply(bool compact);

    QVBoxLayout* m_column;
    QMargins m_roomy;
    QMargins m_compactMargins;
    std::vector<Gap> m_gaps;
    std::function<void(bool)> m_onCompact;
    bool m_compact = false;
};

}  // namespace quib::ui
