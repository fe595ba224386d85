#pragma once

// The names on the message bus between the runner's raw mouse capture (the platform
// side) and the app's raw mouse service: channels, methods and the keys of the maps
// they exchange. Both sides use these constants, so a name is written only here.
// Plain constants without Qt: the Windows capture host built with MinGW uses them too.
namespace quib::raw_mouse_protocol {

// Requests to the capture, answered once each.
inline constexpr const char* kMethodChannel = "quib/raw_mouse";
// The stream of per-period packet counts (32-bit integers) or, from a capture
// that times each report, of report times in microseconds since the capture
// started (64-bit integers), and of device announcements.
inline constexpr const char* kEventChannel = "quib/raw_mouse_events";

// Methods on kMethodChannel.
inline constexpr const char* kIsSupported = "isSupported";  // replies a map: kSupported, kReason, kDetail, kDeviceNote
inline constexpr const char* kStartCapture = "startCapture";  // takes an optional map with kDevice
inline constexpr const char* kStopCapture = "stopCapture";
inline constexpr const char* kWatchDevices = "watchDevices";  // devices are announced as {kDevice, kName}
inline constexpr const char* kUnwatchDevices = "unwatchDevices";

// Map keys.
inline constexpr const char* kSupported = "supported";    // bool
inline constexpr const char* kReason = "reason";          // text, when not supported
inline constexpr const char* kDetail = "detail";          // text, optional, also when supported
inline constexpr const char* kDeviceNote = "deviceNote";  // text, optional: why no device can be chosen
inline constexpr const char* kDevice = "device";          // integer device id
inline constexpr const char* kName = "name";              // text, the device's name

}  // namespace quib::raw_mouse_protocol
