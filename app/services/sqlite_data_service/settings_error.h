#pragma once

#include <QString>
#include <stdexcept>

namespace quib {

// A settings store failure whose text is fit to show to the user as it is.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

}  // namespace quib
