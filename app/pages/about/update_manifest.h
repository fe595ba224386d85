#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace quib::about {

// The body of a response read as text, or why it could not be.
struct BodyText {
    std::optional<QString> text;
    QString error;
};

// Reads a response body by its Content-Type: UTF-8 for application/json without a charset,
// the named charset when Qt knows it, Latin-1 otherwise.
BodyText decodeBody(QByteArrayView contentType, const QByteArray& body);

// The member names of the object held by the top-level member `member` of `json`, in the
// order the document writes them (QJsonObject sorts its keys). `json` must already have
// parsed as a JSON object. Empty when that member is missing or not an object; a name that
// occurs twice is listed once, where it first occurs.
QStringList memberNamesInOrder(QByteArrayView json, QStringView member);

// The text form of a JSON value: strings as they are, numbers as written without a
// needless fraction (2, 2.5), true/false/null as words, arrays and objects as compact JSON.
QString jsonValueText(const QJsonValue& value);

}  // namespace quib::about
