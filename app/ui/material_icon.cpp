#include "app/ui/material_icon.h"

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QIconEngine>
#include <QPainter>
#include <QRawFont>

#include "zembrix/font_files.h"

namespace quib {
namespace {

const QString kIconFamily = QStringLiteral("Material Icons");

// The icons the screens show, by the code points of the font's own table. Drawn from the
// font file by code point, an icon needs neither the toolkit's font matching (which may
// pick the font's copy packed for the web, slow to unpack) nor the shaping of its name.
// Other names are drawn by name.
struct IconCodePoint {
    QStringView name;
    char16_t codePoint;
};
constexpr IconCodePoint kCodePoints[] = {
    {u"arrow_back", 0xe5c4}, {u"flag", 0xe153},     {u"gps_fixed", 0xe1b3}, {u"grid_view", 0xe9b0},
    {u"headphones", 0xf01f}, {u"keyboard", 0xe312}, {u"mouse", 0xe323},     {u"play_arrow", 0xe037},
    {u"refresh", 0xe5d5},    {u"repeat", 0xe040},   {u"timer", 0xe425},     {u"visibility", 0xe8f4},
    {u"volume_up", 0xe050},
};

char16_t codePointOf(const QString& name) {
    for (const IconCodePoint& icon : kCodePoints) {
        if (icon.name == name) return icon.codePoint;
    }
    return 0;
}

// The font opened from its file once and kept for the process with the file it maps
// (its size is set per icon). The file is mapped rather than read: of its 340 KiB only
// the pages of the few glyphs drawn are ever read in.
struct MappedIconFont {
    QFile file;
    QRawFont font;
};

const QRawFont& iconFileFont() {
    static const MappedIconFont* const mapped = [] {
        auto* result = new MappedIconFont;
        const QString path = zembrix::uncompressedFontFile(kIconFamily);
        if (path.isEmpty()) return result;
        result->file.setFileName(path);
        const qint64 size = result->file.size();
        const uchar* data = result->file.open(QIODevice::ReadOnly) ? result->file.map(0, size) : nullptr;
        result->font = data ? QRawFont(QByteArray::fromRawData(reinterpret_cast<const char*>(data), size), 24)
                            : QRawFont(path, 24);
        return result;
    }();
    return mapped->font;
}

// Draws the glyph centred in rect as text drawn there would be; false when the font file
// or the glyph is missing.
bool drawCodePoint(QPainter& painter, const QRect& rect, int side, char16_t codePoint) {
    if (codePoint == 0 || !iconFileFont().isValid()) return false;
    QRawFont font = iconFileFont();
    font.setPixelSize(side);
    const QList<quint32> glyphs = font.glyphIndexesForString(QString(QChar(codePoint)));
    if (glyphs.size() != 1 || glyphs.front() == 0) return false;
    const qreal advance = font.advancesForGlyphIndexes(glyphs).front().x();
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    const QPointF baseline(rect.x() + (rect.width() - advance) / 2,
                           rect.y() + (rect.height() - (font.ascent() + font.descent())) / 2 + font.ascent());
    painter.drawGlyphRun(baseline, run);
    return true;
}

class MaterialIconEngine final : public QIconEngine {
public:
    MaterialIconEngine(QString name, QColor color) : m_name(std::move(name)), m_color(std::move(color)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        QColor color = m_color;
        if (mode == QIcon::Disabled) color.setAlpha(color.alpha() / 3);
        painter->setPen(color);
        const int side = std::min(rect.width(), rect.height());
        drawGlyphOrMark(*painter, rect, side, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap result(size);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return result;
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap result = pixmap(size * scale, mode, state);
        result.setDevicePixelRatio(scale);
        return result;
    }

    // The glyph from the font file by code point, else from the installed font by name,
    // else a plain round mark.
    void drawGlyphOrMark(QPainter& painter, const QRect& rect, int side, const QColor& color) const {
        if (drawCodePoint(painter, rect, side, codePointOf(m_name))) return;
        if (materialIconFontAvailable()) {
            QFont font(kIconFamily);
            font.setPixelSize(side);
            painter.setFont(font);
            painter.drawText(rect, Qt::AlignCenter, m_name);
            return;
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, std::max(1.5, side / 12.0)));
        const QRectF mark = QRectF(rect).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
        painter.drawEllipse(mark);
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(m_name, m_color); }
    QString key() const override { return QStringLiteral("quib-material"); }

private:
    QString m_name;
    QColor m_color;
};

}  // namespace

bool materialIconFontAvailable() {
    static const bool available = QFontDatabase::families().contains(kIconFamily);
    return available;
}

QStringList materialIconsByCodePoint() {
    QStringList names;
    for (const IconCodePoint& icon : kCodePoints) names << icon.name.toString();
    return names;
}

QIcon materialIcon(const QString& name, const QColor& color) { return QIcon(new MaterialIconEngine(name, color)); }

}  // namespace quib
