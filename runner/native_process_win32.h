#pragma once

// Start-up duties of quib on Windows, written against the Windows API alone (no Qt) so
// that they can be compiled anywhere a MinGW-w64 cross compiler is at hand.

#include <string>
#include <string_view>
#include <vector>

namespace quib::runner::win32 {

// Gives the process a console for its standard output and error: the console of the
// process that started it (a command prompt), or a new one when none is there and a
// debugger is attached. Streams that already lead somewhere (redirected to a file or a
// pipe) are left alone. Answers whether a console is attached.
bool attachConsole();

// The COM apartment of the main thread: single-threaded, as the shell and the Windows
// dialogs that Qt uses require.
class ComApartment {
public:
    ComApartment();
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // False when COM could not be initialised for the thread (for example because another
    // apartment kind was chosen before); it is then not uninitialised either.
    bool initialized() const { return m_initialized; }

private:
    bool m_initialized = false;
};

// UTF-8 text of a UTF-16 text; empty when the text holds invalid UTF-16 (a lone surrogate).
std::string utf8FromUtf16(std::wstring_view text);

// The process's command-line arguments after the program name, split the way the shell
// splits them, as UTF-8. An argument that is not valid UTF-16 becomes an empty text.
std::vector<std::string> commandLineArguments();

// Width of the primary screen in device pixels.
int primaryScreenWidthPixels();

}  // namespace quib::runner::win32
