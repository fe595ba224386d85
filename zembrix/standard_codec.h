#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "zembrix/encodable_value.h"

// Free of Qt: the Windows raw mouse capture host builds it without Qt.
namespace zembrix {

using ByteBuffer = std::vector<std::uint8_t>;

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

struct MethodError {
    std::string code;
    std::string message;
    EncodableValue details;
};

// The outcome of a method call as the caller sees it.
struct MethodResponse {
    enum class Kind { success, error, notImplemented, noHandler };

    Kind kind = Kind::success;
    EncodableValue value;  // success
    MethodError error;     // error; for noHandler and undecodable replies a readable code and message

    static MethodResponse success(EncodableValue value = {});
    static MethodResponse failure(std::string code, std::string message, EncodableValue details = {});
    static MethodResponse notImplemented();
    static MethodResponse noHandler(const std::string& channel);
    bool isSuccess() const { return kind == Kind::success; }
};

// The standard binary codec: values, method calls and reply envelopes. Malformed
// bytes never crash: decoding reports them as an error instead, and allocates no
// more than the input can fill. Encoding throws std::length_error for a text,
// list or map too large for the codec's 32-bit sizes.
namespace codec {
// The most values (every element and nested value counted) one message may carry.
inline constexpr std::size_t kMaxValuesPerMessage = std::size_t{1} << 20;

ByteBuffer encodeValue(const EncodableValue& value);
std::optional<EncodableValue> decodeValue(const ByteBuffer& bytes, std::string* error = nullptr);
ByteBuffer encodeMethodCall(const MethodCall& call);
std::optional<MethodCall> decodeMethodCall(const ByteBuffer& bytes, std::string* error = nullptr);
ByteBuffer encodeSuccessEnvelope(const EncodableValue& value);
ByteBuffer encodeErrorEnvelope(const MethodError& error);
// An empty buffer decodes as notImplemented; malformed bytes as an error response.
MethodResponse decodeEnvelope(const ByteBuffer& bytes);
// The reply bytes of a response: a success or error envelope, or the empty reply
// for notImplemented.
ByteBuffer encodeResponse(const MethodResponse& response);
}  // namespace codec

}  // namespace zembrix
