// What a test starts ends with it, however the test ends: the program copies,
// X servers, window managers and tools it runs. A child started through these
// leads a process group of its own (what it starts in turn goes with it) and
// is sent a signal by the kernel when the test process ends, killed outright
// included (a ctest time-out). While the test process can still act (QtTest's
// function time-out aborts it; Ctrl+C, a plain kill), it sends each group it
// still owns that group's signal on its way out.
#pragma once

#include <QProcess>

#include <sys/types.h>

namespace vttest {

// Call in a child just forked, before exec: `parent` is the test's pid, read
// before the fork (a test gone by then ends the child at once); `sig` is what
// the child gets when the test ends: SIGTERM for a server that tidies its
// socket away on it, SIGKILL for a program copy.
void endWithTest(pid_t parent, int sig);
// A QProcess whose child is started so, and whose group is owned while it runs.
void endsWithTest(QProcess &p, int sig);
// What is left of such a QProcess's group (what its child started and left
// behind) is sent `sig` (none when 0), and the group is no longer owned.
void endGroup(QProcess &p, int sig);

// The process groups the test owns: each is sent its signal should the test
// end abnormally. A group is owned from its start until it has ended.
void ownGroup(pid_t pgid, int sig);
void groupEnded(pid_t pgid);

} // namespace vttest
