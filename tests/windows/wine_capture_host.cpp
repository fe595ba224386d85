// A small Windows program around the runner's raw mouse capture, built without
// Qt: a window whose messages reach the capture first, as the runner's main
// window passes them, and the application's side of the two channels played
// through the standard codec. Under Wine it shows that the Win32 backend runs.
//
// Prints one line for each thing it sees, on standard output:
//   window X Y WIDTH HEIGHT     the client area in screen coordinates
//   mouse T1 T2 ACCEL speed S   SPI_GETMOUSE and SPI_GETMOUSESPEED
//   supported true|false
//   capturing
//   event HEX                   one event of the event channel, as its bytes
//   counts N N ...              the same event, decoded
//   debug LINE                  a diagnostic line of the capture
//   console LINE                a line the capture has for the user
//   stopped
// Usage:
//   wine_capture_host capture   captures until a line arrives on standard input:
//                               "stop" (or the end of the input) stops the capture
//                               and ends normally; "exit" calls exit() with the
//                               capture running; "terminate" ends the process at
//                               once, as a crash would
//   wine_capture_host mouse     prints the mouse parameters
//   wine_capture_host set-mouse T1 T2 ACCEL   sets them as the user's own (stored)

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "protocol/raw_mouse_protocol.h"
#include "runner/raw_mouse_capture.h"
#include "runner/raw_mouse_os_win32.h"
#include "zembrix/standard_codec.h"

namespace {

using quib::runner::RawMouseCapture;
using quib::runner::Win32RawMouseOs;
using zembrix::ByteBuffer;
using zembrix::EncodableValue;
using zembrix::MethodResponse;
namespace codec = zembrix::codec;
namespace raw_mouse_protocol = quib::raw_mouse_protocol;

constexpr UINT kEndMessage = WM_APP + 1;  // wParam: how the capture ends
enum End : WPARAM { endStop, endExit, endTerminate };

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string mouseLine() {
    int params[3] = {};
    int speed = 0;
    if (!SystemParametersInfoW(SPI_GETMOUSE, 0, params, 0) || !SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0)) {
        return "mouse failed " + std::to_string(GetLastError());
    }
    return "mouse " + std::to_string(params[0]) + " " + std::to_string(params[1]) + " " + std::to_string(params[2]) +
           " speed " + std::to_string(speed);
}

std::string hex(const ByteBuffer& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

// The Win32 backend with its diagnostic and console lines also on standard output.
class HostRawMouseOs final : public Win32RawMouseOs {
public:
    using Win32RawMouseOs::Win32RawMouseOs;
    void debugOutput(const std::string& line) override {
        Win32RawMouseOs::debugOutput(line);
        say("debug " + line.substr(0, line.find('\n')));
    }
    void consoleLine(const std::string& line) override { say("console " + line); }
};

// The runner's side of the method channel: decodes the call, answers as the
// capture says, and encodes the reply, as the runner's channel handler does.
ByteBuffer answerMethodCall(RawMouseCapture& capture, const ByteBuffer& message) {
    const auto call = codec::decodeMethodCall(message);
    if (!call) return codec::encodeErrorEnvelope({"malformed_call", "undecodable", {}});
    quib::runner::RawMouseReply reply = capture.handleMethodCall(call->method);
    return codec::encodeResponse(reply.implemented ? MethodResponse::success(std::move(reply.value))
                                                   : MethodResponse::notImplemented());
}

// The application's side: a call goes out as bytes and its reply comes back as bytes.
MethodResponse invoke(RawMouseCapture& capture, const std::string& method) {
    return codec::decodeEnvelope(answerMethodCall(capture, codec::encodeMethodCall({method, {}})));
}

void printEvent(const EncodableValue& event) {
    const ByteBuffer bytes = codec::encodeSuccessEnvelope(event);
    say("event " + hex(bytes));
    const MethodResponse decoded = codec::decodeEnvelope(bytes);
    const auto* counts = decoded.value.getIf<zembrix::EncodableList>();
    std::string line = "counts";
    if (counts) {
        for (const EncodableValue& count : *counts) {
            const auto* n = count.getIf<std::int32_t>();
            line += n ? " " + std::to_string(*n) : " ?";
        }
    }
    say(line);
}

HostRawMouseOs* g_os = nullptr;
RawMouseCapture* g_capture = nullptr;

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The capture sees every message first; for its own the default answer
    // follows, which also releases the raw-input data.
    if (g_os && g_os->handleWindowMessage(message, wParam, lParam)) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == kEndMessage) {
        if (wParam == endExit) std::exit(0);
        if (wParam == endTerminate) TerminateProcess(GetCurrentProcess(), 3);
        g_capture->stopCapture();
        say(mouseLine());
        say("stopped");
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Reads standard input on a thread of its own and tells the window how to end.
DWORD WINAPI readCommands(void* window) {
    char line[64];
    WPARAM end = endStop;
    if (std::fgets(line, sizeof line, stdin)) {
        if (std::strncmp(line, "exit", 4) == 0) end = endExit;
        if (std::strncmp(line, "terminate", 9) == 0) end = endTerminate;
    }
    PostMessageW(static_cast<HWND>(window), kEndMessage, end, 0);
    return 0;
}

HWND createWindow() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.lpszClassName = L"QuibCaptureHost";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"QUIB capture host", WS_POPUP | WS_VISIBLE, 200, 200,
                                  400, 300, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetForegroundWindow(window);
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    say("window " + std::to_string(origin.x) + " " + std::to_string(origin.y) + " " + std::to_string(client.right) +
        " " + std::to_string(client.bottom));
    return window;
}

int capture() {
    HWND window = createWindow();
    if (!window) {
        say("no window " + std::to_string(GetLastError()));
        return 1;
    }
    auto os = std::make_unique<HostRawMouseOs>([window] { return window; });
    g_os = os.get();
    RawMouseCapture rawCapture(std::move(os));
    g_capture = &rawCapture;
    say(mouseLine());

    const MethodResponse supported = invoke(rawCapture, raw_mouse_protocol::kIsSupported);
    const auto* map = supported.value.getIf<zembrix::EncodableMap>();
    const bool yes = map && map->count(raw_mouse_protocol::kSupported) &&
                     map->at(raw_mouse_protocol::kSupported) == EncodableValue(true);
    say(yes ? "supported true" : "supported false");
    if (!yes) return 2;
    // As the app's raw source does: start, then listen at once.
    if (!invoke(rawCapture, raw_mouse_protocol::kStartCapture).isSuccess()) return 1;
    say(rawCapture.isCapturing() ? "capturing" : "not capturing");
    say(mouseLine());
    rawCapture.listen(printEvent);

    HANDLE reader = CreateThread(nullptr, 0, readCommands, window, 0, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (reader) CloseHandle(reader);
    g_capture = nullptr;
    g_os = nullptr;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "capture" && argc == 2) return capture();
    if (mode == "mouse" && argc == 2) {
        say(mouseLine());
        return 0;
    }
    if (mode == "set-mouse" && argc == 5) {
        int params[3] = {std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4])};
        if (!SystemParametersInfoW(SPI_SETMOUSE, 0, params, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE)) return 1;
        say(mouseLine());
        return 0;
    }
    std::fputs("usage: wine_capture_host capture | mouse | set-mouse T1 T2 ACCEL\n", stderr);
    return 2;
}
