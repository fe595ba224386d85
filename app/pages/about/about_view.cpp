/*
 * Draws the about screen as a centred, scrolling column of cards. The constructor builds the
 * introduction and updates cards once, and setProps then brings the changing values into their
 * widgets. The version history card comes and goes with the history, so setProps creates and
 * deletes it. Clicks go out through the callbacks in m_props, which are looked up at the moment of
 * the click.
 */
#include "app/pages/about/about_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/cards.h"
#include "app/ui/flow_layout.h"
#include "app/ui/scroll_area.h"
#include "app/ui/text.h"

namespace quib::about {
namespace {

constexpr int kMaxContentWidth = 480;
constexpr int kMargin = 24;
constexpr int kCardGap = 16;
constexpr int kCardPadding = 22;

QVBoxLayout* cardColumn(ui::Card* card) {
    auto* column = new QVBoxLayout(card);
    // The top inset is 20, 2 less than the 22 on the other sides.
    column->setContentsMargins(kCardPadding, kCardPadding - 2, kCardPadding, kCardPadding);
    column->setSpacing(0);
    return column;
}

QLabel* paragraph(const QString& text, const theme::TextStyle& style, QWidget* parent) {
    QLabel* label = ui::makeText(text, style, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutView::AboutView(Props props, QWidget* parent) : QWidget(parent), m_props(std::move(props)) {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The stretch of 100 against 1 on each side gives the column nearly all the width until it
    // reaches its maximum; the rest is then shared by the sides. Of 552 pixels the column takes
    // 480 and each side 36.
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    // Takes up the spare height, so the cards stay at the top of a tall window.
    outer->addStretch(1);

    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kCardGap);
    // The builders read the link texts from m_props, which the initializer list has already
    // filled.
    m_column->addWidget(buildZarvoCard(column));
    m_column->addWidget(buildUpdatesCard(column));

    fillWithVerticalScrollArea(*this, page);
    // Must follow the builders, because setProps uses the widgets they create. The argument is a
    // copy, so moving it back into m_props is harmless.
    setProps(m_props);
}

ui::Card* AboutView::buildZarvoCard(QWidget* parent) {
    auto* card = new ui::Card(theme::kBoxCard, parent);
    QVBoxLayout* column = cardColumn(card);
    column->addWidget(ui::makeText(QStringLiteral("About QUIB"), theme::text::kCardHeading, card));
    column->addSpacing(8);
    column->addWidget(paragraph(
        QStringLiteral("QUIB is a free, cross-platform utility for input testing and performance measurement. It is "
                       "designed to operate consistently across platforms, providing predictable behavior and "
                       "measurable output. The emphasis is on clarity, portability, and minimal overhead."),
        theme::text::kBody, card));
    column->addSpacing(20);
    column->addWidget(ui::makeText(QStringLiteral("About Zarvo"), theme::text::kCardHeading, card));
    column->addSpacing(8);
    column->addWidget(paragraph(
        QStringLiteral("Zarvo creates focused software products engineered for real-world workflows. We favor "
                       "maintainable architecture, cross-platform support, and practical functionality over "
                       "unnecessary abstraction. None of our applications include advertising, and tracking. Some "
                       "apps may contain anonymous analytics so that we can see if the app is used at all."),
        theme::text::kBody, card));
    column->addSpacing(14);

    // A sentence followed by its link on the same line where it fits, else on the next.
    auto addSentenceWithLink = [&](const QString& sentence, const QString& linkText) {
        auto* line = new QWidget(card);
        auto* flow = new ui::CenteredFlowLayout(4, line, Qt::AlignLeft);
        QLabel* lead = ui::makeText(sentence, theme::text::kBody, line);
        lead->setMinimumHeight(28);
        flow->addWidget(lead);
        QPushButton* link = ui::makeLinkButton(linkText, line);
        flow->addWidget(link);
        column->addWidget(line);
        return link;
    };
    // The link texts are read only here, so later props do not change them; the addresses are read
    // at each click and do follow the latest props.
    m_feedbackLink =
        addSentenceWithLink(QStringLiteral("We welcome suggestions and feedback at"), m_props.feedbackText);
    column->addSpacing(2);
    m_productsLink = addSentenceWithLink(QStringLiteral("or check out our other products at"), m_props.productsText);
    connect(m_feedbackLink, &QPushButton::clicked, this, [this] { openUrl(m_props.feedbackUrl); });
    connect(m_productsLink, &QPushButton::clicked, this, [this] { openUrl(m_props.productsUrl); });
    return card;
}

ui::Card* AboutView::buildUpdatesCard(QWidget* parent) {
    auto* card = new ui::Card(theme::kBoxCard, parent);
    QVBoxLayout* column = cardColumn(card);
    column->addWidget(ui::makeText(QStringLiteral("Updates"), theme::text::kCardHeading, card));
    column->addSpacing(8);
    column->addWidget(
        paragraph(QStringLiteral("Check if a newer version of QUIB is available."), theme::text::kBody, card));
    column->addSpacing(16);
    m_checkButton = new ui::BusyButton(QStringLiteral("Check for updates"), theme::kCardActionButton, card);
    connect(m_checkButton, &QPushButton::clicked, this, [this] {
        // The callback is copied before the call because it can lead back to setProps, which
        // replaces m_props and would destroy the function while it runs.
        if (auto onCheck = m_props.onCheck) onCheck();
    });
    column->addWidget(m_checkButton, 0, Qt::AlignLeft);

    // The status line and the link under it; the gap above goes with them.
    m_statusRow = new QWidget(card);
    auto* statusColumn = new QVBoxLayout(m_statusRow);
    statusColumn->setContentsMargins(0, 14, 0, 0);
    statusColumn->setSpacing(4);
    m_status = paragraph(QString(), theme::text::kStatusLine, m_statusRow);
    // Lets the user select the message with the mouse and copy it.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusColumn->addWidget(m_status);
    m_updateLink = ui::makeLinkButton(QString(), m_statusRow);
    connect(m_updateLink, &QPushButton::clicked, this, [this] {
        // The address is optional and is looked up at the click, so it belongs to the latest
        // check.
        if (m_props.updateUrl) openUrl(*m_props.updateUrl);
    });
    statusColumn->addWidget(m_updateLink, 0, Qt::AlignLeft);
    m_linkNote = paragraph(QString(), theme::text::kStatusLine, m_statusRow);
    statusColumn->addWidget(m_linkNote);
    column->addWidget(m_statusRow);
    return card;
}

// Reads the history from m_props, so setProps must have stored the new props before it calls this.
ui::Card* AboutView::buildChangelogCard(QWidget* parent) {
    auto* card = new ui::Card(theme::kBoxCard, parent);
    QVBoxLayout* column = cardColumn(card);
    column->addWidget(ui::makeText(QStringLiteral("Version History"), theme::text::kCardHeading, card));
    for (const auto& [version, description] : m_props.history.entries) {
        column->addSpacing(14);
        column->addWidget(ui::makeText(version, theme::text::kVersionLabel, card));
        column->addSpacing(4);
        column->addWidget(paragraph(description, theme::text::kBody, card));
    }
    // One entry left out reads "1 older version not shown", three read "3 older versions not
    // shown", and with none the line is absent.
    if (const std::size_t left = m_props.history.olderNotShown; left > 0) {
        column->addSpacing(14);
        column->addWidget(paragraph(QStringLiteral("\u2026 and %1 older %2 not shown")
                                        .arg(left)
                                        .arg(left == 1 ? QStringLiteral("version") : QStringLiteral("versions")),
                                    theme::text::kStatusLine, card));
    }
    return card;
}

void AboutView::setProps(Props props) {
    m_props = std::move(props);
    m_checkButton->setBusy(m_props.checking);

    // Hiding the row also removes its top margin of 14, so the card has no empty gap before the
    // first check.
    m_statusRow->setVisible(m_props.statusMessage.has_value());
    if (m_props.statusMessage) {
        m_status->setText(*m_props.statusMessage);
        // The accessible name follows the text, so assistive tools announce the current message.
        m_status->setAccessibleName(*m_props.statusMessage);
        ui::setTextStyle(m_status, m_props.statusIsError ? theme::text::kStatusLineError : theme::text::kStatusLine);
    }
    // The link is inside the status row and is offered only together with a message.
    const bool showLink = m_props.statusMessage && m_props.updateUrl;
    m_updateLink->setVisible(showLink);
    if (showLink) ui::setLiteralText(m_updateLink, *m_props.updateUrl);
    m_linkNote->setVisible(m_props.statusMessage && m_props.linkNote);
    if (m_props.linkNote) m_linkNote->setText(*m_props.linkNote);

    const bool hasHistory = !m_props.history.entries.empty();
    // The card is rebuilt when the history differs from the one shown, or when the card's presence
    // does not match it: no card although there are entries, or a card although there are none.
    // Otherwise it is kept, so a change of the status line alone does not rebuild up to 50
    // entries. On the first call with an empty history neither condition holds and nothing is
    // built.
    if (m_props.history != m_shownHistory || (m_historyCard == nullptr) == hasHistory) {
        // Deleting a widget also takes it out of its layout, and deleting null does nothing, so no
        // case needs separate handling.
        delete m_historyCard;
        m_historyCard = nullptr;
        if (hasHistory) {
            // The parent is the column widget that m_column lays out, the same one the first two
            // cards have.
            m_historyCard = buildChangelogCard(m_column->parentWidget());
            m_column->addWidget(m_historyCard);
        }
        m_shownHistory = m_props.history;
    }
}

void AboutView::openUrl(const QString& link) {
    // Copied for the same reason as onCheck: a link that cannot be opened changes the status, and
    // the redraw can replace m_props during the call.
    if (auto onOpenUrl = m_props.onOpenUrl) onOpenUrl(link);
}

}  // namespace quib::about
