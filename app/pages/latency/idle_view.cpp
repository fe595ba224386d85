#include "app/pages/latency/idle_view.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/latency/latency_widgets.h"
#include "app/ui/material_icon.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib::latency {
namespace {

constexpr int kBoxMaxWidth = 420;
constexpr int kRowHeight = 52;
constexpr int kIndicator = 20;
constexpr int kIconSize = 22;

}  // namespace

VariantRow::VariantRow(Variant variant, QWidget* parent) : QCheckBox(rowText(variant), parent), m_variant(variant) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setFont(theme::font(15));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString VariantRow::rowText(Variant variant) {
    return QStringLiteral("%1. %2 \u2014 %3 trials")
        .arg(declarationIndex(variant) + 1)
        .arg(title(variant))
        .arg(kTrialsPerVariant);
}

QSize VariantRow::sizeHint() const {
    const QFontMetrics metrics(font());
    return {16 + kIndicator + 16 + kIconSize + 12 + metrics.horizontalAdvance(text()) + 16, kRowHeight};
}

QSize VariantRow::minimumSizeHint() const { return sizeHint(); }

bool VariantRow::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void VariantRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool ticked = isChecked();
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme::white(isDown() ? 16 : 9));
        painter.drawRoundedRect(area, 12, 12);
    }
    if (hasFocus()) {
        painter.setPen(QPen(kAccent, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(1, 1, -1, -1), 11, 11);
    }

    // Check box.
    const QRectF box(16, (height() - kIndicator) / 2.0, kIndicator, kIndicator);
    if (ticked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kAccent);
        painter.drawRoundedRect(box, 5, 5);
        QPainterPath tick;
        tick.moveTo(box.left() + 5, box.center().y() + 0.5);
        tick.lineTo(box.left() + 8.5, box.center().y() + 4);
        tick.lineTo(box.right() - 4.5, box.top() + 6);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(theme::white(90), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    }

    // Icon and text: brighter when ticked.
    const int iconLeft = 16 + kIndicator + 16;
    materialIcon(variantIconName(m_variant), theme::white(ticked ? 180 : 60))
        .paint(&painter, QRect(iconLeft, (height() - kIconSize) / 2, kIconSize, kIconSize));
    painter.setPen(theme::white(ticked ? 200 : 80));
    painter.setFont(font());
    const QRect textArea(iconLeft + kIconSize + 12, 0, width() - iconLeft - kIconSize - 12 - 16, height());
    painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}

IdleView::IdleView(IdleViewProps props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch(1);

    column->addWidget(new GradientText(QStringLiteral("QUIB"), theme::font(72, QFont::Black, 8.0), kAccent,
                                       theme::kAccentPink, content),
                      0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Quibrant"), content);
    subtitle->setFont(theme::font(20, QFont::Normal, 2.0));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(150))));
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(36);

    auto* box = new QFrame(content);
    box->setObjectName(QStringLiteral("variantBox"));
    box->setStyleSheet(QStringLiteral("#variantBox { background: %1; border: 1px solid %2; border-radius: 18px; }")
                           .arg(theme::css(theme::kSurface), theme::css(theme::white(20))));
    box->setMaximumWidth(kBoxMaxWidth);
    box->setMinimumWidth(360);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->setSpacing(2);
    for (Variant variant : kAllVariants) {
        auto* row = new VariantRow(variant, box);
        connect(row, &QAbstractButton::clicked, this, [this, variant] {
            if (m_props.onToggle) m_props.onToggle(variant);
        });
        rows->addWidget(row);
        m_rows[static_cast<std::size_t>(declarationIndex(variant))] = row;
    }
    auto* boxRow = new QHBoxLayout;
    boxRow->addStretch(1);
    boxRow->addWidget(box, 100);
    boxRow->addStretch(1);
    column->addLayout(boxRow);
    column->addSpacing(32);

    m_start = makeFilledButton(QStringLiteral("START"), QStringLiteral("play_arrow"), content);
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_props.onStart) m_props.onStart();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    setProps(m_props);
}

void IdleView::setProps(IdleViewProps props) {
    m_props = std::move(props);
    for (VariantRow* row : m_rows) {
        row->setChecked(m_props.selected.count(row->variant()) > 0);
        row->update();
    }
}

}  // namespace quib::latency
