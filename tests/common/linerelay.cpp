#include "common/linerelay.h"

#include "common/devicethread.h"
#include "common/signalswait.h"
#include "common/timing.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace vttest {

namespace {

constexpr int kHoldSignal = SIGUSR2;
// Characters written in one go towards the program: a serial line's driver
// hands them on a few at a time.
constexpr qsizetype kPieceMax = 8;

std::atomic<int> holdForMs{0};

// Runs on the held thread: it does nothing but sleep, as a thread that gets
// no processor.
void onHoldSignal(int)
{
    const int saved = errno;
    const int ms = holdForMs.load();
    timespec left{ms / 1000, long(ms % 1000) * 1000000L};
    while (::nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
    errno = saved;
}

qint64 nowNs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

void setRaw(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B4800);
        ::cfsetospeed(&tio, B4800);
        ::tcsetattr(fd, TCSANOW, &tio);
    }
}

// Writes all of it to a non-blocking descriptor; false when it is gone.
bool writeAll(int fd, const char *data, qsizetype size)
{
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 5);
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

LineRelay::LineRelay() : held_(::pthread_self())
{
    struct sigaction sa{};
    sa.sa_handler = onHoldSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(kHoldSignal, &sa, nullptr);
}

LineRelay::~LineRelay() { stop(); }

bool LineRelay::start(const QString &unitPort, QString *why)
{
    stop();
    const auto fail = [why](const QString &what) {
        if (why)
            *why = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    };
    unitFd_ = ::open(QFile::encodeName(unitPort).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (unitFd_ < 0)
        return fail(QStringLiteral("the unit's port ") + unitPort);
    setRaw(unitFd_);
    int slave = -1;
    char name[256] = {};
    if (::openpty(&masterFd_, &slave, name, nullptr, nullptr) != 0)
        return fail(QStringLiteral("a pseudo-terminal"));
    setRaw(slave);
    ::close(slave);
    ::fcntl(masterFd_, F_SETFL, ::fcntl(masterFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(masterFd_, F_SETFD, FD_CLOEXEC);
    if (::pipe2(wakeFds_, O_NONBLOCK | O_CLOEXEC) != 0)
        return fail(QStringLiteral("a pipe"));
    slavePath_ = QString::fromLocal8Bit(name);
    held_ = ::pthread_self();
    done_.store(false);
    resetStalls();
    {
        const SignalsWait wait;
        const std::lock_guard lock(mutex_);
        carried_.clear();
    }
    startNs_ = nowNs();
    sentNs_ = 0;
    arrivedNs_ = 0;
    lastWriteNs_ = 0;
    linesSinceHold_ = 0;
    restUntilNs_ = 0;
    linesSinceRest_ = 0;
    thread_ = std::thread([this] { run(); });
    return true;
}

void LineRelay::stop()
{
    if (thread_.joinable()) {
        done_.store(true);
        const char c = 0;
        (void)!::write(wakeFds_[1], &c, 1);
        thread_.join();
    }
    for (int *fd : {&unitFd_, &masterFd_, &wakeFds_[0], &wakeFds_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    queue_.clear();
}

void LineRelay::holdThreadOnAnswer(char key, const QByteArray &answer, int ms)
{
    {
        const SignalsWait wait;
        const std::lock_guard lock(mutex_);
        keyAnswer_ = answer;
        keyHoldDue_ = false;
    }
    keyHoldMs_.store(ms);
    keyHold_.store(ms > 0 ? int(static_cast<unsigned char>(key)) : -1);
}

void LineRelay::holdThreadEveryLines(int everyLines, int ms, const QByteArray &still)
{
    {
        const SignalsWait wait;
        const std::lock_guard lock(mutex_);
        linesStill_ = still;
    }
    linesHoldMs_.store(ms);
    linesHold_.store(ms > 0 ? everyLines : 0);
}

void LineRelay::holdThreadNow(int ms) { hold(ms); }

void LineRelay::hold(int ms)
{
    if (ms <= 0)
        return;
    holdForMs.store(ms);
    holds_.fetch_add(1);
    ::pthread_kill(held_, kHoldSignal);
}

void LineRelay::discardHeld()
{
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    queue_.clear();
    heldBack_.store(false);
}

void LineRelay::resetStalls()
{
    longestStallNs_.store(0);
    longestLateNs_.store(0);
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    pauses_.clear();
}

QString LineRelay::pauses() const
{
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    QStringList out;
    for (const Pause &p : pauses_)
        out << QStringLiteral("%1 ms up to %2 ms (%3 characters waiting)").arg(p.ms).arg(p.endMs).arg(p.waiting);
    return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
}

qint64 LineRelay::msNow() const { return (nowNs() - startNs_) / 1000000; }

qint64 LineRelay::longestLateMs() const
{
    qint64 late = longestLateNs_.load();
    // Text overdue now is a pause under way.
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    if (!queue_.isEmpty() && !heldBack_.load() && pace_.load() > 0)
        late = std::max(late, nowNs() - std::max(sentNs_, arrivedNs_));
    return late / 1000000;
}

QString LineRelay::timeline(qint64 fromMs) const
{
    const auto shown = [](const QByteArray &b) {
        QString t = QString::fromLatin1(b.left(40));
        t.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
        return t + (b.size() > 40 ? QStringLiteral("...") : QString());
    };
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    QStringList out;
    for (qsizetype i = 0; i < carried_.size(); ++i) {
        const Carried &c = carried_[i];
        if (c.ms < fromMs)
            continue;
        if (c.way == Way::Key) {
            out << QStringLiteral("%1 ms key %2").arg(c.ms).arg(shown(c.bytes));
            continue;
        }
        if (c.way == Way::FromUnit) {
            out << QStringLiteral("%1 ms the unit said %2 (%3)").arg(c.ms).arg(c.bytes.size()).arg(shown(c.bytes));
            continue;
        }
        QByteArray run = c.bytes;
        qint64 last = c.ms;
        while (i + 1 < carried_.size() && carried_[i + 1].way == Way::ToProgram
               && carried_[i + 1].ms - last < kPauseShownMs) {
            last = carried_[++i].ms;
            run += carried_[i].bytes;
        }
        out << QStringLiteral("%1-%2 ms text %3 (%4)").arg(c.ms).arg(last).arg(run.size()).arg(shown(run));
    }
    // The last of it, where a failure shows.
    constexpr qsizetype kShown = 60;
    return (out.size() > kShown ? QStringLiteral("... | ") : QString())
        + out.mid(std::max<qsizetype>(0, out.size() - kShown)).join(QStringLiteral(" | "));
}

QByteArray LineRelay::toProgram() const
{
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    return toProgram_;
}

QByteArray LineRelay::toUnit() const
{
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    return toUnit_;
}

qsizetype LineRelay::waiting() const
{
    const SignalsWait wait;
    const std::lock_guard lock(mutex_);
    return queue_.size();
}

bool LineRelay::carryToUnit()
{
    char buf[256];
    const ssize_t n = ::read(masterFd_, buf, sizeof buf);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    {
        const std::lock_guard lock(mutex_);
        toUnit_.append(buf, n);
        carried_.append({(nowNs() - startNs_) / 1000000, Way::Key, QByteArray(buf, n)});
    }
    if (!writeAll(unitFd_, buf, n))
        return false;
    const int key = keyHold_.load();
    if (key >= 0 && std::find(buf, buf + n, char(key)) != buf + n) {
        const std::lock_guard lock(mutex_);
        keyHoldDue_ = true;
    }
    return true;
}

bool LineRelay::readUnit()
{
    char buf[4096];
    const ssize_t n = ::read(unitFd_, buf, sizeof buf);
    if (n <= 0)
        return n < 0 && (errno == EAGAIN || errno == EINTR);
    bool answered = false;
    {
        const std::lock_guard lock(mutex_);
        const qint64 at = nowNs();
        if (queue_.isEmpty())
            arrivedNs_ = at;
        queue_.append(buf, n);
        carried_.append({(at - startNs_) / 1000000, Way::FromUnit, QByteArray(buf, n)});
        // Only the answer itself: a shot the unit fired before it read the
        // key would hold the unit too, and the program would wait for an
        // answer the unit has not given.
        answered = keyHoldDue_ && QByteArrayView(buf, n).contains(keyAnswer_);
        if (answered)
            keyHoldDue_ = false;
    }
    // The unit has answered the key: its answer is in the relay, on its way
    // to the program, when the program's thread stops.
    if (answered)
        hold(keyHoldMs_.load());
    return true;
}

void LineRelay::paceOut(qint64 now)
{
    if (now < restUntilNs_)
        return;
    // After a rest, what the line carried meanwhile comes at once.
    const bool burst = std::exchange(restUntilNs_, 0) != 0;
    QByteArray piece;
    {
        const std::lock_guard lock(mutex_);
        if (queue_.isEmpty() || heldBack_.load())
            return;
        const int pace = pace_.load();
        const int linesLeft = linesLeft_.load();
        if (linesLeft <= 0 && (releaseAll_.exchange(false) || pace <= 0 || burst)) {
            piece = queue_;
        } else {
            // The line rests when there is nothing to say; it does not save
            // up time to send a burst later. While text waits, its clock
            // runs from when each piece was due, not from when this thread
            // came round to it: a late pass here costs the line no time, and
            // what fell due meanwhile follows at once, as the bytes of a
            // cable would be in the port by then.
            const qint64 dueNs = std::max(sentNs_, arrivedNs_);
            if (dueNs > now)
                return;
            // How long past its time this piece goes: the line paused.
            const qint64 late = now - dueNs;
            if (late > longestLateNs_.load())
                longestLateNs_.store(late);
            // A pause begins with a piece due after the last went; the
            // pieces behind it, catching up, are the same pause.
            if (late >= kPauseShownMs * 1000000LL && dueNs >= lastWriteNs_)
                pauses_.append({(now - startNs_) / 1000000, late / 1000000, queue_.size()});
            lastWriteNs_ = now;
            piece = queue_.left(kPieceMax);
            // Lines counted out end at their last line end.
            if (linesLeft > 0) {
                qsizetype end = -1;
                for (int n = 0; n < linesLeft; ++n)
                    if ((end = piece.indexOf('\n', end + 1)) < 0)
                        break;
                if (end >= 0) {
                    piece.truncate(end + 1);
                    heldBack_.store(true);
                    linesLeft_.store(0);
                } else {
                    linesLeft_.store(linesLeft - int(piece.count('\n')));
                }
            }
            sentNs_ = dueNs;
            if (pace > 0)
                sentNs_ += piece.size() * 1000000000LL / pace;
        }
        queue_.remove(0, piece.size());
        toProgram_ += piece;
        carried_.append({(now - startNs_) / 1000000, Way::ToProgram, piece});
    }
    if (!writeAll(masterFd_, piece.constData(), piece.size()))
        return;
    if (const int restEvery = restLines_.load(); restEvery > 0) {
        linesSinceRest_ += int(piece.count('\n'));
        if (linesSinceRest_ >= restEvery) {
            linesSinceRest_ = 0;
            restUntilNs_ = nowNs() + qint64(restMs_.load()) * 1000000;
            rests_.fetch_add(1);
        }
    }
    const int every = linesHold_.load();
    if (every > 0) {
        linesSinceHold_ += int(piece.count('\n'));
        // Only while the line goes on carrying the answer the unit has
        // given: the program is held, the unit is not.
        bool still = false;
        {
            const std::lock_guard lock(mutex_);
            still = queue_.contains(linesStill_);
        }
        if (linesSinceHold_ >= every && still) {
            linesSinceHold_ = 0;
            hold(linesHoldMs_.load());
        }
    }
}

void LineRelay::run()
{
    runAheadOfTheMachine();
    bool unitOpen = true;
    qint64 delay = vt::test::runDelayNs("/proc/thread-self/schedstat");
    while (!done_.load()) {
        if (const qint64 d = vt::test::runDelayNs("/proc/thread-self/schedstat"); d >= 0 && delay >= 0) {
            if (d - delay > longestStallNs_.load())
                longestStallNs_.store(d - delay);
            delay = d;
        }
        // The program has not opened its side yet (or has closed it): the
        // master reports a hang-up until it does.
        pollfd probe{masterFd_, POLLIN, 0};
        ::poll(&probe, 1, 0);
        const bool peer = !(probe.revents & POLLHUP);
        qint64 waitNs = 20000000; // a look now and then at a hang-up that ends
        const qint64 now = nowNs();
        if (peer) {
            paceOut(now);
            const std::lock_guard lock(mutex_);
            if (!queue_.isEmpty() && !heldBack_.load())
                waitNs = std::clamp<qint64>(std::max(sentNs_, restUntilNs_) - nowNs(), 0, waitNs);
            else if (heldBack_.load() || releaseAll_.load())
                waitNs = 2000000;
        }
        pollfd p[3] = {{wakeFds_[0], POLLIN, 0},
                       {unitOpen ? unitFd_ : -1, POLLIN, 0},
                       {peer ? masterFd_ : -1, POLLIN, 0}};
        ::poll(p, 3, int(std::max<qint64>(waitNs / 1000000, waitNs > 0 ? 1 : 0)));
        if (p[1].revents & (POLLIN | POLLHUP | POLLERR))
            unitOpen = readUnit() && !(p[1].revents & (POLLHUP | POLLERR));
        if (peer && (p[2].revents & POLLIN))
            carryToUnit();
    }
}

} // namespace vttest
