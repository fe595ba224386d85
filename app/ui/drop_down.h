#pragma once

#include <QComboBox>

namespace quib::ui {

// A drop-down choice list in the app's dark style, with a painted chevron.
class DropDown final : public QComboBox {
    Q_OBJECT

public:
    explicit DropDown(const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quib::ui
