#include "runner/process_setup.h"

#include <QString>

namespace quib::runner {

// Standard output and error already reach the terminal that started the process.
void prepareProcess() {}
void finishProcess() {}

QStringList applicationArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

}  // namespace quib::runner
