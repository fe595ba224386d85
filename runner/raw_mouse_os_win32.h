#pragma once

// Raw mouse capture on Windows: raw input (WM_INPUT) on the main window, a window
// timer, the system timer resolution and the mouse parameters. Free of Qt: the
// window messages reach it through handleWindowMessage.

#include <windows.h>

#include <functional>

#include "runner/raw_mouse_os.h"

namespace quib::runner {

class Win32RawMouseOs : public RawMouseOs {
public:
    // window gives the main window's handle when it is first needed.
    explicit Win32RawMouseOs(std::function<HWND()> window);
    ~Win32RawMouseOs() override;
    Win32RawMouseOs(const Win32RawMouseOs&) = delete;
    Win32RawMouseOs& operator=(const Win32RawMouseOs&) = delete;

    // Offered every message of the main window first. True when the message was
    // the capture's: the caller then answers what DefWindowProcW answers (which
    // also releases the raw-input data).
    bool handleWindowMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // The main window, its handle taken from the window source on first use.
    HWND window();
    // The handle once it has been taken; empty before the first capture.
    HWND knownWindow() const { return m_window; }

    void bind(RawMouseCapture& capture) override;
    RawInputSupport support() const override;
    bool registerRawInput(RawInputUse use) override;
    void unregisterRawInput() override;
    void startPeriodTimer() override;
    void stopPeriodTimer() override;
    void beginTimerResolution() override;
    void endTimerResolution() override;
    std::optional<MouseParams> readMouseParams(std::string& error) override;
    void writeMouseParams(const MouseParams& params) override;
    void switchAccelerationOff() override;
    void recordSavedParams(const MouseParams& params) override;
    void clearSavedParams() override;
    std::optional<MouseParams> liveRecordOfOtherCapture() override;
    std::optional<MouseParams> takeAbandonedRecord() override;
    // Standard error; the Qt adapter sends it to the app's console instead.
    void consoleLine(const std::string& line) override;
    RawDeviceQuery queryDevice(RawDeviceHandle device) override;
    std::uint64_t monotonicMillis() override;
    void debugOutput(const std::string& line) override;

    // Reads one packet of a WM_INPUT message.
    static RawPacket readPacket(HRAWINPUT input, RawDeviceHandle& device);

private:
    std::function<HWND()> m_windowSource;
    HWND m_window = nullptr;
    // Held while this process's capture has its values recorded: its existence
    // tells other processes that the record belongs to a live capture.
    HANDLE m_captureMutex = nullptr;
    RawMouseCapture* m_capture = nullptr;
};

}  // namespace quib::runner
