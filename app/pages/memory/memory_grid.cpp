/*
 * Draws the memory grid with glowing cells and reports which cell was pressed and where in it.
 * Callers set cell looks, the accepting state and the side; each setter compares with the stored
 * value and repaints just when something changed. Painting takes the glows from two caches, a
 * blurred mask per cell size and a tinted image per colour and size. Hit testing, cursor and
 * painting share cellRect, so they agree on where a cell lies.
 */
#include "app/pages/memory/memory_grid.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/pages/memory/memory_looks.h"
#include "app/ui/theme.h"
#include "zembrix/press_events.h"

namespace quib::memory {
namespace {

constexpr double kCellRadius = 14.0;
constexpr int kGlowAlpha = 90;
constexpr double kGlowSpread = 1.0;
constexpr int kGlowBlurRadius = 16;
constexpr int kOutlineAlphaAccepting = 120;
constexpr int kOutlineAlphaResting = 28;

// One pass of a box blur over an alpha plane, along rows (step 1) or columns (step width).
void boxBlurPass(std::vector<int>& alpha, int width, int height, int radius, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int step = alongRows ? 1 : width;
    // Each line is copied first, because the results overwrite alpha while the sliding sum still
    // needs the old values.
    std::vector<int> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        const int base = alongRows ? l * width : l;
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = alpha[static_cast<std::size_t>(base + i * step)];
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            if (i >= 0 && i < length) sum += line[static_cast<std::size_t>(i)];
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            alpha[static_cast<std::size_t>(base + i * step)] = sum / window;
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) sum -= line[static_cast<std::size_t>(leaving)];
            if (entering < length) sum += line[static_cast<std::size_t>(entering)];
        }
    }
}

// The soft shadow of one cell as an alpha mask: the cell grown by the spread and
// blurred (three box blurs come close to a Gaussian with the blur radius as 2 sigma).
QImage makeGlowMask(double cellSide) {
    const int side = static_cast<int>(std::ceil(cellSide)) + 2 * MemoryGrid::kGlowMargin;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        const double inset = MemoryGrid::kGlowMargin - kGlowSpread;
        painter.drawRoundedRect(QRectF(inset, inset, cellSide + 2 * kGlowSpread, cellSide + 2 * kGlowSpread),
                                kCellRadius + kGlowSpread, kCellRadius + kGlowSpread);
    }
    std::vector<int> alpha(static_cast<std::size_t>(side * side));
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) alpha[static_cast<std::size_t>(y * side + x)] = qAlpha(image.pixel(x, y));
    // 16 / 3 is 5, so three passes spread the shape by 15 pixels. With the spread of 1 it reaches
    // 16 beyond the cell, and kGlowMargin has to leave room for that or the glow is cut off.
    const int boxRadius = kGlowBlurRadius / 3;
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(alpha, side, side, boxRadius, true);
        boxBlurPass(alpha, side, side, boxRadius, false);
    }
    QImage result(side, side, QImage::Format_Alpha8);
    for (int y = 0; y < side; ++y) {
        uchar* row = result.scanLine(y);
        for (int x = 0; x < side; ++x) row[x] = static_cast<uchar>(alpha[static_cast<std::size_t>(y * side + x)]);
    }
    return result;
}

// The glow mask for cells of a side, kept for the sides seen (a window is seldom resized).
const QImage& glowMask(double cellSide) {
    static QHash<int, QImage> masks;
    // The side is keyed in hundredths of a pixel, which gives an integer key for fractional sides:
    // 101.333 becomes 10133.
    const int key = static_cast<int>(std::lround(cellSide * 100));
    if (const auto found = masks.constFind(key); found != masks.constEnd()) return *found;
    if (masks.size() > 8) masks.clear();
    // The reference points into the hash, so use it before the next call, which may insert or
    // clear.
    return *masks.insert(key, makeGlowMask(cellSide));
}

// The glow in one colour, kept for the colours seen (a few theme colours).
const QImage& tintedGlow(const QColor& color, double cellSide) {
    static QHash<QPair<QRgb, int>, QImage> cache;
    // rgb() leaves the colour's own alpha out of the key; the tint gets kGlowAlpha in any case.
    const QPair<QRgb, int> key{color.rgb(), static_cast<int>(std::lround(cellSide * 100))};
    if (const auto found = cache.constFind(key); found != cache.constEnd()) return *found;
    if (cache.size() > 64) cache.clear();
    const QImage& mask = glowMask(cellSide);
    QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(theme::withAlpha(color, kGlowAlpha));
    QPainter painter(&tinted);
    // DestinationIn keeps the tint but scales its alpha by the mask's. Where the mask is 128 of
    // 255, the alpha of 90 drops to about 45.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    painter.end();
    return *cache.insert(key, tinted);
}

QColor restingColor() { return cellColor(CellLook::resting); }

}  // namespace

MemoryGrid::MemoryGrid(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    // Without tracking, move events arrive just while a button is held, and the cursor wouldn't
    // follow the hover.
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Memory grid"));
    m_shown.fill(restingColor());
}

void MemoryGrid::setCellLooks(const std::array<CellLook, kCellCount>& looks) {
    for (std::size_t cell = 0; cell < looks.size(); ++cell) {
        const QColor color = cellColor(looks[cell]);
        // Colours are compared, not looks, so two looks of the same colour cause no repaint. The
        // updated area includes the glow margin, or remains of an old glow would stay around the
        // cell.
        if (color == m_shown[cell]) continue;
        m_shown[cell] = color;
        update(paintedArea(static_cast<int>(cell)));
    }
}

void MemoryGrid::setAcceptingInput(bool accepting) {
    if (accepting == m_accepting) return;
    m_accepting = accepting;
    // No mouse event comes with the change of state, so the cursor is set from the current pointer
    // position. The outline of each cell changes as well, hence the full update.
    updateCursor(mapFromGlobal(QCursor::pos()));
    update();
}

void MemoryGrid::setSide(int side) {
    // Clamped before the comparison, so repeated requests beyond a limit end at the early return.
    side = std::clamp(side, kMinSide, kSide);
    if (side == m_side) return;
    m_side = side;
    setFixedSize(sizeHint());
    update();
}

// Takes off two gaps, which fits three columns; another column count would need another factor.
// The result may be fractional.
double MemoryGrid::cellSide() const { return (m_side - 2.0 * kGap) / kGridColumns; }

QRect MemoryGrid::paintedArea(int cell) const {
    return cellRect(cell).adjusted(-kGlowMargin, -kGlowMargin, kGlowMargin, kGlowMargin).toAlignedRect();
}

// Cells are numbered row by row from the top left, and the grid starts kGlowMargin inside the
// widget so that the outer cells' glows have room.
QRectF MemoryGrid::cellRect(int cell) const {
    const int column = cell % kGridColumns;
    const int row = cell / kGridColumns;
    const double side = cellSide();
    return {kGlowMargin + column * (side + kGap), kGlowMargin + row * (side + kGap), side, side};
}

// Returns -1 for a point in a gap or in the margin.
int MemoryGrid::cellAt(QPointF point) const {
    for (int cell = 0; cell < kCellCount; ++cell)
        if (cellRect(cell).contains(point)) return cell;
    return -1;
}

bool MemoryGrid::glows(int cell) const { return shownColor(cell) != restingColor(); }

void MemoryGrid::updateCursor(QPointF point) {
    if (m_accepting && cellAt(point) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void MemoryGrid::mouseMoveEvent(QMouseEvent* event) {
    updateCursor(event->position());
    QWidget::mouseMoveEvent(event);
}

void MemoryGrid::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

void MemoryGrid::mousePressEvent(QMouseEvent* event) { pressOrDoubleClick(event); }

void MemoryGrid::mouseDoubleClickEvent(QMouseEvent* event) { pressOrDoubleClick(event); }

void MemoryGrid::mouseReleaseEvent(QMouseEvent* event) {
    m_presses.noteRelease(*event);
    QWidget::mouseReleaseEvent(event);
}

void MemoryGrid::pressOrDoubleClick(QMouseEvent* event) {
    // Asked before the cell lookup, so that the tracker also learns of presses that miss the
    // cells.
    const bool newPress = m_presses.isNewPress(*event);
    const QPointF point = event->position();
    const int cell = cellAt(point);
    if (cell < 0) {
        // A press beside the cells is left for the parent widget to handle.
        event->ignore();
        return;
    }
    event->accept();
    if (!newPress) return;  // the double click of a press already reported
    const QRectF rect = cellRect(cell);
    // The handler is called through a copy, so it can be replaced during the call. It gets the
    // position relative to the cell's corner, along with the cell's size. m_accepting isn't
    // checked here, so presses are reported in either state.
    if (auto onPressed = m_onPressed)
        onPressed(cell, point.x() - rect.left(), point.y() - rect.top(), rect.width(), rect.height(),
                  zembrix::pressOf(*event, *this));
}

// The mask holds its cell kGlowMargin in from the corner; shifting the image back by that much
// lays the glow exactly around the cell.
void MemoryGrid::paintGlow(QPainter& painter, const QRectF& cell, const QColor& color) const {
    painter.drawImage(QPointF(cell.left() - kGlowMargin, cell.top() - kGlowMargin), tintedGlow(color, cellSide()));
}

void MemoryGrid::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only what the changed cells reach is repainted; the painter is clipped to it.
    const QRect dirty = event->rect();
    // Glows first, so that a neighbour's glow never covers a cell.
    for (int cell = 0; cell < kCellCount; ++cell)
        if (glows(cell) && paintedArea(cell).intersects(dirty)) paintGlow(painter, cellRect(cell), shownColor(cell));

    const QColor outline = m_accepting ? theme::withAlpha(theme::kMemoryCellCorrect, kOutlineAlphaAccepting)
                                       : theme::white(kOutlineAlphaResting);
    for (int cell = 0; cell < kCellCount; ++cell) {
        if (!cellRect(cell).toAlignedRect().intersects(dirty)) continue;
        // The one-pixel pen is centred on the path, so half a pixel of inset keeps the outline
        // inside the cell.
        const QRectF rect = cellRect(cell).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(outline, 1.0));
        painter.setBrush(shownColor(cell));
        painter.drawRoundedRect(rect, kCellRadius, kCellRadius);
    }
}

}  // namespace quib::memory
