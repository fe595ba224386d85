/*
 * Maps each variant to its display texts and Material Icons names. The functions hold no state;
 * those that depend on just one half of a variant ask usesMouse or isAudio, and the others switch
 * over the four values.
 */
#include "app/pages/latency/variant.h"

namespace quib::latency {

QString title(Variant variant) {
    switch (variant) {
        case Variant::visualMouse:
            return QStringLiteral("Visual + Mouse");
        case Variant::visualKeyboard:
            return QStringLiteral("Visual + Keyboard");
        case Variant::audioMouse:
            return QStringLiteral("Audio + Mouse");
        case Variant::audioKeyboard:
            return QStringLiteral("Audio + Keyboard");
    }
    // There is no default case, so a compiler can warn when a new variant lacks a title. A value
    // outside the enumerators gives a null string.
    return {};
}

QString inputHint(Variant variant) {
    return usesMouse(variant) ? QStringLiteral("Click anywhere") : QStringLiteral("Press Space or Enter");
}

QString variantIconName(Variant variant) {
    switch (variant) {
        case Variant::visualMouse:
            return QStringLiteral("visibility");
        case Variant::visualKeyboard:
            return QStringLiteral("keyboard");
        case Variant::audioMouse:
            return QStringLiteral("volume_up");
        case Variant::audioKeyboard:
            return QStringLiteral("headphones");
    }
    // Same fallback as in title: no icon name.
    return {};
}

QString stimulusIconName(Variant variant) {
    return isAudio(variant) ? QStringLiteral("volume_up") : QStringLiteral("visibility");
}

QString inputIconName(Variant variant) {
    return usesMouse(variant) ? QStringLiteral("mouse") : QStringLiteral("keyboard");
}

}  // namespace quib::latency
