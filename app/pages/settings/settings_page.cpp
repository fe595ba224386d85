#include "app/pages/settings/settings_page.h"

#include <QFrame>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/pages/settings/busy_indicator.h"
#include "app/pages/settings/drop_down.h"
#include "app/ui/material_icon.h"
#include "app/ui/screen_scaffold.h"
#include "app/ui/theme.h"
#include "zembrix/view_switcher.h"

namespace quib {
namespace {

constexpr int kMaxContentWidth = 480;
constexpr int kMargin = 24;
const QColor kSuccessAccent = QColor::fromRgba(0xFF69F0AE);
const QColor kErrorAccent = QColor::fromRgba(0xFFFF5252);

QColor withAlpha(QColor color, int alpha) {
    color.setAlpha(alpha);
    return color;
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
    return label;
}

}  // namespace

SettingsPage::SettingsPage(zembrix::Navigator& navigator, const AppServices& services, QWidget* parent)
    : Screen(navigator, parent) {
    m_state = std::make_unique<SettingsPageState>(*services.settings, *services.audio, this, [this] { render(); });
    m_views = new zembrix::ViewSwitcher(std::chrono::milliseconds(200));
    addBodyWithFooter(*this, m_views, *services.frameTimings, backOnlyShortcuts(), services.platform.isSmallPhone());
    render();
    m_state->loadSettings();
}

SettingsPage::~SettingsPage() = default;

QWidget* SettingsPage::buildReadyView() {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);

    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(makeLabel(QStringLiteral("Settings"), theme::font(32, QFont::Bold, 0.5), Qt::white, column));
    content->addSpacing(20);

    auto* card = new QFrame(column);
    card->setObjectName(QStringLiteral("settingsCard"));
    card->setStyleSheet(QStringLiteral("#settingsCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(theme::css(theme::kSurface), theme::css(theme::white(22))));
    content->addWidget(card);

    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 22, 24, 24);
    cardColumn->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    auto* icon = new QLabel(card);
    icon->setPixmap(materialIcon(QStringLiteral("volume_up"), theme::kPrimaryLight).pixmap(22, 22));
    icon->setStyleSheet(QStringLiteral("background: transparent;"));
    icon->setAccessibleName(QString());
    headingRow->addWidget(icon);
    headingRow->addWidget(makeLabel(QStringLiteral("Audio"), theme::font(20, QFont::DemiBold), Qt::white, card));
    headingRow->addStretch(1);
    cardColumn->addLayout(headingRow);
    cardColumn->addSpacing(8);

    auto* note = makeLabel(
        QStringLiteral("Changes take effect immediately. The audio engine will reinitialize with the new settings."),
        theme::font(14), theme::white(160), card);
    note->setWordWrap(true);
    cardColumn->addWidget(note);
    cardColumn->addSpacing(24);

    auto addChoice = [&](const QString& title, settings::DropDown*& list) {
        auto* label = makeLabel(title, theme::font(13, QFont::Medium, 0.3), theme::white(190), card);
        cardColumn->addWidget(label);
        cardColumn->addSpacing(8);
        list = new settings::DropDown(title, card);
        label->setBuddy(list);
        cardColumn->addWidget(list);
    };
    addChoice(QStringLiteral("Sample Rate"), m_sampleRate);
    for (int rate : SettingsPageState::kSampleRates) {
        m_sampleRate->addItem(QStringLiteral("%1 Hz").arg(rate), rate);
    }
    cardColumn->addSpacing(20);
    addChoice(QStringLiteral("Buffer Size"), m_bufferSize);
    for (int size : SettingsPageState::kBufferSizes) m_bufferSize->addItem(m_state->bufferLabel(size), size);

    connect(m_sampleRate, &QComboBox::activated, this, [this](int index) {
        m_state->onSampleRateChanged(index >= 0 ? std::optional(m_sampleRate->itemData(index).toInt()) : std::nullopt);
    });
    connect(m_bufferSize, &QComboBox::activated, this, [this](int index) {
        m_state->onBufferSizeChanged(index >= 0 ? std::optional(m_bufferSize->itemData(index).toInt()) : std::nullopt);
    });

    // The gap above the status box goes with it, so the card keeps even padding without it.
    m_statusRow = new QWidget(card);
    auto* statusLayout = new QVBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 20, 0, 0);
    m_status = new QLabel(m_statusRow);
    m_status->setWordWrap(true);
    m_status->setFont(theme::font(14, QFont::Medium));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLayout->addWidget(m_status);
    m_statusRow->hide();
    cardColumn->addWidget(m_statusRow);

    scroll->setWidget(page);
    return scroll;
}

void SettingsPage::render() {
    if (m_state->loading()) {
        m_views->show(QStringLiteral("loading"), [] {
            auto* holder = new QWidget;
            auto* layout = new QVBoxLayout(holder);
            layout->addStretch(1);
            layout->addWidget(new settings::BusyIndicator(holder), 0, Qt::AlignHCenter);
            layout->addStretch(1);
            return holder;
        });
        return;
    }
    m_views->show(QStringLiteral("ready"), [this] { return buildReadyView(); });

    const auto& rates = SettingsPageState::kSampleRates;
    const auto& sizes = SettingsPageState::kBufferSizes;
    m_sampleRate->setCurrentIndex(
        static_cast<int>(std::find(rates.begin(), rates.end(), m_state->sampleRate()) - rates.begin()));
    for (int i = 0; i < static_cast<int>(sizes.size()); ++i) m_bufferSize->setItemText(i, m_state->bufferLabel(sizes[i]));
    m_bufferSize->setCurrentIndex(
        static_cast<int>(std::find(sizes.begin(), sizes.end(), m_state->bufferSize()) - sizes.begin()));

    const auto& message = m_state->statusMessage();
    m_statusRow->setVisible(message.has_value());
    if (message) {
        const QColor accent = m_state->statusIsError() ? kErrorAccent : kSuccessAccent;
        m_status->setText(*message);
        m_status->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border: 1px solid %2; border-radius: 10px; color: %3;"
                           " padding: 12px 14px; }")
                .arg(theme::css(withAlpha(accent, 25)), theme::css(withAlpha(accent, 80)),
                     theme::css(withAlpha(accent, 230))));
    }
}

}  // namespace quib
