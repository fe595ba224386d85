// Any bytes as a method call: never a crash; a call that decodes survives a round trip.
#include <cstdint>
#include <cstdlib>

#include "zembrix/standard_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zembrix;
    const ByteBuffer bytes(data, data + size);
    const auto call = codec::decodeMethodCall(bytes);
    if (!call) return 0;
    const ByteBuffer encoded = codec::encodeMethodCall(*call);
    const auto again = codec::decodeMethodCall(encoded);
    if (!again || again->method != call->method || codec::encodeMethodCall(*again) != encoded) std::abort();
    return 0;
}
