#pragma once

#include <QString>

namespace zembrix {

// `text` cut after `maxChars` characters, followed by a note of how much was cut
// ("… (1234 more characters)"); the text itself when it is no longer. For texts from outside
// the app, whose length nothing else bounds. Never splits a surrogate pair.
QString clippedText(const QString& text, qsizetype maxChars);

}  // namespace zembrix
