#pragma once

#include <QString>
#include <array>

namespace quib::latency {

// The four ways a reaction is measured: stimulus (visual or audio) by input
// (mouse or keyboard). Declaration order is the order variants run and are listed.
enum class Variant { visualMouse, visualKeyboard, audioMouse, audioKeyboard };

inline constexpr std::array<Variant, 4> kAllVariants{Variant::visualMouse, Variant::visualKeyboard, Variant::audioMouse,
                                                     Variant::audioKeyboard};

enum class StimulusKind { visual, audio };
enum class InputDevice { mouse, keyboard };

QString title(Variant variant);      // "Visual + Mouse"
QString inputHint(Variant variant);  // "Click anywhere" / "Press Space or Enter"

constexpr StimulusKind stimulusKind(Variant variant) {
    return variant == Variant::audioMouse || variant == Variant::audioKeyboard ? StimulusKind::audio
                                                                               : StimulusKind::visual;
}
constexpr InputDevice inputDevice(Variant variant) {
    return variant == Variant::visualMouse || variant == Variant::audioMouse ? InputDevice::mouse
                                                                             : InputDevice::keyboard;
}
constexpr bool isAudio(Variant variant) { return stimulusKind(variant) == StimulusKind::audio; }
constexpr bool usesMouse(Variant variant) { return inputDevice(variant) == InputDevice::mouse; }

// 0 for the first declared variant, 3 for the last.
constexpr int declarationIndex(Variant variant) { return static_cast<int>(variant); }

// Material Icons names: the variant's own icon (eye, keyboard, speaker, headphones),
// the icon of its stimulus kind (eye or speaker) and of its input device.
QString variantIconName(Variant variant);
QString stimulusIconName(Variant variant);
QString inputIconName(Variant variant);

}  // namespace quib::latency
