#include "runner/native_process_win32.h"

// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on
#include <io.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <iostream>

namespace quib::runner::win32 {
namespace {

// Whether the C runtime's stream reaches an operating-system handle. A GUI program
// started without redirection has none for standard output and error.
bool reachesHandle(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return false;
    const std::intptr_t handle = _get_osfhandle(descriptor);
    return handle != -1 && handle != -2;
}

// Points a standard stream at the console; when the console cannot be opened, falls
// back to giving the stream's descriptor what standard output already reaches.
void reopenOnConsole(std::FILE* stream, int descriptor) {
    std::FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened) return;
    _dup2(_fileno(stdout), descriptor);
}

}  // namespace

bool attachConsole() {
    bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached && IsDebuggerPresent()) attached = AllocConsole() != 0;
    if (!attached) return false;

    if (!reachesHandle(stdout)) reopenOnConsole(stdout, 1);
    if (!reachesHandle(stderr)) reopenOnConsole(stderr, 2);
    // The C++ streams write through the C streams again, and forget failures from the
    // time before the console existed.
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
    std::wcout.clear();
    std::wcerr.clear();
    std::wclog.clear();
    return true;
}

ComApartment::ComApartment() {
    // S_FALSE (already initialised the same way on this thread) still needs its matching
    // CoUninitialize; RPC_E_CHANGED_MODE does not.
    m_initialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (m_initialized) CoUninitialize();
}

std::string utf8FromUtf16(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int wideLength = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength,
                                            result.data(), length, nullptr, nullptr);
    if (written != length) return {};
    return result;
}

std::vector<std::string> commandLineArguments() {
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments) return {};
    std::vector<std::string> result;
    if (count > 1) result.reserve(static_cast<std::size_t>(count - 1));
    for (int i = 1; i < count; ++i) result.push_back(utf8FromUtf16(arguments[i]));
    LocalFree(arguments);
    return result;
}

int primaryScreenWidthPixels() {
    return GetSystemMetrics(SM_CXSCREEN);
}

}  // namespace quib::runner::win32
