#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace quib::ui {

// A spinning arc shown while something loads. It animates only
// while it is visible.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDefaultSize = 44;

    explicit BusyIndicator(QWidget* parent = nullptr, int size = kDefaultSize, QColor color = QColor());

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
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
