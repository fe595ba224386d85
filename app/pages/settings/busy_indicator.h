#pragma once

#include <QTimer>
#include <QWidget>

namespace quib::settings {

// A spinning arc shown while the stored settings are read. It animates only
// while it is visible.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_ticker;
    int m_angle = 0;
};

}  // namespace quib::settings
