#pragma once

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace quib::latency {

// Colours that carry meaning on the latency screen.
inline const QColor kAccent = QColor::fromRgba(0xFF6C63FF);
inline const QColor kGo = QColor::fromRgba(0xFF00E676);
inline const QColor kNeutralPanel = QColor::fromRgba(0xFF1A1A2E);
inline const QColor kFalseStartPanel = QColor::fromRgba(0xFFD32F2F);
inline const QColor kRecordedPanel = QColor::fromRgba(0xFF1B5E20);
inline const QColor kDarkText = QColor::fromRgba(0xFF0D0D1A);

// One line of text filled with a left-to-right colour gradient.
class GradientText final : public QWidget {
    Q_OBJECT

public:
    GradientText(QString text, QFont font, QColor from, QColor to, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QColor m_from;
    QColor m_to;
};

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
        QColor ring;   // transparent when there is none
    };
    static DotLook dotLook(int dot, int current);
    static QColor connectorColor(int dot, int current);   // the connector before the dot

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    int m_current = 0;
    int m_previous = 0;
    double m_progress = 1.0;   // 0 → 1 from the previous look to the current one
    QVariantAnimation* m_animation = nullptr;
};

// A filled, rounded button with a Material icon in front of its text.
QPushButton* makeFilledButton(const QString& text, const QString& icon, QWidget* parent = nullptr);
// A label showing a Material icon at the given size.
QLabel* makeIconLabel(const QString& icon, const QColor& color, int size, QWidget* parent = nullptr);

}  // namespace quib::latency
