/*
 * Builds and paints text labels: plain styled ones, and ones that wrap, space their lines, shrink
 * to fit or carry a gradient. setTextStyle splits a theme::TextStyle, with the font going through
 * theme::font and the colour into the palette. The two wrapping classes answer heightForWidth
 * through a KnownTextHeights cache, which has to be emptied when the font or style changes.
 * LineSpacedText measures and paints with one layout routine, so both break the lines alike.
 */
#include "app/ui/text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QResizeEvent>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "app/ui/material_icon.h"

namespace quib::ui {

QLabel* makeText(const QString& text, const theme::TextStyle& style, QWidget* parent, Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    setTextStyle(label, style);
    if (alignment) label->setAlignment(alignment);
    return label;
}

void setTextStyle(QLabel* label, const theme::TextStyle& style) {
    label->setFont(theme::font(style));
    setTextColor(label, style.color);
}

// setColor without a colour group writes the active, inactive and disabled groups alike, so a
// disabled label keeps this colour instead of the dimmed WindowText of theme::apply.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void setTwoToneText(QLabel* label, const QString& lead, const QColor& leadColor, const QString& value,
                    const QColor& valueColor, bool boldValue) {
    label->setTextFormat(Qt::RichText);
    // One arg() call with all five strings replaces the markers in a single pass; chained calls
    // would also replace a "%3" that came in with the lead.
    label->setText(QStringLiteral("<span style=\"color: %1;\">%2</span><span style=\"color: %3;%4\">%5</span>")
                       .arg(theme::css(leadColor), lead.toHtmlEscaped(), theme::css(valueColor),
                            boldValue ? QStringLiteral(" font-weight: 700;") : QString(), value.toHtmlEscaped()));
    label->setAccessibleName(lead + value);
}

QLabel* makeIconLabel(const QString& icon, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    setIcon(label, icon, color, size);
    label->setFixedSize(size, size);
    return label;
}

void setIcon(QLabel* label, const QString& icon, const QColor& color, int size) {
    label->setPixmap(materialIcon(icon, color).pixmap(QSize(size, size)));
}

WrappedText::WrappedText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int WrappedText::heightForWidth(int width) const {
    // The QLabel:: prefix matters here and in the lambda: a plain call would re-enter this
    // override without end.
    if (width <= 0) return QLabel::heightForWidth(width);
    return m_heights.heightFor(text(), width, [this](int w) { return QLabel::heightForWidth(w); });
}

void WrappedText::changeEvent(QEvent* event) {
    // A new font or style sheet changes how tall the text is.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.forget();
    QLabel::changeEvent(event);
}

LineSpacedText::LineSpacedText(const QString& text, const theme::TextStyle& style, double lineHeight, QWidget* parent)
    : QLabel(parent), m_lineHeight(lineHeight) {
    setTextFormat(Qt::PlainText);
    // QLabel's wrapping is not used for painting, but this flag also marks the size policy as
    // height-for-width, so that layouts call heightForWidth.
    setWordWrap(true);
    setText(text);
    setTextStyle(this, style);
}

int LineSpacedText::layOut(QTextLayout& layout, int width, qreal* widest) const {
    QTextOption option(Qt::AlignLeft);
    // WordWrap does not split a word, so one wider than the line overruns it; minimumSizeHint
    // relies on that to measure the longest word.
    option.setWrapMode(width < 0 ? QTextOption::NoWrap : QTextOption::WordWrap);
    layout.setText(text());
    layout.setFont(font());
    layout.setTextOption(option);
    qreal y = 0;
    qreal widestLine = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        if (width >= 0) line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        widestLine = std::max(widestLine, line.naturalTextWidth());
        // Each line is rounded up before scaling: 16.4 px at a lineHeight of 1.5 advances 17 * 1.5
        // = 25.5, so three lines make 76.5, returned as 77.
        y += std::ceil(line.ascent() + line.descent() + line.leading()) * m_lineHeight;
    }
    layout.endLayout();
    if (widest) *widest = widestLine;
    return static_cast<int>(std::ceil(y));
}

int LineSpacedText::contentHeightFor(int contentWidth) const {
    return m_heights.heightFor(text(), contentWidth, [this](int w) {
        QTextLayout layout;
        return layOut(layout, w);
    });
}

// With margins of 12 all round, a width of 300 wraps the text at 276 and adds 24 to the height.
// The clamp to 0 matters because layOut takes a negative width to mean no wrapping.
int LineSpacedText::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    return contentHeightFor(std::max(0, width - margins.left() - margins.right())) + margins.top() + margins.bottom();
}

QSize LineSpacedText::sizeHint() const {
    // One line, up to about 80 characters wide.
    QTextLayout layout;
    qreal natural = 0;
    layOut(layout, -1, &natural);
    const int width = std::min(static_cast<int>(std::ceil(natural)), QFontMetrics(font()).averageCharWidth() * 80);
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), heightForWidth(width + margins.left() + margins.right())};
}

QSize LineSpacedText::minimumSizeHint() const {
    // Laid out at no width, every word stands on a line of its own.
    QTextLayout layout;
    qreal widestWord = 0;
    layOut(layout, 0, &widestWord);
    const QMargins margins = contentsMargins();
    const int width = static_cast<int>(std::ceil(widestWord)) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

// Replaces QLabel's painting, so the label's alignment has no effect: the text starts at the top
// left of the contents rectangle.
void LineSpacedText::paintEvent(QPaintEvent*) {
    const QRect area = contentsRect();
    QTextLayout layout;
    layOut(layout, area.width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, area.topLeft());
}

void LineSpacedText::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) m_heights.forget();
    QLabel::changeEvent(event);
}

FittedText::FittedText(const QString& text, const theme::TextStyle& style, int minPixelSize, QWidget* parent,
                       Qt::Alignment alignment)
    : QLabel(parent), m_style(style), m_minPixelSize(std::min(minPixelSize, style.pixelSize)) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextStyle(this, style);
    setAlignment(alignment);
}

// Scales from m_style, not the current font, so repeated fits pile up no rounding. kBrandTitle at
// 36 px gets a spacing of 8.0 * 36 / 72 = 4.0.
QFont FittedText::fontAt(int pixelSize) const {
    theme::TextStyle style = m_style;
    // The letter spacing shrinks with the letters.
    style.letterSpacing = m_style.letterSpacing * pixelSize / m_style.pixelSize;
    style.pixelSize = pixelSize;
    return theme::font(style);
}

// QLabel's own hint asks for the text's width at its present size, which would keep a layout from
// narrowing the label enough to shrink the letters.
QSize FittedText::minimumSizeHint() const {
    const QFontMetrics metrics(fontAt(m_minPixelSize));
    const QMargins margins = contentsMargins();
    return {metrics.horizontalAdvance(text()) + margins.left() + margins.right(), QLabel::minimumSizeHint().height()};
}

void FittedText::fitTo(int width) {
    const int room = width - contentsMargins().left() - contentsMargins().right();
    // Starting from the full size each time lets shrunken text grow back when the label widens.
    // Text too wide even at m_minPixelSize stays at that size.
    int pixelSize = m_style.pixelSize;
    while (pixelSize > m_minPixelSize && QFontMetrics(fontAt(pixelSize)).horizontalAdvance(text()) > room) --pixelSize;
    // A new font changes the size hint and can cause another layout and resize, so it is set only
    // when the size differs.
    if (font().pixelSize() != pixelSize) setFont(fontAt(pixelSize));
}

void FittedText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitTo(event->size().width());
}

// The font is kept in m_font, so setFont on the label changes neither the hint nor the painting.
// The style's colour is not used.
GradientText::GradientText(const QString& text, const theme::TextStyle& style, theme::Gradient gradient,
                           QWidget* parent)
    : QLabel(text, parent), m_font(theme::font(style)), m_gradient(std::move(gradient)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GradientText::sizeHint() const {
    const QFontMetrics metrics(m_font);
    // paintEvent centres the text, so the extra 8 px leave 4 on each side.
    return {metrics.horizontalAdvance(text()) + 8, metrics.height()};
}

void GradientText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics(m_font);
    QPainterPath path;
    const double left = (width() - metrics.horizontalAdvance(text())) / 2.0;
    // addText expects the baseline, hence the ascent: in a 50 px label with metrics of 40 and an
    // ascent of 31 it lies at 5 + 31 = 36.
    path.addText(left, (height() - metrics.height()) / 2.0 + metrics.ascent(), m_font, text());
    const QRectF bounds = path.boundingRect();
    // Spanning the letters' outline rather than the widget puts the two end colours on the
    // outermost letters.
    QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
    gradient.setColorAt(0.0, m_gradient.from);
    gradient.setColorAt(1.0, m_gradient.to);
    painter.fillPath(path, gradient);
}

}  // namespace quib::ui
