/*
 * Lets the user choose duration, input mode and device before a run, and start it. The constructor
 * makes the fixed widgets once, and setProps then sets what is checked, enabled and visible. A
 * click changes nothing here directly: it calls a callback from the props, and the new choice
 * shows when setProps is called with it. Only the device chips are made again later, when the list
 * of devices changes.
 */
#include "app/pages/polling/setup_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/polling/polling_page_state.h"
#include "app/ui/buttons.h"
#include "app/ui/checkable.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::polling {

QString modeLabel(PollingMode mode) {
    switch (mode) {
        case PollingMode::automatic:
            return QStringLiteral("Auto");
        case PollingMode::raw:
            return QStringLiteral("Raw");
        case PollingMode::framework:
            return QStringLiteral("Framework");
    }
    // Reached only by a value that is none of the enumerators. Leaving out a default case lets
    // compilers warn when a new mode has no label.
    return {};
}

// Sections that are not always needed are built here too and merely hidden later, so setProps can
// rely on all of their widgets.
SetupView::SetupView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);

    auto centred = [content](const QString& text, const theme::TextStyle& style) {
        return ui::makeText(text, style, content, Qt::AlignCenter);
    };
    column->addWidget(centred(QStringLiteral("POLLING RATE"), theme::text::kPollingTitle));
    column->addSpacing(14);
    column->addWidget(centred(QStringLiteral("Move your mouse continuously throughout the test."), theme::text::kLead));
    column->addSpacing(6);
    column->addWidget(
        centred(QStringLiteral("Keep moving \u2014 stopping creates gaps in the data."), theme::text::kCaption));
    column->addSpacing(44);

    // Adds a heading and a row that begins with a stretch. The caller adds its chips and then a
    // closing stretch; without that one the chips would sit at the right edge instead of the
    // centre.
    auto chipRow = [column, &centred](const QString& heading) {
        column->addWidget(centred(heading, theme::text::kChipGroupLabel));
        column->addSpacing(12);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addStretch(1);
        column->addLayout(row);
        return row;
    };

    // Copies of the callbacks: each call re-renders this view, which replaces its props.
    QHBoxLayout* durations = chipRow(QStringLiteral("DURATION"));
    for (const int seconds : kDurationChoices) {
        auto* chip = new ui::ChoiceChip(QString::number(seconds) + u's', theme::kPollingChip, content);
        // seconds is captured by value, so each chip keeps its own choice after the loop has
        // ended.
        chip->setOnActivate([this, seconds] {
            if (auto onDurationSeconds = m_props.onDurationSeconds) onDurationSeconds(seconds);
        });
        durations->addWidget(chip);
        m_durationChips.emplace_back(seconds, chip);
    }
    durations->addStretch(1);
    column->addSpacing(30);

    QHBoxLayout* modes = chipRow(QStringLiteral("INPUT MODE"));
    for (const PollingMode mode : {PollingMode::automatic, PollingMode::raw, PollingMode::framework}) {
        auto* chip = new ui::ChoiceChip(modeLabel(mode), theme::kPollingChip, content);
        chip->setOnActivate([this, mode] {
            if (auto onMode = m_props.onMode) onMode(mode);
        });
        modes->addWidget(chip);
        m_modeChips.emplace_back(mode, chip);
    }
    modes->addStretch(1);

    column->addSpacing(16);
    // Starts empty, as does the detail line below; setProps fills and shows them when there is
    // something to say.
    m_reason = centred(QString(), theme::text::kWarningLine);
    m_reason->setWordWrap(true);
    column->addWidget(m_reason);
    column->addSpacing(4);
    m_detail = centred(QString(), theme::text::kDetail);
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    column->addSpacing(28);

    m_start = ui::makeFilledButton(QStringLiteral("START"), QStringLiteral("mouse"), theme::kPollingButton, content);
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (auto onStart = m_props.onStart) onStart();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);

    // Which device counts, once more than one has reported.
    m_deviceSection = new QWidget(content);
    auto* deviceColumn = new QVBoxLayout(m_deviceSection);
    deviceColumn->setContentsMargins(0, 36, 0, 0);
    deviceColumn->setSpacing(0);
    deviceColumn->addWidget(
        ui::makeText(QStringLiteral("DEVICE"), theme::text::kChipGroupLabel, m_deviceSection, Qt::AlignCenter));
    deviceColumn->addSpacing(12);
    m_deviceChipRow = new QWidget(m_deviceSection);
    // The layout attaches itself to the row, and showDevices reaches it there through layout().
    new ui::CenteredFlowLayout(10, m_deviceChipRow);
    deviceColumn->addWidget(m_deviceChipRow);
    deviceColumn->addSpacing(10);
    m_deviceNote = ui::makeText(QStringLiteral("Framework mode counts the moves of every device."),
                                theme::text::kDetail, m_deviceSection, Qt::AlignCenter);
    deviceColumn->addWidget(m_deviceNote);
    m_noDeviceChoice = ui::makeText(QString(), theme::text::kDetail, m_deviceSection, Qt::AlignCenter);
    m_noDeviceChoice->setWordWrap(true);
    deviceColumn->addWidget(m_noDeviceChoice);
    column->addWidget(m_deviceSection);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    // Runs last, when all chips and labels exist. The parameter is taken by value, so passing
    // m_props hands over a copy and the move back into m_props is harmless.
    setProps(m_props);
}

void SetupView::setProps(Props props) {
    // Stored first, because showDevices and the handlers read m_props rather than the parameter.
    m_props = std::move(props);
    for (const auto& [seconds, chip] : m_durationChips) chip->setShownChecked(seconds == m_props.durationSeconds);
    // A missing capability does not count as unavailable: the raw chip stays enabled until a
    // capability says it is not supported.
    const bool rawUnavailable = m_props.capability && !m_props.capability->supported;
    for (const auto& [mode, chip] : m_modeChips) {
        chip->setShownChecked(mode == m_props.mode);
        // Only the chip is disabled. The mode in the props is left as it is, so raw can be shown
        // checked and disabled at once.
        if (mode == PollingMode::raw) chip->setEnabled(!rawUnavailable);
    }

    showDevices();

    m_reason->setVisible(rawUnavailable);
    if (rawUnavailable)
        m_reason->setText(m_props.capability->reason.value_or(QStringLiteral("Raw input not available")));
    // Where raw input works, the detail says what it can and cannot see on this system.
    const bool hasDetail = m_props.capability && m_props.capability->detail;
    m_detail->setVisible(hasDetail);
    if (hasDetail) m_detail->setText(*m_props.capability->detail);
}

// Brings the device section in line with m_props in three steps: new chips if the list changed,
// then the checks, then what is visible.
void SetupView::showDevices() {
    // The chips are made again only when the devices change, never when one is chosen:
    // choosing runs inside the chip's own handler.
    if (m_props.devices != m_shownDevices) {
        m_shownDevices = m_props.devices;
        // The old chips are hidden at once but deleted later by the event loop, so a chip whose
        // handler led here is not destroyed while it is still running.
        for (const auto& [device, chip] : m_deviceChips) {
            chip->hide();
            chip->deleteLater();
        }
        // Cleared before the new chips are added, so that no lookup or check can reach a chip
        // waiting for deletion.
        m_deviceChips.clear();
        auto add = [this](std::optional<std::int64_t> device, const QString& name) {
            auto* chip = new ui::ChoiceChip(name, theme::kPollingChip, m_deviceChipRow);
            chip->setOnActivate([this, device] {
                if (auto onDevice = m_props.onDevice) onDevice(device);
            });
            m_deviceChipRow->layout()->addWidget(chip);
            m_deviceChips.emplace_back(device, chip);
        };
        // The chip for all devices comes first and carries no id; std::nullopt is the value it
        // passes to onDevice.
        add(std::nullopt, kAllDevices);
        for (const RawMouseDevice& device : m_shownDevices) add(device.id, device.name);
    }
    // Done on every call, as the choice can change while the list stays the same. If the chosen
    // device is not in the list, no chip is checked.
    for (const auto& [device, chip] : m_deviceChips) chip->setShownChecked(device == m_props.device);
    // A system that gives reports no device identity offers no choice, and the section says why.
    const bool noIdentity = m_props.capability && m_props.capability->deviceNote;
    if (noIdentity) m_noDeviceChoice->setText(*m_props.capability->deviceNote);
    m_noDeviceChoice->setVisible(noIdentity);
    m_deviceChipRow->setVisible(!noIdentity);
    // With a single device there is nothing to choose and the section stays hidden, although its
    // chips may exist. A note about missing identity shows it regardless of the number of devices.
    m_deviceSection->setVisible(noIdentity || m_shownDevices.size() > 1);
    m_deviceNote->setVisible(!noIdentity && m_props.mode == PollingMode::framework);
}

ui::ChoiceChip* SetupView::deviceChip(std::optional<std::int64_t> device) const {
    // isVisibleTo asks whether the row would be seen if this view were shown, so the answer is
    // right even before the view is on screen. It also covers a hidden section around the row,
    // whose chips still exist.
    if (!m_deviceChipRow->isVisibleTo(this)) return nullptr;
    for (const auto& [value, chip] : m_deviceChips)
        if (value == device) return chip;
    return nullptr;
}

// Returns nullptr for a duration that is not among kDurationChoices.
ui::ChoiceChip* SetupView::durationChip(int seconds) const {
    for (const auto& [value, chip] : m_durationChips)
        if (value == seconds) return chip;
    return nullptr;
}

ui::ChoiceChip* SetupView::modeChip(PollingMode mode) const {
    for (const auto& [value, chip] : m_modeChips)
        if (value == mode) return chip;
    return nullptr;
}

}  // namespace quib::polling
