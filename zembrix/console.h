#pragma once

#include <QString>

namespace zembrix {

// One line of diagnostics on standard output, flushed at once so that a reader of
// the pipe (the end-to-end robots, a user's terminal) sees each line as it happens.
void printLine(const QString& line);

// One line on standard error, for failures.
void printError(const QString& line);

}  // namespace zembrix
