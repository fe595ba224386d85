// Any bytes as a reply: never a crash; always one of success, error or not
// implemented, and a success or error survives a round trip.
#include <cstdint>
#include <cstdlib>

#include "zembrix/standard_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zembrix;
    const ByteBuffer bytes(data, data + size);
    const MethodResponse response = codec::decodeEnvelope(bytes);
    if (response.kind == MethodResponse::Kind::noHandler) std::abort();
    if (response.kind == MethodResponse::Kind::notImplemented) {
        if (size != 0) std::abort();
        return 0;
    }
    if (response.kind == MethodResponse::Kind::error && response.error.code == "malformed_reply") return 0;
    const ByteBuffer encoded = codec::encodeResponse(response);
    const MethodResponse again = codec::decodeEnvelope(encoded);
    if (again.kind != response.kind || codec::encodeResponse(again) != encoded) std::abort();
    return 0;
}
