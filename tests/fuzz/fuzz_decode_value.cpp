// Any bytes: decoding never crashes and allocates in proportion to the input; a
// value that decodes encodes to bytes that decode to the same encoding again.
#include <cstdint>
#include <cstdlib>

#include "zembrix/standard_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zembrix;
    const ByteBuffer bytes(data, data + size);
    const auto value = codec::decodeValue(bytes);
    if (!value) return 0;
    const ByteBuffer encoded = codec::encodeValue(*value);
    const auto again = codec::decodeValue(encoded);
    if (!again || codec::encodeValue(*again) != encoded) std::abort();
    return 0;
}
