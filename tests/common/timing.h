// Timing checks that hold on a loaded machine. A check whose verdict rests on
// how much time passed measures that time itself. An attempt counts for
// nothing only on a measure the program cannot move: a stall of a thread the
// machine kept from running (the simulated unit's, the relay's, the test's),
// the line's own lateness. The program's own time (how long it took to read,
// to answer, to give up) never excuses: where that is what the check is
// about, a failure past the bound is a failure. Each attempt that counts for
// nothing is printed with the measure that excused it; an attempt that gives
// no measure fails the test, and when every attempt was excused the check is
// reported as skipped with the last measure, never as passed.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <QtGlobal>

#include <cstdio>
#include <string>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

namespace vt::test {

// How long a thread has waited for a processor in all, in nanoseconds, from
// the kernel's count in its schedstat file ("/proc/thread-self/schedstat" for
// the calling thread); -1 where the kernel does not say.
inline qint64 runDelayNs(const char *schedstatPath)
{
    FILE *f = std::fopen(schedstatPath, "r");
    if (!f)
        return -1;
    unsigned long long run = 0, wait = 0;
    const int got = std::fscanf(f, "%llu %llu", &run, &wait);
    std::fclose(f);
    return got == 2 ? qint64(wait) : -1;
}

// What excuses the attempt under way, as its measure says it.
inline QString &attemptExcuse()
{
    static QString excuse;
    return excuse;
}

// An attempt that comes to no verdict says why here, with the measure that
// excuses it (a stall and its margin), before it returns without setting its
// flag; untilConclusive prints it.
inline void excuseAttempt(const QString &measure) { attemptExcuse() = measure; }

// Runs `attempt` until one comes to a verdict: the attempt sets its flag once
// the times it measured let it check what it set out to check. A failed check
// inside an attempt ends the test function at once. Every attempt that comes
// to no verdict is printed with its excuse; one that names no excuse is a
// failure (nothing shows that the machine, not the program, kept it from a
// verdict). When every attempt was excused the test function is marked
// skipped; what it does after this call (putting back what it set) still
// runs.
// `between` runs before every attempt after the first (to put the case back
// as it was at the start).
inline void untilConclusive(const std::function<void(bool &conclusive)> &attempt, int tries = 20,
                            const std::function<void()> &between = {})
{
    QString last;
    for (int i = 0; i < tries; ++i) {
        if (i > 0 && between)
            between();
        bool conclusive = false;
        attemptExcuse().clear();
        attempt(conclusive);
        if (conclusive || QTest::currentTestFailed())
            return;
        if (attemptExcuse().isEmpty()) {
            QTest::qFail(qPrintable(QStringLiteral("Attempt %1 of %2 came to no verdict and named no measure that "
                                                   "excuses it")
                                        .arg(i + 1)
                                        .arg(tries)),
                         __FILE__, __LINE__);
            return;
        }
        last = attemptExcuse();
        qInfo("Attempt %d of %d counts for nothing: %s", i + 1, tries, qPrintable(last));
    }
    QSKIP(qPrintable(QStringLiteral("No attempt came to a verdict: the machine was too busy to check this timing "
                                    "(the last: %1).")
                         .arg(last)));
}

// The longest single stall of the thread that made it, while it lives: the
// longest stretch in which the machine kept that thread from running although
// it was ready to (it waited for a processor). A thread of its own reads the
// kernel's count of that waiting every few milliseconds; a stall is a run of
// readings in which the count grew by nearly all the time that passed. It
// measures the machine, not the work: how long the program itself took to do
// something does not count, so a slow program is never excused by it. An
// operation with real-time limits (an answer within 2 s, a quiet gap of
// 250 ms) that fails while no stall came near its smallest limit failed on its
// own account.
//
// It measures the thread that made it, or the thread `tid` of this process
// (a simulated unit's own thread, say).
class StallMeter {
public:
    explicit StallMeter(pid_t tid = ::gettid())
        : path_(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid).toStdString())
    {
        if (delayNs() < 0)
            return;
        available_ = true;
        sampler_ = std::thread([this] {
            using clock = std::chrono::steady_clock;
            auto lastAt = clock::now();
            qint64 lastDelay = delayNs(), run = 0;
            while (!done_.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const auto at = clock::now();
                const qint64 delay = delayNs();
                const qint64 wall = std::chrono::duration_cast<std::chrono::nanoseconds>(at - lastAt).count();
                if (delay >= 0 && wall > 0) {
                    // Waiting for a processor for most of this stretch.
                    run = delay - lastDelay >= wall * 8 / 10 ? run + wall : 0;
                    if (run / 1000000 > longest_.load())
                        longest_.store(run / 1000000);
                }
                lastAt = at;
                lastDelay = delay;
            }
        });
    }
    ~StallMeter()
    {
        done_.store(true);
        if (sampler_.joinable())
            sampler_.join();
    }
    StallMeter(const StallMeter &) = delete;
    StallMeter &operator=(const StallMeter &) = delete;

    // Where the kernel does not say, nothing is measured and every attempt
    // counts.
    bool available() const { return available_; }
    qint64 longestMs() const { return longest_.load(); }
    // From now on: the longest stall is measured afresh.
    void reset() { longest_.store(0); }
    // Whether a stall as long as `marginMs` came: the attempt proves nothing.
    bool stalledPast(qint64 marginMs) const { return longestMs() >= marginMs; }

private:
    qint64 delayNs() const { return runDelayNs(path_.c_str()); }

    std::string path_;
    bool available_ = false;
    std::atomic<bool> done_{false};
    std::atomic<qint64> longest_{0};
    std::thread sampler_;
};

// Lets the event loop run until `clock` reads at least `ms`, then once more.
// Returns the reading taken just before that last pass: every timer due by
// then has fired when this returns.
inline qint64 runEventsUntil(const QElapsedTimer &clock, qint64 ms)
{
    for (qint64 left = ms - clock.elapsed(); left > 0; left = ms - clock.elapsed())
        QTest::qWait(int(left));
    const qint64 at = clock.elapsed();
    QCoreApplication::processEvents();
    return at;
}

} // namespace vt::test
