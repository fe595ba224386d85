/*
 * Shortens overlong text and appends the count left out.
 */
#include "zembrix/clipped_text.h"

namespace zembrix {

QString clippedText(const QString& text, qsizetype maxChars) {
    if (text.size() <= maxChars) return text;
    qsizetype kept = maxChars;
    // With maxChars 5 and a pair straddling the cut, 4 are kept and both halves count as cut.
    if (kept > 0 && text.at(kept - 1).isHighSurrogate()) --kept;
    const qsizetype cut = text.size() - kept;
    return text.left(kept) +
           QStringLiteral("\u2026 (%1 more %2)")
               .arg(QString::number(cut), cut == 1 ? QStringLiteral("character") : QStringLiteral("characters"));
}

}  // namespace zembrix
