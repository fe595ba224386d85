#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

namespace quib {

// A settings store failure whose text is fit to show to the user as it is.
class SettingsError : public std::runtime_error {
public:
    explicit SettingsError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// The text of the exception being handled, for a request's caller: a SettingsError's own
// text, another exception's through `describe`, and `unknown` for anything else. Call it
// only inside a catch block, so that every failure reaches its caller as a readable error.
template <typename Describe>
QString handledFailureText(Describe describe, const QString& unknown) {
    try {
        throw;
    } catch (const SettingsError& error) {
        return error.text();
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        return unknown;
    }
}

}  // namespace quib
