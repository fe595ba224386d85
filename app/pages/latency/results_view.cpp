#include "app/pages/latency/results_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>

#include "app/pages/latency/latency_page_state.h"
#include "app/pages/latency/latency_widgets.h"
#include "app/ui/material_icon.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib::latency {
namespace {

constexpr int kCardWidth = 280;
constexpr int kCardGap = 20;

int roundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

// Items of equal width in rows, each row centred, wrapping when the width runs out.
class CenteredFlowLayout final : public QLayout {
public:
    CenteredFlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {
        setContentsMargins(0, 0, 0, 0);
    }
    ~CenteredFlowLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { m_items.append(item); }
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override {
        int width = 0;
        int height = 0;
        for (QLayoutItem* item : m_items) {
            width += item->sizeHint().width() + (width > 0 ? m_spacing : 0);
            height = std::max(height, item->sizeHint().height());
        }
        return {width, height};
    }
    QSize minimumSize() const override {
        QSize size;
        for (QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
        return size;
    }
    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    int arrange(const QRect& rect, bool place) const {
        int top = rect.top();
        int index = 0;
        while (index < m_items.size()) {
            // Take as many items as fit on this row.
            int rowWidth = 0;
            int rowHeight = 0;
            int end = index;
            while (end < m_items.size()) {
                const QSize hint = m_items[end]->sizeHint();
                const int next = rowWidth + (end > index ? m_spacing : 0) + hint.width();
                if (end > index && next > rect.width()) break;
                rowWidth = next;
                rowHeight = std::max(rowHeight, hint.height());
                ++end;
            }
            if (place) {
                int x = rect.left() + std::max(0, (rect.width() - rowWidth) / 2);
                for (int i = index; i < end; ++i) {
                    const QSize hint = m_items[i]->sizeHint();
                    m_items[i]->setGeometry(QRect(QPoint(x, top), QSize(hint.width(), rowHeight)));
                    x += hint.width() + m_spacing;
                }
            }
            top += rowHeight + (end < m_items.size() ? m_spacing : 0);
            index = end;
        }
        return top - rect.top();
    }

    QList<QLayoutItem*> m_items;
    int m_spacing;
};

QLabel* makeLabel(const QString& text, int pixelSize, const QColor& color, QWidget* parent,
                  QFont::Weight weight = QFont::Normal, double spacing = 0.0) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::font(pixelSize, weight, spacing));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(color)));
    return label;
}

// "VISUAL" or "AUDIO" with its icon, then the cards of that kind.
QWidget* makeSection(const QString& heading, const QString& icon, const std::vector<Variant>& variants,
                     const std::map<Variant, std::vector<int>>& reactions) {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* label = new QHBoxLayout;
    label->setSpacing(8);
    label->addStretch(1);
    label->addWidget(makeIconLabel(icon, theme::white(150), 18, section), 0, Qt::AlignVCenter);
    label->addWidget(makeLabel(heading, 13, theme::white(150), section, QFont::Bold, 3.0), 0, Qt::AlignVCenter);
    label->addStretch(1);
    column->addLayout(label);
    auto* cards = new QWidget(section);
    auto* flow = new CenteredFlowLayout(cards, kCardGap);
    for (Variant variant : variants) {
        const auto found = reactions.find(variant);
        flow->addWidget(new ResultCard(variant, found != reactions.end() ? found->second : std::vector<int>{}, cards));
    }
    column->addWidget(cards);
    return section;
}

}  // namespace

int averageMs(const std::vector<int>& reactions) {
    if (reactions.empty()) return 0;
    const long long sum = std::accumulate(reactions.begin(), reactions.end(), 0LL);
    return roundHalfUp(static_cast<double>(sum) / static_cast<double>(reactions.size()));
}

int compensatedMs(int roundedAverage) { return roundHalfUp(roundedAverage - kBufferCompensationMs); }

ResultCard::ResultCard(Variant variant, const std::vector<int>& reactions, QWidget* parent)
    : QFrame(parent), m_variant(variant) {
    setObjectName(QStringLiteral("resultCard"));
    setStyleSheet(QStringLiteral("#resultCard { background: %1; border: 1px solid %2; border-radius: 18px; }")
                      .arg(theme::css(theme::kSurface), theme::css(theme::white(22))));
    setFixedWidth(kCardWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 20, 22, 20);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(makeIconLabel(stimulusIconName(variant), kAccent, 22, this), 0, Qt::AlignVCenter);
    header->addWidget(makeLabel(title(variant), 16, Qt::white, this, QFont::DemiBold), 1, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(16);

    QStringList values;
    for (int reaction : reactions) values << QString::number(reaction);
    m_reactions = makeLabel(values.join(QStringLiteral(", ")), 14, theme::white(160), this);
    m_reactions->setWordWrap(true);
    column->addWidget(m_reactions);
    column->addSpacing(10);

    const int average = averageMs(reactions);
    m_average = new QLabel(this);
    m_average->setTextFormat(Qt::RichText);
    m_average->setFont(theme::font(16, QFont::Medium));
    m_average->setText(QStringLiteral("<span style=\"color: %1;\">Average: </span>"
                                      "<span style=\"color: %2; font-weight: 700;\">%3 ms</span>")
                           .arg(theme::css(theme::white(200)), theme::css(kGo))
                           .arg(average));
    m_average->setAccessibleName(QStringLiteral("Average: %1 ms").arg(average));
    column->addWidget(m_average);

    if (isAudio(variant) && !reactions.empty()) {
        column->addSpacing(6);
        m_compensation = makeLabel(QStringLiteral("\u2212%1 ms buffer \u2192 %2 ms")
                                       .arg(QString::number(kBufferCompensationMs, 'f', 1))
                                       .arg(compensatedMs(average)),
                                   12, theme::white(90), this);
        column->addWidget(m_compensation);
    }
    column->addStretch(1);
}

ResultsView::ResultsView(ResultsViewProps props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    std::vector<Variant> visual;
    std::vector<Variant> audio;
    for (Variant variant : m_props.variants) (isAudio(variant) ? audio : visual).push_back(variant);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);

    column->addWidget(new GradientText(QStringLiteral("RESULTS"), theme::font(40, QFont::Black, 4.0), kGo, kAccent,
                                       content),
                      0, Qt::AlignHCenter);
    if (!audio.empty()) {
        column->addSpacing(8);
        m_bufferLine = makeLabel(kBufferLine, 12, theme::white(100), content);
        column->addWidget(m_bufferLine, 0, Qt::AlignHCenter);
    }
    if (!visual.empty()) {
        column->addSpacing(32);
        m_visualSection = makeSection(QStringLiteral("VISUAL"), QStringLiteral("visibility"), visual, m_props.reactions);
        column->addWidget(m_visualSection);
    }
    if (!audio.empty()) {
        column->addSpacing(32);
        m_audioSection = makeSection(QStringLiteral("AUDIO"), QStringLiteral("volume_up"), audio, m_props.reactions);
        column->addWidget(m_audioSection);
    }
    column->addSpacing(40);

    m_reset = makeFilledButton(QStringLiteral("RESET"), QStringLiteral("refresh"), content);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_props.onReset) m_props.onReset();
    });
    column->addWidget(m_reset, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    m_home = new QPushButton(QStringLiteral("Back to Home"), content);
    m_home->setIcon(materialIcon(QStringLiteral("arrow_back"), theme::kPrimaryLight));
    m_home->setIconSize(QSize(18, 18));
    m_home->setCursor(Qt::PointingHandCursor);
    m_home->setFocusPolicy(Qt::TabFocus);
    m_home->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                         " border-radius: 18px; padding: 8px 18px; font-size: 14px; font-weight: 500; }"
                                         "QPushButton:hover { background: %2; }"
                                         "QPushButton:pressed { background: %3; }")
                              .arg(theme::css(theme::kPrimaryLight), theme::css(theme::white(14)),
                                   theme::css(theme::white(28))));
    connect(m_home, &QPushButton::clicked, this, [this] {
        if (m_props.onHome) m_props.onHome();
    });
    column->addWidget(m_home, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);
}

void ResultsView::setProps(ResultsViewProps props) {
    m_props.onReset = std::move(props.onReset);
    m_props.onHome = std::move(props.onHome);
}

std::vector<ResultCard*> ResultsView::cards() const {
    const auto found = findChildren<ResultCard*>();
    return {found.begin(), found.end()};
}

}  // namespace quib::latency
