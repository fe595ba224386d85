#include "app/pages/polling/setup_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/pages/polling/polling_page_state.h"
#include "app/pages/polling/polling_style.h"
#include "app/ui/scroll_area.h"
#include "app/ui/theme.h"

namespace quib::polling {
namespace {

QLabel* sectionLabel(const QString& text) { return makeLabel(text, 12, QFont::Bold, theme::white(130), 2.5); }

QPushButton* makeChip(const QString& text) {
    auto* chip = new QPushButton(text);
    chip->setCheckable(true);
    chip->setStyleSheet(chipStyle());
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::TabFocus);
    return chip;
}

}  // namespace

QString modeLabel(PollingMode mode) {
    switch (mode) {
        case PollingMode::automatic: return QStringLiteral("Auto");
        case PollingMode::raw: return QStringLiteral("Raw");
        case PollingMode::framework: return QStringLiteral("Framework");
    }
    return {};
}

SetupView::SetupView(SetupViewModel model, QWidget* parent) : QWidget(parent), m_model(std::move(model)) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(0);
    column->addStretch(1);

    column->addWidget(makeLabel(QStringLiteral("POLLING RATE"), 44, QFont::Black, Qt::white, 6.0));
    column->addSpacing(14);
    column->addWidget(makeLabel(QStringLiteral("Move your mouse continuously throughout the test."), 18,
                                QFont::Normal, theme::white(220)));
    column->addSpacing(6);
    column->addWidget(makeLabel(QStringLiteral("Keep moving \u2014 stopping creates gaps in the data."), 14,
                                QFont::Normal, theme::white(120)));
    column->addSpacing(44);

    auto chipRow = [column](QLabel* heading) {
        column->addWidget(heading);
        column->addSpacing(12);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addStretch(1);
        column->addLayout(row);
        return row;
    };

    QHBoxLayout* durations = chipRow(sectionLabel(QStringLiteral("DURATION")));
    for (const int seconds : kDurationChoices) {
        QPushButton* chip = makeChip(QString::number(seconds) + u's');
        // toggled, not clicked: assistive technology toggles a chip without clicking it.
        connect(chip, &QPushButton::toggled, this, [this, seconds] {
            if (m_applying) return;
            // A copy: the call re-renders this view, which replaces the model.
            if (auto callback = m_model.onDurationSeconds) callback(seconds);
            apply();
        });
        durations->addWidget(chip);
        m_durationChips.emplace_back(seconds, chip);
    }
    durations->addStretch(1);
    column->addSpacing(30);

    QHBoxLayout* modes = chipRow(sectionLabel(QStringLiteral("INPUT MODE")));
    for (const PollingMode mode : {PollingMode::automatic, PollingMode::raw, PollingMode::framework}) {
        QPushButton* chip = makeChip(modeLabel(mode));
        connect(chip, &QPushButton::toggled, this, [this, mode] {
            if (m_applying) return;
            if (auto callback = m_model.onMode) callback(mode);
            apply();
        });
        modes->addWidget(chip);
        m_modeChips.emplace_back(mode, chip);
    }
    modes->addStretch(1);

    column->addSpacing(16);
    m_reason = makeLabel(QString(), 14, QFont::Medium, kWarning);
    m_reason->setWordWrap(true);
    column->addWidget(m_reason);
    column->addSpacing(4);
    m_detail = makeLabel(QString(), 12, QFont::Normal, theme::white(110));
    m_detail->setWordWrap(true);
    column->addWidget(m_detail);
    column->addSpacing(28);

    m_start = makeAccentButton(QStringLiteral("START"), QStringLiteral("mouse"));
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (auto callback = m_model.onStart) callback();
    });
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    column->addStretch(1);

    fillWithVerticalScrollArea(*this, content);

    apply();
}

void SetupView::update(SetupViewModel model) {
    m_model = std::move(model);
    apply();
}

void SetupView::apply() {
    // Checking the chips here is drawing the model, not a choice of the user.
    m_applying = true;
    for (const auto& [seconds, chip] : m_durationChips) chip->setChecked(seconds == m_model.durationSeconds);
    const bool rawUnavailable = m_model.capability && !m_model.capability->supported;
    for (const auto& [mode, chip] : m_modeChips) {
        chip->setChecked(mode == m_model.mode);
        if (mode == PollingMode::raw) chip->setEnabled(!rawUnavailable);
    }

    m_reason->setVisible(rawUnavailable);
    m_detail->setVisible(rawUnavailable && m_model.capability->detail.has_value());
    if (rawUnavailable) {
        m_reason->setText(m_model.capability->reason.value_or(QStringLiteral("Raw input not available")));
        m_detail->setText(m_model.capability->detail.value_or(QString()));
    }
    m_applying = false;
}

QPushButton* SetupView::durationChip(int seconds) const {
    for (const auto& [value, chip] : m_durationChips)
        if (value == seconds) return chip;
    return nullptr;
}

QPushButton* SetupView::modeChip(PollingMode mode) const {
    for (const auto& [value, chip] : m_modeChips)
        if (value == mode) return chip;
    return nullptr;
}

}  // namespace quib::polling
