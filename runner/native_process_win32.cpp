#include "runner/native_process_win32.h"

// windows.h first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on
#include <io.h>

#include <climits>
#include <cstdio>
#include <iostream>

namespace quib::runner::win32 {
namespace {

// Whether the process was given a standard handle (output redirected to a file or a pipe).
// A GUI program started without redirection has none.
bool hasStandardHandle(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool reopenOnConsole(std::FILE* stream) {
    std::FILE* reopened = nullptr;
    return freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened != nullptr;
}

}  // namespace

bool attachConsole() {
    // Looked at before attaching: attaching fills in the handles that were missing.
    const bool outputElsewhere = hasStandardHandle(STD_OUTPUT_HANDLE);
    const bool errorElsewhere = hasStandardHandle(STD_ERROR_HANDLE);

    bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    if (!attached && IsDebuggerPresent()) attached = AllocConsole() != 0;
    if (!attached) return false;

    // Streams the user redirected stay where they lead. When the console cannot be opened
    // for standard error, it shares standard output's descriptor. The C runtime ends the
    // process when handed a descriptor that is not open, so a descriptor is only copied
    // once standard output is known to work.
    const bool outputWorks = outputElsewhere || reopenOnConsole(stdout);
    if (!errorElsewhere && !reopenOnConsole(stderr) && outputWorks) _dup2(_fileno(stdout), 2);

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
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string result(static_cast<std::size_t>(length), '\0');
    const int written = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), wideLength, result.data(),
                                            length, nullptr, nullptr);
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

int primaryScreenWidthPixels() { return GetSystemMetrics(SM_CXSCREEN); }

}  // namespace quib::runner::win32
