/*
 * Puts each child started through endsWithTest in a process group of its own and asks the kernel
 * to signal it if the test dies. While the child runs, its group is recorded in a 64-slot table.
 * The first recorded group installs handlers for abort, terminate, interrupt, hangup and quit;
 * each signals every recorded group, restores the earlier handler and raises the signal again.
 */
#include "common/childends.h"

#include <QVariant>

#include <atomic>
#include <csignal>
#include <mutex>

#include <sys/prctl.h>
#include <unistd.h>

namespace vttest {

namespace {

// Read from a signal handler: fixed slots, no allocation, no lock.
constexpr int kSlots = 64;
// A slot holding 0 is free; groups past the 64th are not recorded.
std::atomic<pid_t> groups[kSlots];
std::atomic<int> sigOf[kSlots];

constexpr int kCaught[] = {SIGABRT, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
struct sigaction before[sizeof kCaught / sizeof kCaught[0]];

void endGroups(int sig)
{
    for (int i = 0; i < kSlots; ++i) {
        const pid_t g = groups[i].load();
        if (g > 0)
            ::kill(-g, sigOf[i].load());
    }
    // Then on as before: QtTest's own handler, or the default action.
    for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i)
        if (kCaught[i] == sig)
            ::sigaction(sig, &before[i], nullptr);
    ::raise(sig);
}

void catchEnds()
{
    static std::once_flag once;
    // Installing twice would save endGroups itself as the earlier action, and the re-raise would
    // loop.
    std::call_once(once, [] {
        for (size_t i = 0; i < sizeof kCaught / sizeof kCaught[0]; ++i) {
            struct sigaction a {};
            a.sa_handler = endGroups;
            sigemptyset(&a.sa_mask);
            ::sigaction(kCaught[i], &a, &before[i]);
        }
    });
}

} // namespace

void endWithTest(pid_t parent, int sig)
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, sig);
    // Covers a parent that died before prctl took effect: the child exits with 127 rather than
    // outlive it.
    if (::getppid() != parent)
        ::_exit(127);
}

void endsWithTest(QProcess &p, int sig)
{
    p.setChildProcessModifier([parent = ::getpid(), sig] { endWithTest(parent, sig); });
    // Its id is gone from the QProcess once it has ended.
    QObject::connect(&p, &QProcess::started, &p, [&p, sig] {
        p.setProperty("vtGroup", p.processId());
        ownGroup(pid_t(p.processId()), sig);
    });
    // What it leaves behind when it ends goes with it.
    QObject::connect(&p, &QProcess::finished, &p, [&p, sig] { endGroup(p, sig); });
}

void endGroup(QProcess &p, int sig)
{
    const pid_t g = pid_t(p.property("vtGroup").toLongLong());
    if (g <= 0)
        return;
    // A signal of 0 only forgets the group.
    if (sig)
        ::kill(-g, sig);
    groupEnded(g);
    // Cleared, so a second call returns early.
    p.setProperty("vtGroup", QVariant());
}

void ownGroup(pid_t pgid, int sig)
{
    if (pgid <= 0)
        return;
    catchEnds();
    for (int i = 0; i < kSlots; ++i) {
        pid_t free = 0;
        if (groups[i].compare_exchange_strong(free, pgid)) {
            sigOf[i].store(sig);
            return;
        }
    }
}

void groupEnded(pid_t pgid)
{
    if (pgid <= 0)
        return;
    for (int i = 0; i < kSlots; ++i) {
        pid_t owned = pgid;
        if (groups[i].compare_exchange_strong(owned, 0))
            return;
    }
}

} // namespace vttest
