#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace zembrix {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
// Maps carry text keys only.
using EncodableMap = std::map<std::string, EncodableValue>;

// A value the standard codec can carry between the runner and the app:
// null, boolean, 32- and 64-bit integers, double, UTF-8 text, list, map with text keys.
class EncodableValue : public std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string,
                                           EncodableList, EncodableMap> {
public:
    using variant::variant;
    using variant::operator=;

    bool isNull() const { return std::holds_alternative<std::monostate>(*this); }
    template <typename T>
    bool is() const {
        return std::holds_alternative<T>(*this);
    }
    template <typename T>
    const T* getIf() const {
        return std::get_if<T>(this);
    }
};

}  // namespace zembrix
