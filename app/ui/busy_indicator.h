#pragma once

#include <QTimer>
#include <QWidget>

namespace quib::ui {

// A spinning arc shown while something loads. It animates only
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

// A view showing only a centred busy indicator, for a screen that is loading.
class BusyView final : public QWidget {
    Q_OBJECT

public:
    struct Props {};

    explicit BusyView(Props = {}, QWidget* parent = nullptr);
    void setProps(Props) {}
};

}  // namespace quib::ui
