/*
 * Builds the whole settings page once, in the constructor, and from then on only refreshes it
 * through setProps. The two drop-downs hold the numeric choices as item data, in the same order as
 * the choice arrays, so a position in one is a position in the other. A user's pick leaves through
 * the callbacks in the props; what the page shows comes back as new props. The read problem and
 * the status box each sit in a row of their own that is shown or hidden as a whole.
 */
#include "app/pages/settings/settings_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "app/services/audio_settings.h"
#include "app/ui/cards.h"
#include "app/ui/drop_down.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::settings {
namespace {

constexpr int kMaxContentWidth = 480;
constexpr int kMargin = 24;

// Gives the position of the value among the choices. A value that is not there gives the number of
// choices, one past the last position, and not -1; QComboBox then shows no selection.
template <class Choices>
int indexOf(const Choices& choices, int value) {
    return static_cast<int>(std::find(choices.begin(), choices.end(), value) - choices.begin());
}

}  // namespace

SettingsView::SettingsView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 on either side gives the column nearly all the width until it
    // reaches its maximum. In a row 1000 pixels wide it stops at 480, and the two stretches share
    // the other 520, which centres it.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    content->addWidget(ui::makeText(QStringLiteral("Settings"), theme::text::kScreenTitle, column));
    content->addSpacing(20);

    auto* card = new ui::Card(theme::kSettingsCard, column);
    content->addWidget(card);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 22, 24, 24);
    cardColumn->setSpacing(0);

    auto* headingRow = new QHBoxLayout;
    headingRow->setSpacing(10);
    headingRow->addWidget(ui::makeIconLabel(QStringLiteral("volume_up"), theme::kPrimaryLight, 22, card));
    headingRow->addWidget(ui::makeText(QStringLiteral("Audio"), theme::text::kCardHeading, card));
    headingRow->addStretch(1);
    cardColumn->addLayout(headingRow);
    cardColumn->addSpacing(8);

    QLabel* note = ui::makeText(
        QStringLiteral("Changes take effect immediately. The audio engine will reinitialize with the new settings."),
        theme::text::kBodyBright, card);
    note->setWordWrap(true);
    cardColumn->addWidget(note);
    cardColumn->addSpacing(24);

    // Adds a titled list to the card and returns it for filling. It captures the constructor's
    // locals by reference, so it must not be kept beyond the constructor.
    auto addChoice = [&](const QString& title) {
        QLabel* label = ui::makeText(title, theme::text::kFieldLabel, card);
        cardColumn->addWidget(label);
        cardColumn->addSpacing(8);
        auto* list = new ui::DropDown(title, card);
        label->setBuddy(list);
        cardColumn->addWidget(list);
        return list;
    };
    m_sampleRate = addChoice(QStringLiteral("Sample Rate"));
    for (int rate : kSampleRateChoices) m_sampleRate->addItem(QStringLiteral("%1 Hz").arg(rate), rate);
    cardColumn->addSpacing(20);
    m_bufferSize = addChoice(QStringLiteral("Buffer Size"));
    // The items start without text because their labels depend on the sample rate; setProps fills
    // them in by position. The frame count is stored as item data, so a pick is read without
    // parsing a label.
    for (int size : kBufferFrameChoices) m_bufferSize->addItem(QString(), size);

    // Copies of the callbacks: each call re-renders this view, which replaces its props.
    auto chosen = [](ui::DropDown* list, int index) {
        return index >= 0 ? std::optional(list->itemData(index).toInt()) : std::nullopt;
    };
    // QComboBox emits activated only when the user picks an item, not on setCurrentIndex. With
    // currentIndexChanged, setProps would report its own updates back through the callbacks.
    connect(m_sampleRate, &QComboBox::activated, this, [this, chosen](int index) {
        if (auto onSampleRate = m_props.onSampleRate) onSampleRate(chosen(m_sampleRate, index));
    });
    connect(m_bufferSize, &QComboBox::activated, this, [this, chosen](int index) {
        if (auto onBufferSize = m_props.onBufferSize) onBufferSize(chosen(m_bufferSize, index));
    });

    // Error texts come from the store and may hold anything: shown as plain text.
    m_readProblemRow = new QWidget(card);
    auto* readProblemLayout = new QVBoxLayout(m_readProblemRow);
    // The gap above the text belongs to the row, so it disappears together with the row when that
    // is hidden.
    readProblemLayout->setContentsMargins(0, 16, 0, 0);
    m_readProblem = ui::makeText(QString(), theme::text::kStatusLineError, m_readProblemRow);
    m_readProblem->setTextFormat(Qt::PlainText);
    m_readProblem->setWordWrap(true);
    m_readProblem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readProblemLayout->addWidget(m_readProblem);
    m_readProblemRow->hide();
    cardColumn->addWidget(m_readProblemRow);

    // The gap above the status box goes with it, so the card keeps even padding without it.
    m_statusRow = new QWidget(card);
    auto* statusLayout = new QVBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 20, 0, 0);
    m_status = ui::makeText(QString(), theme::text::kStatusText, m_statusRow);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLayout->addWidget(m_status);
    m_statusRow->hide();
    cardColumn->addWidget(m_statusRow);

    fillWithVerticalScrollArea(*this, page);

    // Fills the lists and rows from the first props in the same way as later updates, so it has to
    // come after all the widgets exist. The parameter is taken by value, so m_props is copied
    // before it is assigned to.
    setProps(m_props);
}

void SettingsView::setProps(Props props) {
    m_props = std::move(props);
    m_sampleRate->setCurrentIndex(indexOf(kSampleRateChoices, m_props.sampleRate));
    // Bounded by both the labels and the items: surplus labels are ignored, and items without a
    // new label keep their earlier text.
    for (int i = 0; i < static_cast<int>(m_props.bufferLabels.size()) && i < m_bufferSize->count(); ++i) {
        m_bufferSize->setItemText(i, m_props.bufferLabels[static_cast<std::size_t>(i)]);
    }
    m_bufferSize->setCurrentIndex(indexOf(kBufferFrameChoices, m_props.bufferSize));

    m_readProblemRow->setVisible(m_props.readProblem.has_value());
    m_readProblem->setText(m_props.readProblem.value_or(QString()));

    m_statusRow->setVisible(m_props.statusMessage.has_value());
    // Without a message the label keeps its last text and style, unseen because its row is hidden.
    if (m_props.statusMessage) {
        m_status->setText(*m_props.statusMessage);
        ui::setBadgeStyle(m_status, theme::statusBox(m_props.statusIsError ? theme::kError : theme::kSuccessLight));
    }
}

}  // namespace quib::settings
