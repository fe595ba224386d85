#include "runner/raw_mouse_os_win32.h"

#include <mmsystem.h>
// After windows.h: the HID declarations use its types. MinGW-w64's header declares
// them without C linkage, so the wrapper is needed for them to link.
extern "C" {
#include <hidsdi.h>
}

#include <cstddef>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <utility>

#include "runner/raw_mouse_capture.h"

namespace quib::runner {
namespace {

constexpr UINT kWmInput = 0x00FF;
constexpr UINT kWmTimer = 0x0113;
constexpr USHORT kUsagePageGenericDesktop = 1;
constexpr USHORT kUsageMouse = 2;
// Packets up to this size are read into a buffer on the stack.
constexpr UINT kStackPacketBytes = 128;

std::string toUtf8(const wchar_t* text, int length) {
    if (length <= 0) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring toUtf16(const std::string& text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int chars = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (chars <= 0) return {};
    std::wstring out(static_cast<std::size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), chars);
    return out;
}

RAWINPUTDEVICE mouseEntry(DWORD flags, HWND target) {
    RAWINPUTDEVICE entry = {};
    entry.usUsagePage = kUsagePageGenericDesktop;
    entry.usUsage = kUsageMouse;
    entry.dwFlags = flags;
    entry.hwndTarget = target;
    return entry;
}

void setMouseParams(const MouseParams& params) {
    int values[3] = {params.values[0], params.values[1], params.values[2]};
    // Broadcast to running programs, never written to the user's profile.
    SystemParametersInfoW(SPI_SETMOUSE, 0, values, SPIF_SENDCHANGE);
}

// The record of the values to restore: a volatile key (it is gone after the
// user logs off, when the session's mouse settings are reset anyway) beside
// QUIB's own settings, and the mutex that marks the recording capture alive.
constexpr const wchar_t* kSettingsKey = L"Software\\Zarvo\\quib";
constexpr const wchar_t* kRecordKey = L"SavedPointerSettings";
constexpr const wchar_t* kRecordValue = L"MouseParams";
constexpr const wchar_t* kCaptureMutex = L"Local\\quib-pointer-capture";

std::string systemErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string out = length > 0 ? toUtf8(text, static_cast<int>(length)) : "error " + std::to_string(code);
    if (text) LocalFree(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
    return out;
}

HKEY openRecordKey(bool create) {
    HKEY settings = nullptr;
    if (create) {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_CREATE_SUB_KEY,
                            nullptr, &settings, nullptr) != ERROR_SUCCESS) {
            return nullptr;
        }
    } else if (RegOpenKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ | KEY_SET_VALUE, &settings) !=
               ERROR_SUCCESS) {
        return nullptr;
    }
    HKEY record = nullptr;
    LSTATUS status = ERROR_SUCCESS;
    if (create) {
        status = RegCreateKeyExW(settings, kRecordKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_READ | KEY_SET_VALUE,
                                 nullptr, &record, nullptr);
    } else {
        status = RegOpenKeyExW(settings, kRecordKey, 0, KEY_READ | KEY_SET_VALUE, &record);
    }
    RegCloseKey(settings);
    return status == ERROR_SUCCESS ? record : nullptr;
}

std::optional<MouseParams> readRecord(bool remove) {
    HKEY key = openRecordKey(false);
    if (!key) return std::nullopt;
    std::int32_t values[3] = {};
    DWORD type = 0;
    DWORD size = sizeof(values);
    std::optional<MouseParams> record;
    if (RegQueryValueExW(key, kRecordValue, nullptr, &type, reinterpret_cast<BYTE*>(values), &size) == ERROR_SUCCESS &&
        type == REG_BINARY && size == sizeof(values)) {
        record = MouseParams{{values[0], values[1], values[2]}};
    }
    if (remove) RegDeleteValueW(key, kRecordValue);
    RegCloseKey(key);
    return record;
}

// The product string the device itself reports ("G305", "USB Optical Mouse"),
// read through its device path; empty when the device cannot be opened (the
// system keeps some for itself) or has none. No access rights are asked for:
// the product string needs none.
std::string hidProductName(const std::wstring& path) {
    const HANDLE device =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) return {};
    // The HID limit for a string descriptor is 126 characters and a terminating zero.
    wchar_t product[127] = {};
    std::string name;
    if (HidD_GetProductString(device, product, sizeof(product))) {
        product[126] = L'\0';
        name = toUtf8(product, static_cast<int>(wcslen(product)));
        while (!name.empty() && name.back() == ' ') name.pop_back();
    }
    CloseHandle(device);
    return name;
}

// Whether some process holds the capture mutex now.
bool captureMutexExists() {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kCaptureMutex);
    if (!mutex) return false;
    CloseHandle(mutex);
    return true;
}

}  // namespace

Win32RawMouseOs::Win32RawMouseOs(std::function<HWND()> window) : m_windowSource(std::move(window)) {}

Win32RawMouseOs::~Win32RawMouseOs() {
    if (m_captureMutex) CloseHandle(m_captureMutex);
}

HWND Win32RawMouseOs::window() {
    if (!m_window && m_windowSource) m_window = m_windowSource();
    return m_window;
}

bool Win32RawMouseOs::handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_capture) return false;
    if (message == kWmInput) {
        if (!m_capture->wantsRawInput()) return false;
        RawDeviceHandle device = 0;
        const RawPacket packet = readPacket(reinterpret_cast<HRAWINPUT>(lParam), device);
        m_capture->onRawInput(packet, device);
        return true;
    }
    // A tick already queued when the capture stopped is still the capture's.
    if (message == kWmTimer && wParam == RawMouseCapture::kRawMouseTimerId) {
        m_capture->onTimerTick();
        return true;
    }
    return false;
}

RawPacket Win32RawMouseOs::readPacket(HRAWINPUT input, RawDeviceHandle& device) {
    UINT size = 0;
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0) {
        return RawPacket::empty;
    }
    alignas(RAWINPUT) std::byte stackBuffer[kStackPacketBytes];
    std::unique_ptr<std::byte[]> ownBuffer;
    void* buffer = stackBuffer;
    if (size > kStackPacketBytes) {
        ownBuffer = std::make_unique<std::byte[]>(size);
        buffer = ownBuffer.get();
    }
    const UINT announced = size;
    const UINT read = GetRawInputData(input, RID_INPUT, buffer, &size, sizeof(RAWINPUTHEADER));
    if (read != announced) return RawPacket::notMouse;
    const auto* packet = static_cast<const RAWINPUT*>(buffer);
    if (packet->header.dwType != RIM_TYPEMOUSE) return RawPacket::notMouse;
    device = reinterpret_cast<RawDeviceHandle>(packet->header.hDevice);
    return RawPacket::mouse;
}

void Win32RawMouseOs::bind(RawMouseCapture& capture) { m_capture = &capture; }

RawInputSupport Win32RawMouseOs::support() const { return {}; }

bool Win32RawMouseOs::registerRawInput(RawInputUse use) {
    const HWND target = window();
    if (!target) return false;
    // A watch keeps the ordinary mouse messages: the pointer goes on working.
    const RAWINPUTDEVICE entry = mouseEntry(use == RawInputUse::capture ? RIDEV_NOLEGACY : 0, target);
    return RegisterRawInputDevices(&entry, 1, sizeof(entry)) != FALSE;
}

void Win32RawMouseOs::unregisterRawInput() {
    const RAWINPUTDEVICE entry = mouseEntry(RIDEV_REMOVE, nullptr);
    RegisterRawInputDevices(&entry, 1, sizeof(entry));
}

void Win32RawMouseOs::startPeriodTimer() {
    // No callback: the timer posts WM_TIMER to the window.
    SetTimer(window(), RawMouseCapture::kRawMouseTimerId, RawMouseCapture::kPeriodMs, nullptr);
}

void Win32RawMouseOs::stopPeriodTimer() { KillTimer(window(), RawMouseCapture::kRawMouseTimerId); }

void Win32RawMouseOs::beginTimerResolution() { timeBeginPeriod(1); }
void Win32RawMouseOs::endTimerResolution() { timeEndPeriod(1); }

std::optional<MouseParams> Win32RawMouseOs::readMouseParams(std::string& error) {
    int values[3] = {};
    if (!SystemParametersInfoW(SPI_GETMOUSE, 0, values, 0)) {
        error = "SPI_GETMOUSE failed: " + systemErrorText(GetLastError());
        return std::nullopt;
    }
    return MouseParams{{values[0], values[1], values[2]}};
}

void Win32RawMouseOs::recordSavedParams(const MouseParams& params) {
    if (!m_captureMutex) m_captureMutex = CreateMutexW(nullptr, FALSE, kCaptureMutex);
    HKEY key = openRecordKey(true);
    if (!key) {
        consoleLine("Raw mouse capture: cannot record the pointer settings in the registry");
        return;
    }
    const std::int32_t values[3] = {params.values[0], params.values[1], params.values[2]};
    RegSetValueExW(key, kRecordValue, 0, REG_BINARY, reinterpret_cast<const BYTE*>(values), sizeof(values));
    RegCloseKey(key);
}

void Win32RawMouseOs::clearSavedParams() {
    if (HKEY key = openRecordKey(false)) {
        RegDeleteValueW(key, kRecordValue);
        RegCloseKey(key);
    }
    if (m_captureMutex) {
        CloseHandle(m_captureMutex);
        m_captureMutex = nullptr;
    }
}

std::optional<MouseParams> Win32RawMouseOs::liveRecordOfOtherCapture() {
    // While this process holds no handle, an existing mutex is another capture's.
    if (m_captureMutex || !captureMutexExists()) return std::nullopt;
    return readRecord(false);
}

std::optional<MouseParams> Win32RawMouseOs::takeAbandonedRecord() {
    // A process that dies releases its handle: no mutex means nobody captures.
    if (captureMutexExists()) return std::nullopt;
    return readRecord(true);
}

void Win32RawMouseOs::consoleLine(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

void Win32RawMouseOs::writeMouseParams(const MouseParams& params) { setMouseParams(params); }

void Win32RawMouseOs::switchAccelerationOff() { setMouseParams(MouseParams{{0, 0, 0}}); }

RawDeviceQuery Win32RawMouseOs::queryDevice(RawDeviceHandle device) {
    const auto handle = reinterpret_cast<HANDLE>(device);
    RawDeviceQuery query;
    UINT chars = 0;
    GetRawInputDeviceInfoW(handle, RIDI_DEVICENAME, nullptr, &chars);
    if (chars == 0) {
        query.outcome = RawDeviceQuery::Outcome::noName;
        return query;
    }
    std::wstring name(chars, L'\0');
    if (static_cast<int>(GetRawInputDeviceInfoW(handle, RIDI_DEVICENAME, name.data(), &chars)) < 0) {
        query.outcome = RawDeviceQuery::Outcome::nameFailed;
        return query;
    }
    RID_DEVICE_INFO info = {};
    info.cbSize = sizeof(info);
    UINT infoSize = sizeof(info);
    if (static_cast<int>(GetRawInputDeviceInfoW(handle, RIDI_DEVICEINFO, &info, &infoSize)) < 0) {
        query.outcome = RawDeviceQuery::Outcome::infoFailed;
        return query;
    }
    // The name keeps its terminating zero; the device line removes it.
    query.name = toUtf8(name.data(), static_cast<int>(name.size()));
    query.productName = hidProductName(std::wstring(name.c_str()));
    query.type = info.dwType;
    if (info.dwType == RIM_TYPEHID) {
        query.vendorId = info.hid.dwVendorId;
        query.productId = info.hid.dwProductId;
        query.usagePage = info.hid.usUsagePage;
        query.usage = info.hid.usUsage;
    }
    return query;
}

std::uint64_t Win32RawMouseOs::monotonicMillis() { return GetTickCount64(); }

void Win32RawMouseOs::debugOutput(const std::string& line) { OutputDebugStringW(toUtf16(line).c_str()); }

}  // namespace quib::runner
