/*
 * Writes diagnostics as UTF-8 lines to the standard streams.
 */
#include "zembrix/console.h"

#include <cstdio>

namespace zembrix {

namespace {

void writeLine(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    // Written by byte count, so a null character inside the line does not end it early.
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

}  // namespace

void printLine(const QString& line) { writeLine(stdout, line); }

void printError(const QString& line) { writeLine(stderr, line); }

}  // namespace zembrix
