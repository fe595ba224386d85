#pragma once

#include <QLabel>
#include <QString>

#include "app/ui/known_heights.h"
#include "app/ui/theme.h"

class QTextLayout;

namespace quib::ui {

// A label in a text style showing its text literally (Qt::PlainText): text that looks like
// HTML is never rendered, so a label may show text from outside the app (a manifest, a
// stored setting, a device name, an error message). Rich text is composed only from escaped
// parts, as setTwoToneText does.
QLabel* makeText(const QString& text, const theme::TextStyle& style, QWidget* parent = nullptr,
                 Qt::Alignment alignment = {});
// Gives a label another text style.
void setTextStyle(QLabel* label, const theme::TextStyle& style);
// Draws a label's text in a colour, set in its palette: a style sheet of its own would
// have each label parse and apply it when it is first shown, and again whenever it moves
// to another parent.
void setTextColor(QLabel* label, const QColor& color);

// "{lead}{value}" with the lead and the value in their own colours; the accessible
// name is the plain line.
void setTwoToneText(QLabel* label, const QString& lead, const QColor& leadColor, const QString& value,
                    const QColor& valueColor, bool boldValue = false);

// A label showing a Material icon at the given size.
QLabel* makeIconLabel(const QString& icon, const QColor& color, int size, QWidget* parent = nullptr);
void setIcon(QLabel* label, const QString& icon, const QColor& color, int size);

// A word-wrapped label of plain text that remembers its height for the last widths it was
// asked about: layouts ask a wrapped label for its height many times while they settle, and
// QLabel lays the text out again for each question. For lists with many wrapped lines.
class WrappedText final : public QLabel {
    Q_OBJECT

public:
    explicit WrappedText(QWidget* parent = nullptr);
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable KnownTextHeights m_heights;
};

// A paragraph of plain text, wrapped at word boundaries, whose lines stand `lineHeight`
// times the font's line height apart (the extra space below each line). A QLabel would
// need rich text and a whole text document for the spacing alone.
class LineSpacedText final : public QLabel {
    Q_OBJECT

public:
    LineSpacedText(const QString& text, const theme::TextStyle& style, double lineHeight, QWidget* parent = nullptr);
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // As narrow as its longest word.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Breaks the text into lines of at most width (none for a negative width); returns
    // the height of the lines and, when asked, the widest of them.
    int layOut(QTextLayout& layout, int width, qreal* widest = nullptr) const;
    int contentHeightFor(int contentWidth) const;

    double m_lineHeight;
    mutable KnownTextHeights m_heights;
};

// One line of text in a style whose letters get smaller, down to minPixelSize, while the
// label is narrower than the text: a large title in a narrow window stays whole.
class FittedText final : public QLabel {
    Q_OBJECT

public:
    FittedText(const QString& text, const theme::TextStyle& style, int minPixelSize, QWidget* parent = nullptr,
               Qt::Alignment alignment = Qt::AlignCenter);
    // As narrow as the text at its smallest size.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont fontAt(int pixelSize) const;
    void fitTo(int width);

    theme::TextStyle m_style;
    int m_minPixelSize;
};

// One line of text filled with a left-to-right colour gradient. A label, so that
// assistive technology reads it as text.
class GradientText final : public QLabel {
    Q_OBJECT

public:
    GradientText(const QString& text, const theme::TextStyle& style, theme::Gradient gradient,
                 QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont m_font;
    theme::Gradient m_gradient;
};

}  // namespace quib::ui
