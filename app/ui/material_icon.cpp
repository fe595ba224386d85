#include "app/ui/material_icon.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>

namespace quib {
namespace {

const QString kIconFamily = QStringLiteral("Material Icons");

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
        if (materialIconFontAvailable()) {
            QFont font(kIconFamily);
            font.setPixelSize(side);
            painter->setFont(font);
            painter->drawText(rect, Qt::AlignCenter, m_name);
        } else {
            painter->setBrush(Qt::NoBrush);
            QPen pen(color, std::max(1.5, side / 12.0));
            painter->setPen(pen);
            const QRectF mark = QRectF(rect).adjusted(side * 0.2, side * 0.2, -side * 0.2, -side * 0.2);
            painter->drawEllipse(mark);
        }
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

QIcon materialIcon(const QString& name, const QColor& color) { return QIcon(new MaterialIconEngine(name, color)); }

}  // namespace quib
