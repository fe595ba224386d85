#include <QString>
#include <optional>

#include "runner/native_process_win32.h"
#include "runner/process_setup.h"

namespace quib::runner {
namespace {
// COM for the main thread, from prepareProcess to finishProcess. Qt initialises OLE on
// the same apartment later and balances its own call when the application object goes.
std::optional<win32::ComApartment> comApartment;
}  // namespace

void prepareProcess() {
    win32::attachConsole();
    comApartment.emplace();
}

void finishProcess() { comApartment.reset(); }

// argv holds the arguments in the ANSI code page, which cannot carry every name; the
// UTF-16 command line of the process has them all.
QStringList applicationArguments(int, char**) {
    QStringList arguments;
    for (const std::string& argument : win32::commandLineArguments()) arguments << QString::fromStdString(argument);
    return arguments;
}

int primaryScreenWidthPixels() { return win32::primaryScreenWidthPixels(); }

}  // namespace quib::runner
