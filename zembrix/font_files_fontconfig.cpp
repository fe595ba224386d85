/*
 * Lists the installed fonts of one family through Fontconfig and returns the path of the first
 * whose file name ends in .ttf or .otf.
 */
#include <fontconfig/fontconfig.h>

#include <memory>

#include "zembrix/font_files.h"

namespace zembrix {

QString uncompressedFontFile(const QString& family) {
    const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    // Kept in a variable so that the bytes behind constData() live through the call below.
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> fields(FcObjectSetBuild(FC_FILE, nullptr),
                                                                             FcObjectSetDestroy);
    // Listing, unlike matching, substitutes no similar font, so an unknown family gives an empty
    // set. The null argument selects the current configuration.
    const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), fields.get()), FcFontSetDestroy);
    if (!fonts) return {};
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
        // The string belongs to the pattern, so it is copied before the set is freed.
        const QString path = QString::fromUtf8(reinterpret_cast<const char*>(file));
        // The same font often comes packed for the web as well (WOFF, WOFF2): those are
        // unpacked whole each time they are opened.
        if (path.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) ||
            path.endsWith(QLatin1String(".otf"), Qt::CaseInsensitive))
            return path;
    }
    return {};
}

}  // namespace zembrix
