#pragma once

#include <QString>
#include <optional>

namespace quib {

// The outcome of the one-time probe for raw mouse input.
struct RawMouseCapability {
    bool supported = false;
    // Why raw input cannot be used; absent when supported.
    std::optional<QString> reason;
    // Further information from the runner, when it gave any: why raw input cannot
    // be used, or, when it can, what it can and cannot see on this system.
    std::optional<QString> detail;
    // Why no device can be chosen, where the system gives reports no device identity.
    std::optional<QString> deviceNote;

    static RawMouseCapability available() { return {true, std::nullopt, std::nullopt, std::nullopt}; }
    static RawMouseCapability unavailable(QString why, std::optional<QString> more = std::nullopt) {
        return {false, std::move(why), std::move(more), std::nullopt};
    }

    friend bool operator==(const RawMouseCapability&, const RawMouseCapability&) = default;
};

}  // namespace quib
