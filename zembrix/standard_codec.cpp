#include "zembrix/standard_codec.h"

#include <algorithm>
#include <bit>
#include <stdexcept>
#include <utility>

namespace zembrix {

MethodResponse MethodResponse::success(EncodableValue value) {
    MethodResponse response;
    response.kind = Kind::success;
    response.value = std::move(value);
    return response;
}

MethodResponse MethodResponse::failure(std::string code, std::string message, EncodableValue details) {
    MethodResponse response;
    response.kind = Kind::error;
    response.error = MethodError{std::move(code), std::move(message), std::move(details)};
    return response;
}

MethodResponse MethodResponse::notImplemented() {
    MethodResponse response;
    response.kind = Kind::notImplemented;
    response.error = MethodError{"not_implemented", "Method not implemented", {}};
    return response;
}

MethodResponse MethodResponse::noHandler(const std::string& channel) {
    MethodResponse response;
    response.kind = Kind::noHandler;
    response.error = MethodError{"no_handler", "No handler on channel " + channel, {}};
    return response;
}

// Values are a tag byte followed by the payload, little-endian:
//   0 null | 1 false | 2 true | 3 int32 (4 bytes) | 4 int64 (8 bytes) | 5 double (8 bytes, IEEE 754)
//   6 text: size, UTF-8 bytes | 7 list: count, values | 8 map: count, (size, UTF-8 key bytes, value)...
// Sizes and counts are unsigned LEB128, at most 32 bits.
// A method call is a text value (the name) followed by the arguments value.
// A reply envelope is 0 followed by the value (success), or 1 followed by the
// code and message as text values and the details value (error); an empty reply
// means "not implemented".
namespace codec {
namespace {

enum Tag : std::uint8_t {
    tagNull = 0,
    tagFalse = 1,
    tagTrue = 2,
    tagInt32 = 3,
    tagInt64 = 4,
    tagDouble = 5,
    tagText = 6,
    tagList = 7,
    tagMap = 8,
};

enum EnvelopeTag : std::uint8_t { envelopeSuccess = 0, envelopeError = 1 };

// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxDepth = 64;
// Sizes and counts are written in at most 32 bits.
constexpr std::uint64_t kMaxEncodableSize = 0xFFFFFFFFu;

class Writer {
public:
    explicit Writer(ByteBuffer& out) : m_out(out) {}

    void byte(std::uint8_t b) { m_out.push_back(b); }

    // A size that does not fit in 32 bits would be cut silently: refused instead.
    void size(std::size_t value) {
        if (static_cast<std::uint64_t>(value) > kMaxEncodableSize) {
            throw std::length_error("standard codec: a size of " + std::to_string(value) +
                                    " is more than the codec can encode");
        }
        auto v = static_cast<std::uint32_t>(value);
        while (v >= 0x80) {
            byte(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<std::uint8_t>(v));
    }

    template <typename T>
    void fixed(T value) {
        auto bits = static_cast<std::uint64_t>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i) byte(static_cast<std::uint8_t>(bits >> (8 * i)));
    }

    void rawText(const std::string& text) {
        size(text.size());
        m_out.insert(m_out.end(), text.begin(), text.end());
    }

    void value(const EncodableValue& v) {
        std::visit([this](const auto& x) { write(x); }, static_cast<const EncodableValue::variant&>(v));
    }

private:
    void write(std::monostate) { byte(tagNull); }
    void write(bool b) { byte(b ? tagTrue : tagFalse); }
    void write(std::int32_t i) {
        byte(tagInt32);
        fixed(static_cast<std::uint32_t>(i));
    }
    void write(std::int64_t i) {
        byte(tagInt64);
        fixed(static_cast<std::uint64_t>(i));
    }
    void write(double d) {
        byte(tagDouble);
        fixed(std::bit_cast<std::uint64_t>(d));
    }
    void write(const std::string& s) {
        byte(tagText);
        rawText(s);
    }
    void write(const EncodableList& list) {
        byte(tagList);
        size(list.size());
        for (const auto& element : list) value(element);
    }
    void write(const EncodableMap& map) {
        byte(tagMap);
        size(map.size());
        for (const auto& [key, element] : map) {
            rawText(key);
            value(element);
        }
    }

    ByteBuffer& m_out;
};

bool isValidUtf8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t extra = 0;
        std::uint32_t cp = 0;
        std::uint32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const std::uint8_t cc = p[i + k];
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// Reads from a byte range; the first fault is kept and every later read fails.
//
// What decoding allocates stays in proportion to the input: a count announced by
// the data reserves room only as far as the bytes still to come can fill it, and
// all the room reserved in one message together never exceeds one slot per input
// byte (every value takes at least one byte). A message that holds more values
// than kMaxValuesPerMessage is refused.
class Reader {
public:
    explicit Reader(const ByteBuffer& bytes)
        : m_p(bytes.data()), m_end(bytes.data() + bytes.size()), m_reserveBudget(bytes.size()) {}

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }
    bool atEnd() const { return m_p == m_end; }
    std::size_t remaining() const { return static_cast<std::size_t>(m_end - m_p); }

    bool fail(std::string message) {
        if (m_error.empty()) m_error = std::move(message);
        return false;
    }

    bool byte(std::uint8_t& out) {
        if (failed()) return false;
        if (m_p == m_end) return fail("unexpected end of data");
        out = *m_p++;
        return true;
    }

    bool size(std::size_t& out) {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            std::uint8_t b = 0;
            if (!byte(b)) return false;
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                if (value > 0xFFFFFFFFu) return fail("size out of range");
                out = static_cast<std::size_t>(value);
                return true;
            }
        }
        return fail("size out of range");
    }

    template <typename T>
    bool fixed(T& out) {
        if (failed()) return false;
        if (remaining() < sizeof(T)) return fail("unexpected end of data");
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(m_p[i]) << (8 * i);
        m_p += sizeof(T);
        out = static_cast<T>(bits);
        return true;
    }

    bool rawText(std::string& out) {
        std::size_t n = 0;
        if (!size(n)) return false;
        if (n > remaining()) return fail("text longer than the data");
        if (!isValidUtf8(m_p, n)) return fail("text is not valid UTF-8");
        out.assign(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        return true;
    }

    bool text(std::string& out) {
        std::uint8_t tag = 0;
        if (!byte(tag)) return false;
        if (tag != tagText) return fail("expected text");
        return rawText(out);
    }

    bool value(EncodableValue& out, int depth = 0) {
        if (depth > kMaxDepth) return fail("values nested too deeply");
        if (m_valuesLeft == 0) return fail("more values than a message may hold");
        --m_valuesLeft;
        std::uint8_t tag = 0;
        if (!byte(tag)) return false;
        switch (tag) {
            case tagNull:
                out = std::monostate{};
                return true;
            case tagFalse:
                out = false;
                return true;
            case tagTrue:
                out = true;
                return true;
            case tagInt32: {
                std::uint32_t bits = 0;
                if (!fixed(bits)) return false;
                out = static_cast<std::int32_t>(bits);
                return true;
            }
            case tagInt64: {
                std::uint64_t bits = 0;
                if (!fixed(bits)) return false;
                out = static_cast<std::int64_t>(bits);
                return true;
            }
            case tagDouble: {
                std::uint64_t bits = 0;
                if (!fixed(bits)) return false;
                out = std::bit_cast<double>(bits);
                return true;
            }
            case tagText: {
                std::string s;
                if (!rawText(s)) return false;
                out = std::move(s);
                return true;
            }
            case tagList: {
                std::size_t count = 0;
                if (!size(count)) return false;
                // Every element takes at least one byte: a count beyond the data is
                // refused before anything is allocated for it.
                if (count > remaining()) return fail("list longer than the data");
                EncodableList list;
                list.reserve(takeReservation(count));
                for (std::size_t i = 0; i < count; ++i) {
                    EncodableValue element;
                    if (!value(element, depth + 1)) return false;
                    list.push_back(std::move(element));
                }
                out = std::move(list);
                return true;
            }
            case tagMap: {
                std::size_t count = 0;
                if (!size(count)) return false;
                // A key size and a value take at least two bytes per entry.
                if (count > remaining() / 2) return fail("map longer than the data");
                EncodableMap map;
                for (std::size_t i = 0; i < count; ++i) {
                    std::string key;
                    EncodableValue element;
                    if (!rawText(key) || !value(element, depth + 1)) return false;
                    if (!map.emplace(std::move(key), std::move(element)).second) return fail("duplicate map key");
                }
                out = std::move(map);
                return true;
            }
            default:
                return fail("unknown value type " + std::to_string(tag));
        }
    }

private:
    // How many elements a list announcing count may reserve room for now.
    std::size_t takeReservation(std::size_t count) {
        const std::size_t granted = std::min(count, m_reserveBudget);
        m_reserveBudget -= granted;
        return granted;
    }

    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
    std::size_t m_reserveBudget;
    std::size_t m_valuesLeft = kMaxValuesPerMessage;
    std::string m_error;
};

// Ends a decode: trailing bytes after a complete message are a fault too.
bool finish(Reader& reader, std::string* error) {
    if (!reader.failed() && !reader.atEnd()) reader.fail("unexpected bytes after the end");
    if (reader.failed()) {
        if (error) *error = "Malformed message: " + reader.error();
        return false;
    }
    return true;
}

}  // namespace

ByteBuffer encodeValue(const EncodableValue& value) {
    ByteBuffer out;
    Writer(out).value(value);
    return out;
}

std::optional<EncodableValue> decodeValue(const ByteBuffer& bytes, std::string* error) {
    Reader reader(bytes);
    EncodableValue value;
    reader.value(value);
    if (!finish(reader, error)) return std::nullopt;
    return value;
}

ByteBuffer encodeMethodCall(const MethodCall& call) {
    ByteBuffer out;
    Writer writer(out);
    writer.value(call.method);
    writer.value(call.arguments);
    return out;
}

std::optional<MethodCall> decodeMethodCall(const ByteBuffer& bytes, std::string* error) {
    Reader reader(bytes);
    MethodCall call;
    reader.text(call.method) && reader.value(call.arguments);
    if (!finish(reader, error)) return std::nullopt;
    return call;
}

ByteBuffer encodeSuccessEnvelope(const EncodableValue& value) {
    ByteBuffer out;
    Writer writer(out);
    writer.byte(envelopeSuccess);
    writer.value(value);
    return out;
}

ByteBuffer encodeErrorEnvelope(const MethodError& error) {
    ByteBuffer out;
    Writer writer(out);
    writer.byte(envelopeError);
    writer.value(error.code);
    writer.value(error.message);
    writer.value(error.details);
    return out;
}

MethodResponse decodeEnvelope(const ByteBuffer& bytes) {
    if (bytes.empty()) return MethodResponse::notImplemented();
    Reader reader(bytes);
    std::uint8_t kind = 0;
    reader.byte(kind);
    MethodResponse response;
    if (kind == envelopeSuccess) {
        EncodableValue value;
        reader.value(value);
        response = MethodResponse::success(std::move(value));
    } else if (kind == envelopeError) {
        MethodError error;
        reader.text(error.code) && reader.text(error.message) && reader.value(error.details);
        response = MethodResponse::failure(std::move(error.code), std::move(error.message), std::move(error.details));
    } else {
        reader.fail("unknown reply envelope " + std::to_string(kind));
    }
    std::string error;
    if (!finish(reader, &error)) return MethodResponse::failure("malformed_reply", error);
    return response;
}

ByteBuffer encodeResponse(const MethodResponse& response) {
    switch (response.kind) {
        case MethodResponse::Kind::success:
            return encodeSuccessEnvelope(response.value);
        case MethodResponse::Kind::notImplemented:
            return {};
        case MethodResponse::Kind::error:
        case MethodResponse::Kind::noHandler:
            break;
    }
    return encodeErrorEnvelope(response.error);
}

}  // namespace codec

}  // namespace zembrix
