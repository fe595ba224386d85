/*
 * Turns a response body into text, lists the member names of a nested JSON object in the order
 * they are written, and renders single JSON values as text. The name listing scans the raw bytes
 * with a small cursor class, going over the top-level object to find a member and then over that
 * member's own object. The cursor checks no syntax, so its input must already have parsed. The
 * public functions share no state and can be called in any order.
 */
#include "app/pages/about/update_manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <QVariant>
#include <cmath>

namespace quib::about {
namespace {

// The size test keeps a lone quote character from counting as both the opening and the closing
// one.
QByteArray unquoted(QByteArray value) {
    value = value.trimmed();
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.mid(1, value.size() - 2);
    return value;
}

// Walks a document that is known to be valid JSON, without building values.
class JsonWalker {
public:
    explicit JsonWalker(QByteArrayView json) : m_json(json) {}

    // Positioned at an object's '{': calls visit(nameToken, valueStart) for each member and
    // leaves the position after the closing '}'.
    template <typename Visit>
    void walkObject(Visit&& visit) {
        ++m_pos;  // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return;
        }
        for (;;) {
            skipSpace();
            const qsizetype nameStart = m_pos;
            skipString();
            const QByteArrayView nameToken = m_json.sliced(nameStart, m_pos - nameStart);
            skipSpace();
            ++m_pos;  // ':'
            skipSpace();
            // The visitor has to move the position past the value, as both callers do with
            // skipValue(). Otherwise the check below would see the value's first byte instead of a
            // comma and end the walk as if the object had closed.
            visit(nameToken, m_pos);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                continue;
            }
            ++m_pos;  // '}'
            return;
        }
    }

    // Numbers, true, false and null have no closing mark, so they run up to a space, comma or
    // closing bracket. That delimiter is left unread for the caller to act on.
    void skipValue() {
        skipSpace();
        const char c = peek();
        if (c == '"') return skipString();
        if (c == '{' || c == '[') return skipContainer();
        while (m_pos < m_json.size() && !isDelimiter(m_json[m_pos])) ++m_pos;
    }

    void skipSpace() {
        while (m_pos < m_json.size() && isSpace(m_json[m_pos])) ++m_pos;
    }

    // Past the end this gives '\0', which equals none of the characters tested for, so empty input
    // fails the '{' checks.
    char peek() const { return m_pos < m_json.size() ? m_json[m_pos] : '\0'; }
    qsizetype position() const { return m_pos; }
    void setPosition(qsizetype pos) { m_pos = pos; }

private:
    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
    static bool isDelimiter(char c) { return isSpace(c) || c == ',' || c == '}' || c == ']'; }

    void skipString() {
        ++m_pos;  // opening quote
        while (m_pos < m_json.size() && m_json[m_pos] != '"') m_pos += m_json[m_pos] == '\\' ? 2 : 1;
        ++m_pos;  // closing quote
    }

    void skipContainer() {
        int depth = 0;
        // Both bracket kinds share one depth, which is enough for valid JSON. Strings are skipped
        // whole so that brackets inside them do not count. For {"a":[1]} the depth goes 1, 2, 1, 0
        // and the loop stops just after the last brace.
        do {
            const char c = peek();
            if (c == '"') {
                skipString();
                continue;
            }
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') --depth;
            ++m_pos;
        } while (depth > 0 && m_pos < m_json.size());
    }

    QByteArrayView m_json;
    qsizetype m_pos = 0;
};

// A member name token (with its quotes and escapes) as text.
QString decodeName(QByteArrayView token) {
    // Most names hold no escapes: their bytes between the quotes are the UTF-8 text.
    if (!token.contains('\\')) return QString::fromUtf8(token.sliced(1, token.size() - 2));
    // The token is wrapped in an array because QJsonDocument parses arrays and objects, not a bare
    // string. The parser then resolves the escapes.
    QByteArray wrapped = "[";
    wrapped.append(token.data(), token.size());
    wrapped.append(']');
    return QJsonDocument::fromJson(wrapped).array().at(0).toString();
}

}  // namespace

BodyText decodeBody(QByteArrayView contentType, const QByteArray& body) {
    const QList<QByteArray> parts = contentType.toByteArray().split(';');
    const QByteArray mediaType = parts.value(0).trimmed().toLower();
    std::optional<QByteArray> charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Parameters without '=' are skipped, and a later charset replaces an earlier one.
        const qsizetype equals = parts[i].indexOf('=');
        if (equals < 0 || parts[i].left(equals).trimmed().toLower() != "charset") continue;
        charset = unquoted(parts[i].mid(equals + 1));
    }

    QByteArray encoding = "ISO-8859-1";
    if (charset) {
        // A charset that Qt does not know leaves Latin-1 in place, even for application/json: the
        // UTF-8 default below applies only when no charset was given.
        if (QStringDecoder(charset->constData()).isValid()) encoding = *charset;
    } else if (mediaType == "application/json") {
        encoding = "UTF-8";
    }

    // Stateless: a sequence cut off at the end of the body is an error too, not kept for more input.
    QStringDecoder decoder(encoding.constData(), QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    QString text = decoder(body);
    if (decoder.hasError()) {
        return {std::nullopt, QStringLiteral("The response is not valid %1 text").arg(QString::fromLatin1(encoding))};
    }
    return {std::move(text), {}};
}

QStringList memberNamesInOrder(QByteArrayView json, QStringView member) {
    JsonWalker walker(json);
    walker.skipSpace();
    if (walker.peek() != '{') return {};
    // The last occurrence of a repeated member is the one QJsonObject keeps.
    qsizetype valueStart = -1;
    walker.walkObject([&](QByteArrayView name, qsizetype start) {
        // Names are compared after decoding, so a member written with escapes still matches.
        if (decodeName(name) == member) valueStart = start;
        walker.skipValue();
    });
    if (valueStart < 0) return {};
    walker.setPosition(valueStart);
    if (walker.peek() != '{') return {};
    QStringList names;
    QSet<QString> seen;
    walker.walkObject([&](QByteArrayView name, qsizetype) {
        QString text = decodeName(name);
        // For {"b":1,"a":2,"b":3} the result is b, a: the second b is already in the set.
        if (!seen.contains(text)) {
            seen.insert(text);
            names.append(std::move(text));
        }
        walker.skipValue();
    });
    return names;
}

QString jsonValueText(const QJsonValue& value) {
    switch (value.type()) {
        case QJsonValue::String:
            return value.toString();
        case QJsonValue::Bool:
            return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        case QJsonValue::Null:
        case QJsonValue::Undefined:
            return QStringLiteral("null");
        case QJsonValue::Double: {
            // Whole numbers that fit in 64 bits are kept exactly.
            const QVariant number = value.toVariant();
            if (number.typeId() == QMetaType::LongLong) return QString::number(number.toLongLong());
            const double real = value.toDouble();
            // Below 1e15 a whole double converts to qint64 without loss, so 2.0 prints as 2. A
            // value such as 2.5 fails the truncation test and gets the shortest form that reads
            // back the same.
            if (real == std::trunc(real) && std::abs(real) < 1e15) return QString::number(static_cast<qint64>(real));
            return QString::number(real, 'g', QLocale::FloatingPointShortest);
        }
        case QJsonValue::Array:
            return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
        case QJsonValue::Object:
            return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

}  // namespace quib::about
