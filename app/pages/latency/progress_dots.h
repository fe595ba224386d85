#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace quib::latency {

// The row of progress dots, one per active variant, joined by 24 x 2 px connectors:
// finished 10 px green, current 14 px accent with a white ring, pending 10 px faint.
// A change of the current variant animates over 200 ms.
class ProgressDots final : public QWidget {
    Q_OBJECT

public:
    explicit ProgressDots(int count, int current, QWidget* parent = nullptr);
    void setProgress(int count, int current);
    int count() const { return m_count; }
    int current() const { return m_current; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    struct DotLook {
        double diameter = 10;
        QColor fill;
        QColor ring;  // transparent when there is none
    };
    static DotLook dotLook(int dot, int current);
    static QColor connectorColor(int dot, int current);  // the connector before the dot

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    int m_current = 0;
    int m_previous = 0;
    double m_progress = 1.0;  // 0 → 1 from the previous look to the current one
    QVariantAnimation* m_animation = nullptr;
};

}  // namespace quib::latency
