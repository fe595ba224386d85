#pragma once

#include <QString>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quib::testing {

// Starts a program for a test with fork() and exec (not QProcess: QProcess starts
// children with clone(CLONE_VM | CLONE_VFORK), which ThreadSanitizer does not follow,
// and from then on it misreads the locking in the whole process).
//
// The child gets exactly `environment`, standard input from /dev/null and its output
// appended to `logFile`, never the test's own output (ctest waits for every holder
// of that pipe). It runs in a process group of its own, so that killProcessGroup()
// reaches whatever it starts, and it gets SIGKILL when the thread that started it
// ends, however that happens. Answers its pid, or -1 with errno set.
pid_t spawnChild(std::vector<std::string> arguments, std::vector<std::string> environment, const QString& logFile);

// Waits up to `timeoutMs` for the child to exit. Answers its exit code, or -1 when it
// was still running (it is then killed) or ended by a signal.
int waitForExit(pid_t child, int timeoutMs);

// Kills the child's process group and reaps the child.
void killProcessGroup(pid_t child);

// "PATH=..." as this process has it, for a child's environment.
std::string searchPathEntry();

}  // namespace quib::testing
