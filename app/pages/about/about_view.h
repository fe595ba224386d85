#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/pages/about/about_page_state.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quib::ui {
class BusyButton;
class Card;
}  // namespace quib::ui

namespace quib::about {

struct AboutViewProps {
    // The maker's links as shown and as opened.
    QString feedbackText;
    QString feedbackUrl;
    QString productsText;
    QString productsUrl;

    bool checking = false;
    std::optional<QString> statusMessage;
    bool statusIsError = false;
    std::optional<QString> updateUrl;
    // Shown under the status line when a newer version's link is not offered.
    std::optional<QString> linkNote;
    // The version history as the screen lists it; no card when it has no entry.
    HistoryToShow history;

    std::function<void()> onCheck;
    std::function<void(const QString&)> onOpenUrl;
};

// The about screen's scrolling column: the maker card, the updates card with the check's
// status line and link, and the version history card when there is a history.
class AboutView final : public QWidget {
    Q_OBJECT

public:
    using Props = AboutViewProps;

    explicit AboutView(Props props, QWidget* parent = nullptr);
    void setProps(Props props);

    ui::BusyButton* checkButton() const { return m_checkButton; }
    QPushButton* feedbackLink() const { return m_feedbackLink; }
    QPushButton* productsLink() const { return m_productsLink; }
    QLabel* statusLine() const { return m_status; }
    QPushButton* updateLink() const { return m_updateLink; }
    QLabel* linkNote() const { return m_linkNote; }
    // Null while there is no history.
    ui::Card* historyCard() const { return m_historyCard; }

private:
    ui::Card* buildZarvoCard(QWidget* parent);
    ui::Card* buildUpdatesCard(QWidget* parent);
    ui::Card* buildChangelogCard(QWidget* parent);
    void openUrl(const QString& link);

    Props m_props;
    QVBoxLayout* m_column = nullptr;
    QPushButton* m_feedbackLink = nullptr;
    QPushButton* m_productsLink = nullptr;
    ui::BusyButton* m_checkButton = nullptr;
    QWidget* m_statusRow = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_updateLink = nullptr;
    QLabel* m_linkNote = nullptr;
    ui::Card* m_historyCard = nullptr;
    HistoryToShow m_shownHistory;
};

}  // namespace quib::about
