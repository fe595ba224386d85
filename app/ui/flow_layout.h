/*
 * Declares a wrapping layout whose height follows from its width, with one shared routine for
 * measuring and placing.
 */
#pragma once

#include <QLayout>
#include <vector>

namespace quib::ui {

// Lays its items out left to right, wrapping onto new rows, each row centred.
class CenteredFlowLayout final : public QLayout {
public:
    explicit CenteredFlowLayout(int spacing, QWidget* parent = nullptr);
    ~CenteredFlowLayout() override;
    Q_DISABLE_COPY_MOVE(CenteredFlowLayout)

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // The height of 0 does no harm, as arrange() reads only the position and width.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Returns the height of all rows together; the items move only when apply is true.
    int arrange(const QRect& rect, bool apply) const;

    int m_spacing;
    // Owned by the layout: the destructor deletes those that takeAt() has not handed out.
    std::vector<QLayoutItem*> m_items;
};

}  // namespace quib::ui
