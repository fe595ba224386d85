#include "app/pages/home/home_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/home/card_deck.h"
#include "app/pages/home/game_card.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"
#include "zembrix/navigator.h"

namespace quib {
namespace home {
namespace {

// "QUIB" in the heaviest weight, filled with the brand gradient from left to right.
// A label, so that assistive technology reads it as text.
class GradientTitle final : public QLabel {
public:
    explicit GradientTitle(QString text, QWidget* parent = nullptr) : QLabel(text, parent), m_text(std::move(text)) {
        m_font = theme::font(72, QFont::Black, 8.0);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        const QFontMetrics metrics(m_font);
        setFixedSize(metrics.horizontalAdvance(m_text) + 8, metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const QFontMetrics metrics(m_font);
        path.addText(4, metrics.ascent(), m_font, m_text);
        const QRectF bounds = path.boundingRect();
        QLinearGradient gradient(bounds.topLeft(), bounds.topRight());
        gradient.setColorAt(0.0, theme::kSeed);
        gradient.setColorAt(1.0, theme::kAccentPink);
        painter.fillPath(path, gradient);
    }

private:
    QString m_text;
    QFont m_font;
};

}  // namespace
}  // namespace home

HomePage::HomePage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    setTakesFocus(false);
    auto open = [&navigator](const char* route) {
        return [&navigator, route] { navigator.push(QString::fromLatin1(route)); };
    };

    auto* latency = new home::GameCard({QStringLiteral("LATENCY TEST"),
                                        QStringLiteral("Measure input lag with Millisecond precision."),
                                        QStringLiteral("timer"), QColor::fromRgba(0xFF6C63FF), open("/latency")});
    auto* memory = new home::GameCard({QStringLiteral("MEMORY TEST"),
                                       QStringLiteral("Simple repeat highlighted 3x3 grid patterns."),
                                       QStringLiteral("grid_view"), QColor::fromRgba(0xFFFFB300), open("/memory")});
    auto* precision = new home::GameCard({QStringLiteral("PRECISION TEST"),
                                          QStringLiteral("Test mouse accuracy and reaction speed."),
                                          QStringLiteral("gps_fixed"), QColor::fromRgba(0xFF00E676),
                                          open("/precision")});
    auto* polling = new home::GameCard({QStringLiteral("POLLING RATE"),
                                        QStringLiteral("Measure your mouse polling rate in Hz."),
                                        QStringLiteral("mouse"), QColor::fromRgba(0xFF00E5FF), open("/polling")});

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 24, 16, 24);
    column->setSpacing(0);

    auto* topBar = new QHBoxLayout;
    topBar->addStretch(1);
    m_settings = new QPushButton(QStringLiteral("Settings"), content);
    m_about = new QPushButton(QStringLiteral("About"), content);
    for (QPushButton* button : {m_settings, m_about}) {
        button->setStyleSheet(theme::outlinedButtonStyle());
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        topBar->addWidget(button);
    }
    topBar->setSpacing(8);
    connect(m_settings, &QPushButton::clicked, this, open("/settings"));
    connect(m_about, &QPushButton::clicked, this, open("/about"));
    column->addLayout(topBar);
    column->addSpacing(16);

    column->addWidget(new home::GradientTitle(QStringLiteral("QUIB"), content), 0, Qt::AlignHCenter);
    auto* subtitle = new QLabel(QStringLiteral("Quibrant"), content);
    subtitle->setFont(theme::font(20, QFont::Normal, 2.0));
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(theme::css(theme::white(150))));
    column->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addSpacing(48);

    m_deck = new home::CardDeck({latency, memory, precision, polling}, {latency, precision, memory, polling}, content);
    column->addWidget(m_deck);
    column->addStretch(1);

    auto* scroll = makeVerticalScrollArea(content);

    m_footer = addBodyWithFooter(*this, scroll, *services.frameTimings, testScreenShortcuts(),
                                 services.platform.isSmallPhone());
}

const std::vector<home::GameCard*>& HomePage::cards() const { return m_deck->rowOrder(); }

std::vector<home::GameCard*> HomePage::cardsInDisplayOrder() const {
    return m_deck->isRow() ? m_deck->rowOrder() : m_deck->columnOrder();
}

bool HomePage::cardsInOneRow() const { return m_deck->isRow(); }

zembrix::KeyResult HomePage::onKey(const QKeyEvent&) { return zembrix::KeyResult::ignored; }

}  // namespace quib
