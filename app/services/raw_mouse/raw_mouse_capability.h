#pragma once

#include <QString>
#include <optional>

namespace quib {

// The outcome of the one-time probe for raw mouse input.
struct RawMouseCapability {
    bool supported = false;
    // Why raw input cannot be used; absent when supported.
    std::optional<QString> reason;
    // Further information from the runner, when it gave any.
    std::optional<QString> detail;

    static RawMouseCapability available() { return {true, std::nullopt, std::nullopt}; }
    static RawMouseCapability unavailable(QString why, std::optional<QString> more = std::nullopt) {
        return {false, std::move(why), std::move(more)};
    }

    friend bool operator==(const RawMouseCapability&, const RawMouseCapability&) = default;
};

}  // namespace quib
