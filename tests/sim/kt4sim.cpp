/*
 * Simulates a serial chronograph unit on a pseudo-terminal. A program opens the slave path, and
 * every byte it writes is timestamped, logged and passed to a key handler. The handler changes the
 * simulated unit and queues text replies. pump() writes those queued segments to the master side
 * at the configured baud rate, honouring per-reply delays, chunking and line holds. The unit's
 * state is read and changed under one mutex taken through Lock. Timers, the read notifier and the
 * pump live on home_, which runOnOwnThread can move to a dedicated thread; other threads reach it
 * through onUnit or kick.
 */
#include "sim/kt4sim.h"

#include "chrono/modCroProt.h"
#include "common/devicethread.h"
#include "common/signalswait.h"
#include "common/timing.h"

#include <QSocketNotifier>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

namespace vt::sim {

namespace {

// Pads to at least two digits without cutting longer numbers: 7 gives "07", 123 stays "123".
QByteArray two(int n) { return QByteArray::number(n).rightJustified(2, '0'); }
QByteArray onOff(bool on) { return on ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF"); }

// Strings per folder and shots per string that the unit offers.
const QList<QPair<int, int>> kStringSizes = {{40, 4}, {20, 8}, {13, 12}, {10, 16},
                                              {8, 20},  {6, 26}, {5, 32},  {4, 40}};
// Size of the settings grid; menu moves clamp the column and row to 0..5.
constexpr int kMenuCols = 6, kMenuRows = 6;
// Upper bound for the power-down time cell: 3 h 51 min, that is 231 minutes.
constexpr int kMaxPwrMinutes = 3 * 60 + 51;

// Label for a byte in the log file. Named controls come first, then caret notation for other
// control bytes (0x03 + 0x40 gives "^C"), then quoted printable characters, and "-" for 0x7F and
// above.
QByteArray keyName(unsigned char b)
{
    switch (b) {
    case 0x0D: return "CR";
    case 0x0A: return "LF";
    case 0x1B: return "ESC";
    case 0x08: return "BS";
    default: break;
    }
    if (b < 0x20)
        return QByteArray("^") + char(b + 0x40);
    if (b >= 0x20 && b < 0x7F)
        return QByteArray("'") + char(b) + '\'';
    return "-";
}

} // namespace

// The unit's state held by the calling thread while the lock lives. A thread
// other than the unit's keeps its asynchronous signals waiting meanwhile: a
// test holds the program's thread with a signal whose handler sleeps, and
// that sleep must not fall while the unit waits for its state.
class Kt4Sim::Lock {
public:
    // wait_ is built before the mutex is locked and destroyed after the destructor body unlocks
    // it, so signals are held back for the whole wait and hold.
    explicit Lock(const Kt4Sim *sim) : wait_(!sim->onUnitThread()), sim_(sim) { sim_->mutex_.lock(); }
    ~Lock() { sim_->mutex_.unlock(); }
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;

private:
    // Given true only when the lock is taken off the unit's thread.
    const vttest::SignalsWait wait_;
    const Kt4Sim *sim_;
};

// Shots are keyed by folder * 100 + string, so folder 3, string 12 is key 312. A missing key reads
// as an empty list, which gives 0.
int Unit::liveCount(int fol, int str) const
{
    int n = 0;
    for (const StoredShot &s : disk.value(fol * 100 + str))
        n += s.deleted ? 0 : 1;
    return n;
}

// home_ has no parent, so it can be moved to another thread with moveToThread. The timers are its
// children and move with it.
Kt4Sim::Kt4Sim(QObject *parent) : QObject(parent), home_(new QObject)
{
    // Must be set before reset(): its Lock asks whether the caller is on the unit's thread.
    unitThread_.store(QThread::currentThread());
    reset();

    // Each of the unit's own events runs with its state held.
    const auto held = [this](void (Kt4Sim::*step)()) {
        // Wraps a member step in a closure that takes the state first, so a timer slot never
        // touches the unit unlocked.
        return [this, step] {
            const Lock hold(this);
            (this->*step)();
        };
    };
    peerTimer_ = new QTimer(home_);
    // Polls for a program opening the slave side; setPeer stops this poll once one is seen and
    // restarts it when the peer goes.
    peerTimer_->setInterval(10);
    connect(peerTimer_, &QTimer::timeout, home_, held(&Kt4Sim::checkPeer));
    sendTimer_ = new QTimer(home_);
    sendTimer_->setSingleShot(true);
    // Pacing schedules sends a few milliseconds apart, so the coarse default timer type would
    // distort the line's timing.
    sendTimer_->setTimerType(Qt::PreciseTimer);
    connect(sendTimer_, &QTimer::timeout, home_, held(&Kt4Sim::pump));
    talkTimer_ = new QTimer(home_);
    // Drives talkOn, which only speaks when the neverStops option is set.
    talkTimer_->setInterval(10);
    connect(talkTimer_, &QTimer::timeout, home_, held(&Kt4Sim::talkOn));
    shotTimer_ = new QTimer(home_);
    // Its interval is set in open() and refreshed by autoShot on every tick.
    connect(shotTimer_, &QTimer::timeout, home_, held(&Kt4Sim::autoShot));
}

// stop() closes the port and joins the talker, and runOnOwnThread(false) brings home_ back and
// ends its thread. A pass hold still open is released before home_ and its children are deleted.
Kt4Sim::~Kt4Sim()
{
    stop();
    runOnOwnThread(false);
    dropPassHold();
    delete home_;
}

// unitThread_ is atomic because runOnOwnThread changes it while other threads ask this.
bool Kt4Sim::onUnitThread() const { return QThread::currentThread() == unitThread_.load(); }

// Runs fn with the state held, on the unit's thread, and returns only after it has run. fn can be
// captured by reference because the caller waits for the call.
void Kt4Sim::onUnit(const std::function<void()> &fn)
{
    if (onUnitThread()) {
        const Lock hold(this);
        fn();
        return;
    }
    // The unit's thread may be waiting for the state this thread holds.
    dropPassHold();
    // A blocking queued call on this object's own thread would wait on itself forever; the branch
    // above prevents that case.
    QMetaObject::invokeMethod(
        home_,
        [this, &fn] {
            const Lock hold(this);
            fn();
        },
        Qt::BlockingQueuedConnection);
}

// Coalesces pump requests from other threads. While a queued pump is pending, further calls queue
// nothing.
void Kt4Sim::kick()
{
    if (std::exchange(kickPending_, true))
        return;
    QMetaObject::invokeMethod(
        home_,
        [this] {
            const Lock hold(this);
            // Cleared before pumping, so a request made during this pump queues another pass.
            kickPending_ = false;
            pump();
        },
        Qt::QueuedConnection);
}

// Lets options() and unit() return references into the state to the creating thread. The mutex is
// taken and kept until that thread's event loop runs the queued dropPassHold, which is the end of
// the current pass. Further calls in the same pass find passHeld_ set and take nothing.
void Kt4Sim::holdForThisPass()
{
    if (onUnitThread() || passHeld_)
        return;
    if (QThread::currentThread() != thread())
        qFatal("Kt4Sim: options() and unit() are for the thread that created the simulator and the unit's own");
    // As in Lock, signals are held back before the wait for the mutex starts.
    passWait_ = std::make_unique<vttest::SignalsWait>();
    mutex_.lock();
    passHeld_ = true;
    // Queued to this object, which lives on the creating thread, so it runs once control gets back
    // to that thread's event loop.
    QMetaObject::invokeMethod(this, [this] { dropPassHold(); }, Qt::QueuedConnection);
}

// Safe to call again: only an actual hold is released. The unlock comes before passWait_ ends, in
// the same order as Lock.
void Kt4Sim::dropPassHold()
{
    if (!passHeld_)
        return;
    passHeld_ = false;
    mutex_.unlock();
    passWait_.reset();
}

Options &Kt4Sim::options()
{
    holdForThisPass();
    return opt_;
}

Unit &Kt4Sim::unit()
{
    holdForThisPass();
    return unit_;
}

// Moves the unit's event handling onto a new thread, or back onto the creator's. Asking for the
// current mode does nothing.
void Kt4Sim::runOnOwnThread(bool on)
{
    if (on == (thread_ != nullptr))
        return;
    // The timers go on where home_ goes (moving an object restarts its
    // timers there); the read notifier is made anew there, as it was.
    bool reading = false;
    // Runs with the state held. It records whether reading was on, drops the notifier, moves home_
    // with its timers, and repoints unitThread_ so onUnit and pump aim at the new thread.
    const auto leave = [this, &reading](QThread *to) {
        reading = readNote_ && readNote_->isEnabled();
        delete readNote_;
        readNote_ = nullptr;
        home_->moveToThread(to);
        unitThread_.store(to);
    };
    // Recreates the notifier on whichever thread now runs, only while a port is open.
    const auto arrive = [this, &reading] {
        if (masterFd_ >= 0)
            makeReadNote(reading);
    };
    if (on) {
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("simulated unit"));
        thread_->start();
        {
            const Lock hold(this);
            // Done from this thread while home_ still lives here. After this, onUnitThread() is
            // true only on thread_, so the onUnit below is dispatched there.
            leave(thread_);
        }
        pid_t tid = 0;
        // Runs on the new thread, so the notifier is created there and the thread's own id is
        // taken for the stall meter.
        onUnit([&] {
            arrive();
            tid = ::gettid();
            vttest::runAheadOfTheMachine();
        });
        stalls_ = std::make_unique<vt::test::StallMeter>(tid);
        return;
    }
    stalls_.reset();
    // The move back is pushed from the thread home_ currently lives on. Afterwards unitThread_ is
    // this thread, so the next onUnit(arrive) runs directly here.
    onUnit([&] { leave(thread()); });
    onUnit(arrive);
    // The thread is stopped and joined only once home_ has left it.
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

// The notifier is a child of home_, so it fires on the unit's thread, and each activation reads
// under the lock. It starts as the caller says; setPeer switches it on and off with the peer.
void Kt4Sim::makeReadNote(bool enabled)
{
    readNote_ = new QSocketNotifier(masterFd_, QSocketNotifier::Read, home_);
    readNote_->setEnabled(enabled);
    connect(readNote_, &QSocketNotifier::activated, home_, [this] {
        const Lock hold(this);
        onReadable();
    });
}

bool Kt4Sim::onOwnThread() const { return thread_ != nullptr; }

// Zero whenever the unit runs on the creating thread, where no meter exists.
qint64 Kt4Sim::longestStallMs() const { return stalls_ ? stalls_->longestMs() : 0; }

void Kt4Sim::resetStalls()
{
    if (stalls_)
        stalls_->reset();
}

QString Kt4Sim::portName() const
{
    const Lock hold(this);
    return slavePath_;
}

bool Kt4Sim::peerConnected() const
{
    const Lock hold(this);
    return peer_;
}

qint64 Kt4Sim::msNow() const { return clock_.elapsed(); }

QByteArray Kt4Sim::received() const
{
    const Lock hold(this);
    return rxBytes_;
}

QVector<Kt4Sim::RxByte> Kt4Sim::receiveLog() const
{
    const Lock hold(this);
    return rxLog_;
}

QByteArray Kt4Sim::sent() const
{
    const Lock hold(this);
    return sent_;
}

void Kt4Sim::clearSent()
{
    const Lock hold(this);
    sent_.clear();
}

bool Kt4Sim::isIdle() const
{
    const Lock hold(this);
    return out_.empty();
}

// Restores default options and a fresh unit but keeps the pacing choice. The fixed seed means
// every reset yields the same stored velocities.
void Kt4Sim::reset()
{
    const Lock hold(this);
    const bool paced = opt_.pacing;
    opt_ = Options();
    opt_.pacing = paced;
    unit_ = Unit();
    // Sixty shots are drawn from this seed in folder, string, shot order, at 72, 73 and 74
    // degrees.
    seed_ = 12345;
    // A used eDisk: every folder holds two strings of three shots; the current
    // string is folder 1, string 2.
    for (int f = 1; f <= 10; ++f)
        for (int s = 1; s <= 2; ++s)
            for (int i = 0; i < 3; ++i)
                unit_.shots(f, s).append({nextVelocity(), 72.0 + i, false});
    // Clears the capture block, counters, calibration, logs and outgoing queue. heldUntil_ of -1
    // means no hold is active.
    block_.clear();
    lastShotMs_ = -1;
    shotsFired_ = 0;
    talkCount_ = 0;
    zTries_ = 0;
    calAnswer_.clear();
    typeIndex_ = 0;
    clearReceived();
    sent_.clear();
    out_.clear();
    heldUntil_ = -1;
    lineFreeAt_ = 0;
}

QByteArray Kt4Sim::identification() { return croIdText.toLatin1(); }

// Stopping first means a second start closes the previous pty. open() runs on the unit's thread so
// the notifier is created there.
bool Kt4Sim::start(bool paced, QString *error)
{
    stop();
    bool started = false;
    onUnit([&] { started = open(paced, error); });
    return started;
}

bool Kt4Sim::open(bool paced, QString *error)
{
    opt_.pacing = paced;
    int master = -1, slave = -1;
    char name[256] = {};
    // On failure, errno's text goes to the caller and nothing is opened or started.
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(strerror(errno));
        return false;
    }
    // Raw from the start: no echo, no line-end translation, whoever opens it.
    termios tio {};
    // The settings are applied to the slave, which the program will open; if they can't be read,
    // the slave keeps its defaults.
    if (::tcgetattr(slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B4800);
        ::cfsetospeed(&tio, B4800);
        ::tcsetattr(slave, TCSANOW, &tio);
    }
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    masterFd_ = master;
    slavePath_ = QString::fromLocal8Bit(name);
    clock_.start();
    heldUntil_ = -1;
    lineFreeAt_ = 0;
    // Reading starts disabled; setPeer(true) enables it.
    makeReadNote(false);
    peer_ = false;
    peerTimer_->start();
    talkTimer_->start();
    // Clamped to at least 1 ms, so an everyMs of zero or less does not fire on every event-loop
    // pass.
    shotTimer_->start(qMax(1, opt_.everyMs));
    return true;
}

// The talker is joined before masterFd_ is closed, because it writes through a copy of that
// descriptor.
void Kt4Sim::stop()
{
    finishTalk();
    onUnit([this] {
        peerTimer_->stop();
        sendTimer_->stop();
        talkTimer_->stop();
        shotTimer_->stop();
        delete readNote_;
        readNote_ = nullptr;
        if (masterFd_ >= 0)
            ::close(masterFd_);
        masterFd_ = -1;
        out_.clear();
        peer_ = false;
    });
}

void Kt4Sim::clearReceived()
{
    const Lock hold(this);
    rxBytes_.clear();
    rxLog_.clear();
}

bool Kt4Sim::setLogFile(const QString &path)
{
    const Lock hold(this);
    logFile_.close();
    logFile_.setFileName(path);
    // Unbuffered, so each received-byte line reaches the file as it is written.
    return logFile_.open(QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered);
}

bool Kt4Sim::waitForReceived(int n, int timeoutMs)
{
    // qWaitFor keeps processing events while polling, so queued work for this thread runs,
    // including the release of a pass hold.
    return QTest::qWaitFor([&] { return received().size() >= n; }, timeoutMs);
}

bool Kt4Sim::waitForSent(const QByteArray &text, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            const Lock hold(this);
            return sent_.contains(text);
        },
        timeoutMs);
}

bool Kt4Sim::waitIdle(int timeoutMs)
{
    return QTest::qWaitFor([&] { return isIdle(); }, timeoutMs);
}

bool Kt4Sim::waitForPeer(bool connected, int timeoutMs)
{
    return QTest::qWaitFor([&] { return peerConnected() == connected; }, timeoutMs);
}

// Returns true once the queue is empty. Returns false once sentTotal_ has not moved for stuckMs
// while no hold is active. For example, with stuckMs 500 and a program that stops reading, pump
// keeps meeting EAGAIN and the result is false about 500 ms later.
bool Kt4Sim::waitDrained(int stuckMs)
{
    QElapsedTimer still;
    still.start();
    qint64 carried = -1;
    for (;;) {
        {
            const Lock hold(this);
            if (out_.empty())
                return true;
            // A hold of the line is not the line stuck.
            if (sentTotal_ != carried || clock_.elapsed() < heldUntil_) {
                carried = sentTotal_;
                still.restart();
            } else if (still.elapsed() >= stuckMs) {
                return false;
            }
        }
        // The lock is released between checks so the unit's thread can keep writing.
        QTest::qWait(10);
    }
}

// ---- the line ------------------------------------------------------------

void Kt4Sim::checkPeer()
{
    // Runs from peerTimer_ only while no peer is connected.
    if (masterFd_ < 0 || peer_)
        return;
    // With nobody on the slave side the master reports a hang-up.
    pollfd p {masterFd_, POLLIN, 0};
    // A zero-timeout poll: an error or a hang-up means the program has not opened the slave yet.
    if (::poll(&p, 1, 0) < 0 || (p.revents & POLLHUP))
        return;
    setPeer(true);
    // Bytes already waiting when the peer appears are read at once rather than on the next
    // notifier activation.
    if (p.revents & POLLIN)
        onReadable();
}

// Reading is enabled only while a peer is connected. When the peer is lost, peerTimer_ resumes
// polling for the next open.
void Kt4Sim::setPeer(bool on)
{
    if (peer_ == on)
        return;
    peer_ = on;
    if (readNote_)
        readNote_->setEnabled(on);
    if (on) {
        peerTimer_->stop();
    } else {
        // Whatever was still to be said goes nowhere, as on a real line.
        out_.clear();
        sendTimer_->stop();
        peerTimer_->start();
    }
    emit peerChanged(on);
}

// Reads until EAGAIN. Each byte is logged with its time and handled before the next, so replies
// are queued in the order keys arrived. Any other result, a read of 0 included, counts as the peer
// gone.
void Kt4Sim::onReadable()
{
    if (masterFd_ < 0)
        return;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(masterFd_, buf, sizeof buf);
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                const auto b = static_cast<unsigned char>(buf[i]);
                const qint64 ms = clock_.elapsed();
                rxBytes_.append(char(b));
                rxLog_.append({ms, char(b)});
                if (logFile_.isOpen()) {
                    // One line per byte: seconds to three decimals right-aligned in ten columns,
                    // the hex value and the key label. Byte 0x0D at 1234 ms gives "     1.234 0x0D
                    // CR".
                    const QByteArray line = QByteArray::number(ms / 1000.0, 'f', 3).rightJustified(10) + " 0x"
                        + QByteArray::number(b, 16).toUpper().rightJustified(2, '0') + ' ' + keyName(b) + '\n';
                    logFile_.write(line);
                }
                emit keyReceived(b);
                handleKey(b);
            }
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return;
        setPeer(false);   // EIO: the program closed the port
        return;
    }
}

// Rewrites every CRLF pair: LfCr swaps it to LFCR, Cr drops the LF, and the default leaves the
// text as it is. With Cr, "a\r\nDAT>" becomes "a\rDAT>".
QByteArray Kt4Sim::lineEnds(const QByteArray &text) const
{
    QByteArray t = text;
    if (opt_.lineEnd == LineEnd::LfCr)
        t.replace("\r\n", "\n\r");
    else if (opt_.lineEnd == LineEnd::Cr)
        t.replace("\r\n", "\r");
    return t;
}

// Queues a reply after applying the distorting options; without a peer the reply is dropped.
// extraDelayMs and the current key's delay apply to the first piece only.
void Kt4Sim::answer(QByteArray text, int extraDelayMs)
{
    if (!peer_)
        return;
    // With wrongPrompt, the prompt at the end of the text is swapped between the two sides' forms.
    if (opt_.wrongPrompt) {
        if (text.endsWith("DAT>"))
            text.replace(text.size() - 4, 4, "STS>");
        else if (text.endsWith("STS>"))
            text.replace(text.size() - 4, 4, "DAT>");
        else if (text.endsWith('?') && text.size() >= 14) {
            const qsizetype at = text.size() - 14;
            if (text.mid(at, 10) == "MEN><DAT> ")
                text.replace(at, 10, "MEN><STS> ");
            else if (text.mid(at, 10) == "MEN><STS> ")
                text.replace(at, 10, "MEN><DAT> ");
        }
    }
    text = lineEnds(text);
    // The backspace is added after the line-end rewrite, so it is never rewritten.
    if (opt_.leadingBackspace)
        text.prepend('\b');

    QList<QByteArray> pieces;
    // Chunk sizes are cycled, and sizes below 1 count as 1. With chunks {3, 5}, a 10-byte reply
    // goes as pieces of 3, 5 and 2 bytes.
    if (!opt_.chunks.isEmpty()) {
        int i = 0, k = 0;
        while (i < text.size()) {
            const int n = qMax(1, opt_.chunks[k++ % opt_.chunks.size()]);
            pieces.append(text.mid(i, n));
            i += n;
        }
    } else if (opt_.delayWithinMs > 0) {
        const QByteArray le = lineEnds("\r\n");
        qsizetype from = 0;
        for (qsizetype at; (at = text.indexOf(le, from)) >= 0; from = at + le.size())
            pieces.append(text.mid(from, at + le.size() - from));
        if (from < text.size())
            pieces.append(text.mid(from));
    } else {
        pieces.append(text);
    }
    for (int i = 0; i < pieces.size(); ++i)
        {
        // Each piece's delay counts from when the line has carried the piece before it, so later
        // pieces come delayWithinMs apart.
        const int delay = i == 0 ? opt_.delayBeforeMs + extraDelayMs + keyDelay_ : opt_.delayWithinMs;
        out_.push_back({pieces[i], delay, clock_.elapsed()});
    }
    pump();
}

void Kt4Sim::unsolicited(const QByteArray &text)
{
    if (!peer_ || text.isEmpty())
        return;
    // Unsolicited text has no delay and never carries the delay of the key being answered.
    out_.push_back({lineEnds(text), 0, clock_.elapsed()});
    pump();
}

// Raw bytes skip the line-end rewrite. The lock is taken here because tests call this from outside
// the unit.
void Kt4Sim::sendRaw(const QByteArray &bytes)
{
    const Lock hold(this);
    if (!peer_ || bytes.isEmpty())
        return;
    out_.push_back({bytes, 0, clock_.elapsed()});
    pump();
}

// Refuses when no port is open, no peer is connected, a talk is still running, the bytes are empty
// or count is below 1.
bool Kt4Sim::startTalk(const QByteArray &bytes, int count, int everyMs)
{
    const Lock hold(this);
    if (masterFd_ < 0 || !peer_ || talker_.joinable() || bytes.isEmpty() || count <= 0)
        return false;
    talkWrites_.clear();
    talker_ = std::thread([this, bytes, count, everyMs, fd = masterFd_] {
        vttest::runAheadOfTheMachine();
        QVector<Write> writes;
        const auto first = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            // Each write is due at a fixed offset from the first, so a late write does not push
            // back the ones after it.
            std::this_thread::sleep_until(first + std::chrono::milliseconds(qint64(i) * everyMs));
            Write w;
            w.before = clock_.elapsed();
            qsizetype done = 0;
            // Partial writes continue where they stopped. EAGAIN, EINTR or a zero-byte write waits
            // 1 ms and retries; any other error ends this write, which is still recorded.
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                if (n > 0)
                    done += n;
                else if (n < 0 && errno != EAGAIN && errno != EINTR)
                    break;
                else
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            w.after = clock_.elapsed();
            writes.append(w);
        }
        // Handed over only at the end of the thread; finishTalk reads it after joining.
        talkWrites_ = writes;
    });
    return true;
}

// Joins a running talk first, then returns the writes of the last talk, which startTalk clears.
QVector<Kt4Sim::Write> Kt4Sim::finishTalk()
{
    if (talker_.joinable())
        talker_.join();
    return talkWrites_;
}

// Returns an explanation when the talker was held back during [fromMs, toMs], or an empty string.
// Example: fromMs 1000, gap 50, a write ending at 1100 and the next starting at 1160 gives "paused
// 60 ms, 100 ms into the stretch".
QString Kt4Sim::talkPause(const QVector<Write> &w, qint64 fromMs, qint64 toMs, int gapMs)
{
    const QString held = QStringLiteral(" (the talking thread held back), as long as the %1 ms gap").arg(gapMs);
    if (w.isEmpty())
        return QStringLiteral("the talk wrote nothing");
    if (w.first().after >= fromMs + gapMs)
        return QStringLiteral("the talk's first write ended %1 ms after it was asked for").arg(w.first().after - fromMs)
               + held;
    // From the end of one write to the start of the next the thread only
    // sleeps until the next is due: a stretch as long as the gap is the
    // machine keeping it. Time spent inside a write is not counted: a write
    // waits only while the program leaves the line's buffer full.
    for (qsizetype i = 1; i < w.size(); ++i) {
        // Only pairs of writes overlapping the stretch are considered.
        const bool within = w[i].before > fromMs && w[i - 1].after < toMs;
        if (within && w[i].before - w[i - 1].after >= gapMs)
            return QStringLiteral("the talk paused %1 ms, %2 ms into the stretch")
                       .arg(w[i].before - w[i - 1].after)
                       .arg(qMax<qint64>(0, w[i - 1].after - fromMs))
                   + held;
    }
    return {};
}

void Kt4Sim::schedule(qint64 ms)
{
    // Clamped to 0..1,000,000 ms before the int conversion. Restarting the single-shot timer
    // replaces any earlier schedule.
    sendTimer_->start(int(qBound(qint64(0), ms, qint64(1000000))));
}

// Counts bytes still unwritten across all queued segments.
qsizetype Kt4Sim::queued() const
{
    const Lock hold(this);
    qsizetype n = 0;
    for (const Segment &s : out_)
        n += s.data.size() - s.written;
    return n;
}

// Example: with no hold active, a 300 ms hold at 1000 shifts the front segment by 300 and holds
// until 1300. If a hold until 1200 is active, the shift is 100. If a hold until 1500 is active,
// the shift is 0 and the hold now ends at 1300.
void Kt4Sim::holdLine(int ms)
{
    const Lock hold(this);
    const qint64 now = clock_.elapsed();
    // What was under way goes on at the line's pace after the hold, not all
    // at once as if it had been due meanwhile.
    const qint64 shift = qMax(qint64(0), now + ms - qMax(now, heldUntil_));
    heldUntil_ = now + ms;
    // Only a front segment whose start is already fixed is shifted; the others compute their start
    // from heldUntil_ in pump.
    if (!out_.empty() && out_.front().readyAt >= 0)
        out_.front().readyAt += shift;
    pump();
}

void Kt4Sim::pump()
{
    // The line is the unit's: it is driven on the unit's thread alone.
    if (!onUnitThread()) {
        kick();
        return;
    }
    // Without an open port and a peer, nothing can go out, so the queue is discarded.
    if (masterFd_ < 0 || !peer_) {
        out_.clear();
        return;
    }
    if (const qint64 now = clock_.elapsed(); now < heldUntil_) {
        schedule(heldUntil_ - now);
        return;
    }
    // Bytes per millisecond at ten bits per character: 4800 baud gives 0.48, so 48 bytes take 100
    // ms.
    const double perMs = opt_.baud / 10.0 / 1000.0;
    while (!out_.empty()) {
        const qint64 now = clock_.elapsed();
        Segment &s = out_.front();
        // A segment goes out once the unit has said it, the line has carried
        // what went before and no hold keeps it: by the unit's clock, so that
        // a late pass here costs the line no time (what fell due meanwhile
        // goes at once).
        if (s.readyAt < 0)
            s.readyAt = std::max({s.queuedAt, lineFreeAt_, heldUntil_}) + s.delayMs;
        if (now < s.readyAt) {
            schedule(s.readyAt - now);
            return;
        }
        qsizetype allowed = s.data.size() - s.written;
        if (opt_.pacing) {
            // Bytes due so far since readyAt, plus one so the first byte goes at readyAt itself.
            // Ten ms in at 0.48 per ms, 4.8 truncates to 4, plus 1 gives 5 due.
            const auto due = qsizetype(double(now - s.readyAt) * perMs) + 1;
            allowed = qMin(allowed, due - s.written);
            if (allowed <= 0) {
                schedule(2);
                return;
            }
        }
        // The descriptor is non-blocking, so the write may take fewer bytes than offered.
        const ssize_t n = ::write(masterFd_, s.data.constData() + s.written, size_t(allowed));
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                schedule(5);   // the program is not reading: try again shortly
                return;
            }
            // Any error other than EAGAIN or EINTR is treated as the program having gone.
            setPeer(false);
            return;
        }
        // sent_ keeps what actually went out; sentTotal_ is the progress waitDrained watches.
        sent_.append(s.data.constData() + s.written, n);
        sentTotal_ += n;
        s.written += int(n);
        if (s.written < s.data.size()) {
            schedule(opt_.pacing ? 2 : 1);
            return;
        }
        // Pacing carries on from where the last character went out.
        lineFreeAt_ = opt_.pacing ? s.readyAt + qint64(double(s.data.size()) / perMs) : now;
        out_.pop_front();
    }
}

// Only while at most one segment waits, so the noise never piles up in the queue. The counter is
// five digits, such as "Noise=00042".
void Kt4Sim::talkOn()
{
    if (!opt_.neverStops || !peer_ || out_.size() > 1)
        return;
    ++talkCount_;
    unsolicited("Sens=ON SLev=" + QByteArray::number(unit_.sensLevel) + "% Noise="
                + QByteArray::number(talkCount_).rightJustified(5, '0') + " ----------\r\n");
}

// The interval is re-read on every tick, so a changed everyMs takes effect from the next tick on.
void Kt4Sim::autoShot()
{
    shotTimer_->setInterval(qMax(1, opt_.everyMs));
    // Shots stop once shotsToFire have been fired. They are also skipped while the unit is
    // disarmed, unpowered or has no peer.
    if (shotsFired_ >= opt_.shotsToFire || !unit_.armed || !unit_.powered || !peer_)
        return;
    ++shotsFired_;
    fireShot();
}

// ---- the unit ------------------------------------------------------------

double Kt4Sim::nextVelocity()
{
    // A linear congruential step. Bits 16 and up, taken modulo 100, give 290.0 to 299.9 in 0.1
    // steps.
    seed_ = seed_ * 1103515245u + 12345u;
    return 290.0 + double((seed_ >> 16) % 100) / 10.0;
}

// Side 2 uses the STS> prompt; every other side uses DAT>.
QByteArray Kt4Sim::prompt() const { return unit_.side == 2 ? QByteArrayLiteral("STS>") : QByteArrayLiteral("DAT>"); }

// Side 1, column 2, row 3 gives "MEN><DAT> 23?".
QByteArray Kt4Sim::menuPrompt() const
{
    return (unit_.side == 2 ? "MEN><STS> " : "MEN><DAT> ") + QByteArray::number(unit_.menuCol)
        + QByteArray::number(unit_.menuRow) + '?';
}

QByteArray Kt4Sim::velText(double fps) const
{
    // Stored velocities are in feet per second; metric output multiplies by 0.3048, so 300.0 shows
    // as "91.4".
    return QByteArray::number(unit_.metric ? fps * 0.3048 : fps, 'f', 1);
}

QByteArray Kt4Sim::tempText(double f) const
{
    // Stored temperatures are Fahrenheit and shown as whole degrees: 72 shows as 22 in Celsius.
    return QByteArray::number(qRound(unit_.celsius ? (f - 32.0) * 5.0 / 9.0 : f));
}

// The status reply for 'Q'. Folder 1, string 2 with three live shots and curRev 0 gives
// "Att=01:02:03:03".
QByteArray Kt4Sim::statusText() const
{
    const Unit &u = unit_;
    const int count = u.liveCount(u.curFol, u.curStr);
    // A curRev of 0 means the newest shot; other values are clamped to the live count.
    const int rev = u.curRev > 0 ? qMin(u.curRev, count) : count;
    QByteArray t = "\r\n" + identification() + ", " + u.model.toLatin1() + ":V" + QByteArray::number(u.version)
        + "S SYS:" + QByteArray::number(u.totalShots).rightJustified(5, '0') + " Bat="
        + QByteArray::number(u.battery, 'f', 2) + "V Tmp=" + QByteArray::number(u.caseTemp, 'f', 1)
        + " PwrDown=" + onOff(u.pwrDownOn) + '=' + two(u.pwrDownHrs) + ':' + two(u.pwrDownMin) + "\r\n";
    t += "Faf=" + onOff(u.rapidFire) + " Arc=" + onOff(u.archery) + " Sens=" + onOff(u.armed)
        + " SLev=" + QByteArray::number(u.sensLevel) + "% Cal=" + QByteArray::number(u.calValue) + "\r\n";
    t += "K*Log=" + onOff(u.tmpLog) + " L*Log=" + onOff(u.staLog) + " J*Log=" + onOff(u.capLog)
        + " Cam=" + QByteArray::number(u.camLevel) + "\r\n";
    t += QByteArray("Vel=") + (u.metric ? "m/s" : "f/s") + " Tmp=" + (u.celsius ? "cel" : "fah") + " Tim=sec\r\n";
    t += "MaxFol=" + QByteArray::number(u.maxFol) + " MaxStr=" + QByteArray::number(u.maxStr)
        + " MaxSho=" + QByteArray::number(u.maxSho) + "\r\n";
    t += "Att=" + two(u.curFol) + ':' + two(u.curStr) + ':' + two(rev) + ':' + two(count) + "\r\n";
    t += u.armed ? "Ready\r\n" : "Ready CAP=OFF\r\n";
    return t + prompt();
}

// Side, column and row as digits: side 2, column 5, row 3 gives 253, the power-down time cell.
int Kt4Sim::menuCellCode() const { return unit_.side * 100 + unit_.menuCol * 10 + unit_.menuRow; }

// These cells show ON or OFF and toggle when stepped.
bool Kt4Sim::flagCell(int cell)
{
    return cell == 100 || cell == 101 || cell == 103 || cell == 104 || cell == 105 || cell == 243 || cell == 252
        || cell == 254;
}

// Two cells pack two values: 220 is strings * 100 + shots (20 strings of 8 gives 2008), and 253 is
// hours * 100 + minutes. Cells without a setting read 0.
int Kt4Sim::cellValue(int cell) const
{
    const Unit &u = unit_;
    switch (cell) {
    case 100: return u.armed;
    case 101: return u.archery;
    case 102: return u.sensLevel;
    case 103: return u.rapidFire;
    case 104: return u.metric;
    case 105: return u.celsius;
    case 220: return u.maxStr * 100 + u.maxSho;
    case 243: return u.memAlarm;
    case 252: return u.pwrDownOn;
    case 253: return u.pwrDownHrs * 100 + u.pwrDownMin;
    case 254: return u.expert;
    default: return 0;
    }
}

QByteArray Kt4Sim::menuCell() const
{
    const int cell = menuCellCode();
    // A value stepped but not yet committed is shown in place of the stored one.
    const int v = pending_ ? pendingVal_ : cellValue(cell);
    return "VAL=" + (flagCell(cell) ? onOff(v != 0) : QByteArray::number(v));
}

QByteArray Kt4Sim::reviewLine() const
{
    const Unit &u = unit_;
    const QVector<StoredShot> shots = u.disk.value(u.curFol * 100 + u.curStr);
    // Unlike the status reply, this counts every stored shot, deleted ones included, so a deleted
    // shot is reported as Deleted.
    const int rev = u.curRev > 0 ? qMin(u.curRev, int(shots.size())) : int(shots.size());
    QByteArray t = "Fol=" + two(u.curFol) + " Str=" + two(u.curStr) + " Sho=" + two(rev);
    if (rev == 0)
        return t + " Empty";
    const StoredShot &s = shots[rev - 1];
    if (s.deleted)
        return t + " Deleted";
    return t + ' ' + velText(s.fps) + ' ' + (u.metric ? "m/s" : "f/s");
}

QByteArray Kt4Sim::shotLine(int fol, int str, int n, const StoredShot &s) const
{
    // Shot numbers are three digits, or two with twoDigitShots, as in "MMR:01:02:003 290.5 f/s 72
    // fah".
    return "MMR:" + two(fol) + ':' + two(str) + ':'
        + QByteArray::number(n).rightJustified(opt_.twoDigitShots ? 2 : 3, '0') + ' ' + velText(s.fps) + ' '
        + (unit_.metric ? "m/s" : "f/s") + ' ' + tempText(s.tempF) + ' ' + (unit_.celsius ? "cel" : "fah")
        + "\r\n";
}

// Numbering counts only live shots, so deleted ones leave no gaps. A string with no live shots is
// left out unless keepEmpty.
QByteArray Kt4Sim::stringDump(int fol, int str, bool keepEmpty) const
{
    const int live = unit_.liveCount(fol, str);
    if (live == 0 && !keepEmpty)
        return {};
    QByteArray t = "MMR:<Begin> Fol=" + two(fol) + " Str=" + two(str) + " Siz=" + two(live) + "\r\n";
    int n = 0;
    for (const StoredShot &s : unit_.disk.value(fol * 100 + str))
        if (!s.deleted)
            t += shotLine(fol, str, ++n, s);
    return t + "MMR:<End> Fol=" + two(fol) + " Str=" + two(str) + "\r\n";
}

// Summarises the capture block when the unit is armed and the block holds shots: average, high,
// low, spread and sample deviation. The block is cleared either way. For 290, 292 and 294: Av 292,
// ES 4, SD 2.
QByteArray Kt4Sim::closeBlock()
{
    if (unit_.armed && !block_.isEmpty()) {
        const int n = int(block_.size());
        double sum = 0, hi = block_[0], lo = block_[0];
        for (double v : block_) {
            sum += v;
            hi = qMax(hi, v);
            lo = qMin(lo, v);
        }
        const double av = sum / n;
        double sq = 0;
        for (double v : block_)
            sq += (v - av) * (v - av);
        const double sd = n > 1 ? std::sqrt(sq / (n - 1)) : 0.0;
        const QByteArray unit = unit_.metric ? "m/s" : "f/s";
        QByteArray t = "# Str=" + two(unit_.curStr) + " N=" + two(n) + " Av=" + velText(av) + " Hi=" + velText(hi)
            + " Lo=" + velText(lo) + ' ' + unit + "\r\n";
        t += "# ES=" + velText(hi - lo) + " SD=" + velText(sd) + ' ' + unit + "\r\n";
        // The shot counter wraps at 100000 and is shown as five digits.
        t += "CAP:" + QByteArray::number(unit_.totalShots % 100000).rightJustified(5, '0') + " <End>\r\n";
        block_.clear();
        lastShotMs_ = -1;
        return t;
    }
    block_.clear();
    lastShotMs_ = -1;
    return {};
}

// Returns the block summary so callers can put it before their own reply.
QByteArray Kt4Sim::disarm()
{
    const QByteArray t = closeBlock();
    unit_.armed = false;
    return t;
}

// A velocity of zero or less is drawn from the generator. The gap is in seconds since the previous
// shot of the block, and 0 for the first.
void Kt4Sim::fireShot(double fps)
{
    const Lock hold(this);
    Unit &u = unit_;
    if (!u.armed || !u.powered)
        return;
    if (fps <= 0)
        fps = nextVelocity();
    const qint64 now = clock_.elapsed();
    const double gap = lastShotMs_ < 0 ? 0.0 : double(now - lastShotMs_) / 1000.0;
    lastShotMs_ = now;
    ++u.totalShots;
    QVector<StoredShot> &shots = u.shots(u.curFol, u.curStr);
    // The case temperature is converted from Celsius; stored shots hold Fahrenheit.
    const double tempF = u.caseTemp * 9.0 / 5.0 + 32.0;
    shots.append({fps, tempF, false});
    // Review goes back to the newest shot.
    u.curRev = 0;
    const int n = int(shots.size());
    block_.append(fps);
    double sum = 0;
    for (double v : block_)
        sum += v;
    const QByteArray unit = u.metric ? "m/s" : "f/s";

    QByteArray t;
    // The CAP line is sent only with capLog on; tmpLog adds the temperature only inside that line.
    if (u.capLog) {
        t = "CAP:" + QByteArray::number(u.totalShots % 100000).rightJustified(5, '0') + ' ' + velText(fps) + ' '
            + unit + ' ' + QByteArray::number(gap, 'f', 3) + " sec ";
        if (u.tmpLog)
            t += tempText(tempF) + ' ' + (u.celsius ? "cel " : "fah ");
        t += two(u.curStr) + ':' + two(n) + "_Av " + velText(sum / double(block_.size())) + "\r\n";
    }
    if (u.staLog)
        t += "# Fol=" + two(u.curFol) + " Str=" + two(u.curStr) + " Sho=" + two(n) + "\r\n";
    // The folder wraps through curFol % maxFol + 1: with 10 folders, 3 becomes 4 and 10 becomes 1.
    // The next string's old shots are cleared.
    if (n >= u.maxSho) {
        // A full string ends the block; the next shot starts the next string.
        t += closeBlock();
        if (++u.curStr > u.maxStr) {
            u.curStr = 1;
            u.curFol = u.curFol % u.maxFol + 1;
        }
        u.shots(u.curFol, u.curStr).clear();
    }
    // If no log is on and the string is not full, the text is empty and nothing is sent.
    unsolicited(t);
}

// Computes a pending value without storing it; commitCell stores it. Sensitivity moves by 5 within
// 0..100. The time cell moves by one minute within 0..231, so 1:00 stepped down becomes 0:59.
void Kt4Sim::stepCell(int dir)
{
    const int cell = menuCellCode();
    int v = pending_ ? pendingVal_ : cellValue(cell);
    if (flagCell(cell)) {
        v = v ? 0 : 1;
    } else if (cell == 102) {
        v = qBound(0, v + 5 * dir, 100);
    } else if (cell == 220) {
        int i = 0;
        while (i < kStringSizes.size() && kStringSizes[i].first * 100 + kStringSizes[i].second != v)
            ++i;
        // +1 moves toward more, shorter strings: from 2008, index 1, to 4004. A value not in the
        // table starts from index 3.
        i = qBound(0, (i == kStringSizes.size() ? 3 : i) - dir, int(kStringSizes.size()) - 1);
        v = kStringSizes[i].first * 100 + kStringSizes[i].second;
    } else if (cell == 253) {
        const int m = qBound(0, (v / 100) * 60 + v % 100 + dir, kMaxPwrMinutes);
        v = (m / 60) * 100 + m % 60;
    } else {
        return;   // a cell without a setting
    }
    pending_ = true;
    pendingVal_ = v;
}

// Stores the pending value. Arming starts a fresh block; disarming adds the block summary to
// pendingLines_ for menuKey to show.
void Kt4Sim::commitCell()
{
    if (!pending_)
        return;
    pending_ = false;
    Unit &u = unit_;
    const int v = pendingVal_;
    switch (menuCellCode()) {
    case 100:
        if (v && !u.armed) {
            u.armed = true;
            block_.clear();
            lastShotMs_ = -1;
        } else if (!v && u.armed) {
            pendingLines_ += disarm();
        }
        break;
    case 101: u.archery = v != 0; break;
    case 102: u.sensLevel = v; break;
    case 103: u.rapidFire = v != 0; break;
    case 104: u.metric = v != 0; break;
    case 105: u.celsius = v != 0; break;
    case 220: u.maxStr = v / 100; u.maxSho = v % 100; break;
    case 243: u.memAlarm = v != 0; break;
    case 252: u.pwrDownOn = v != 0; break;
    case 253: u.pwrDownHrs = v / 100; u.pwrDownMin = v % 100; break;
    case 254: u.expert = v != 0; break;
    default: break;
    }
}

void Kt4Sim::menuKey(unsigned char key)
{
    Unit &u = unit_;
    // Only a commit that disarms fills pendingLines_, so it is cleared for every menu key.
    pendingLines_.clear();
    // Moving off a cell drops a value stepped but not confirmed.
    const auto move = [this](int &at, int by, int size) {
        // Each move drops the pending value before clamping to the grid.
        pending_ = false;
        at = qBound(0, at + by, size - 1);
    };
    switch (key) {
    case 0x15: move(u.menuRow, -1, kMenuRows); break;
    case 0x04: move(u.menuRow, +1, kMenuRows); break;
    case 0x0C: move(u.menuCol, -1, kMenuCols); break;
    case 0x12: move(u.menuCol, +1, kMenuCols); break;
    case 0x0B: stepCell(+1); break;
    case 0x0F: stepCell(-1); break;
    case 0x0D: commitCell(); break;
    default: break;   // "M": show the cell again
    }
    answer("\r\n" + pendingLines_ + menuCell() + "\r\n" + menuPrompt());
}

// One pair of keys moves the shot, one the string and one the folder. Moving the string or the
// folder resets the shot to the newest.
void Kt4Sim::moveReview(unsigned char key)
{
    Unit &u = unit_;
    const int count = int(u.disk.value(u.curFol * 100 + u.curStr).size());
    int rev = u.curRev > 0 ? qMin(u.curRev, count) : count;
    switch (key) {
    // Moving up stops at the last stored shot; moving down stops at 1, or 0 on an empty string.
    case 0x15: rev = qMin(count, rev + 1); break;
    case 0x04: rev = qMax(count > 0 ? 1 : 0, rev - 1); break;
    case 0x12: u.curStr = qMin(u.maxStr, u.curStr + 1); rev = 0; break;
    case 0x0C: u.curStr = qMax(1, u.curStr - 1); rev = 0; break;
    case 0x0B: u.curFol = qMin(u.maxFol, u.curFol + 1); rev = 0; break;
    case 0x0F: u.curFol = qMax(1, u.curFol - 1); rev = 0; break;
    default: break;
    }
    u.curRev = rev;
    answer("\r\n" + reviewLine() + "\r\n" + prompt());
}

// Three keys mark shots deleted and three undo. Their scope is the reviewed shot, the current
// string, or every string of the current folder up to maxStr.
void Kt4Sim::deleteKey(unsigned char key)
{
    Unit &u = unit_;
    const bool undo = key == 0x1C || key == 0x1D || key == 0x02;
    const bool flag = !undo;
    QByteArray line = undo ? "Und=" : "Del=";
    QVector<StoredShot> &shots = u.shots(u.curFol, u.curStr);
    if (key == 0x1E || key == 0x1C) {
        // The shot affected is the one under review, or the newest when curRev is 0.
        const int rev = u.curRev > 0 ? qMin(u.curRev, int(shots.size())) : int(shots.size());
        if (rev > 0)
            shots[rev - 1].deleted = flag;
        line += "Sho Fol=" + two(u.curFol) + " Str=" + two(u.curStr) + " Sho=" + two(rev);
    } else if (key == 0x1F || key == 0x1D) {
        for (StoredShot &s : shots)
            s.deleted = flag;
        line += "Str Fol=" + two(u.curFol) + " Str=" + two(u.curStr);
    } else {
        for (int s = 1; s <= u.maxStr; ++s)
            for (StoredShot &shot : u.disk[u.curFol * 100 + s])
                shot.deleted = flag;
        line += "Fol Fol=" + two(u.curFol);
    }
    QByteArray pre;
    // When armed, the block summary goes before the reply and the reply ends with CAP=OFF.
    if (u.armed) {
        // Editing the memory ends capture.
        pre = disarm();
        line += " CAP=OFF";
    }
    answer("\r\n" + pre + line + "\r\n" + prompt());
}

// '1' dumps the current string with its header even when empty. '2' dumps the non-empty strings of
// the current folder. '3' dumps folders 1 to 10.
void Kt4Sim::dumpKey(unsigned char key)
{
    Unit &u = unit_;
    u.side = 1;
    QByteArray t = "\r\n";
    if (key == '1') {
        t += stringDump(u.curFol, u.curStr, true);
    } else if (key == '2') {
        for (int s = 1; s <= u.maxStr; ++s)
            t += stringDump(u.curFol, s, false);
    } else {
        for (int f = 1; f <= 10; ++f) {
            QByteArray folder;
            for (int s = 1; s <= u.maxStr; ++s)
                folder += stringDump(f, s, false);
            // The whole eDisk always closes with folder 10.
            if (f == 10 && folder.isEmpty())
                folder = "MMR:<End> Fol=10 Str=00\r\n";
            t += folder;
        }
    }
    t += u.armed ? "MMR:<End>\r\n" : "MMR:<End> CAP=OFF\r\n";
    answer(t + prompt());
}

// Order matters: suppression options, the Z count, the calibration check, the per-key delay,
// power, the menu, then the key itself.
void Kt4Sim::handleKey(unsigned char key)
{
    Unit &u = unit_;
    // Suppressed keys are still logged by onReadable; they just get no reply and change nothing.
    if (opt_.neverStops || opt_.mute || opt_.silentKeys.contains(char(key)))
        return;
    // With answerZFrom 3, the first two Z presses are ignored and the third is answered. The count
    // is not reset between answers.
    if (key == 'Z' && ++zTries_ < opt_.answerZFrom)
        return;
    abandonCalibration(key);
    // answer() adds this delay to the first piece; ClearDelay resets it on every return.
    keyDelay_ = opt_.keyDelayMs.value(char(key), 0);
    struct ClearDelay {
        int &d;
        ~ClearDelay() { d = 0; }
    } clearDelay{keyDelay_};
    // While the unit is off, only 0x1B powers it on. It then starts disarmed, in the menu at its
    // first cell.
    if (!u.powered) {
        if (key != 0x1B)
            return;
        u.powered = true;
        u.armed = false;
        u.side = 1;
        u.inMenu = true;
        u.menuCol = u.menuRow = 0;
        pending_ = false;
        answer("\r\nPower ON\r\n" + menuCell() + "\r\n" + menuPrompt());
        return;
    }
    const bool menuKeyHere = key == 0x15 || key == 0x04 || key == 0x0C || key == 0x12 || key == 0x0B
        || key == 0x0F || key == 0x0D || key == 'M';
    if (u.inMenu && menuKeyHere) {
        menuKey(key);
        return;
    }
    if (key == 'M') {
        u.inMenu = true;
        u.menuCol = u.menuRow = 0;
        pending_ = false;
        answer("\r\n" + menuCell() + "\r\n" + menuPrompt());
        return;
    }
    // Z and C answer while leaving the menu open; ending() then shows the menu at its first cell.
    const bool staysInMenu = key == 'Z' || key == 'C';
    if (u.inMenu && !staysInMenu) {
        u.inMenu = false;
        pending_ = false;
    }
    // How an answer that may stand in a menu ends: the menu at its first cell.
    auto ending = [this, &u]() -> QByteArray {
        if (!u.inMenu)
            return prompt();
        u.menuCol = u.menuRow = 0;
        pending_ = false;
        return menuCell() + "\r\n" + menuPrompt();
    };

    switch (key) {
    case 0x0D:
        answer("\r\n" + prompt());
        return;
    case 0x15: case 0x04: case 0x0C: case 0x12: case 0x0F: case 0x0B:
        moveReview(key);
        return;
    case 0x1E: case 0x1F: case 0x01: case 0x1C: case 0x1D: case 0x02:
        deleteKey(key);
        return;
    case 'D':
    case 'S':
        u.side = key == 'D' ? 1 : 2;
        answer("\r\n" + prompt());
        return;
    case 'T': {
        // typeIndex_ starts at 0, so the first press shows "Tim".
        static const char *types[] = {"Vel", "Tim", "Tmp"};
        typeIndex_ = (typeIndex_ + 1) % 3;
        answer(QByteArray("\r\nTyp=") + types[typeIndex_] + "\r\n" + prompt());
        return;
    }
    case 'U':
        u.metric = !u.metric;
        answer(QByteArray("\r\nVel=") + (u.metric ? "m/s" : "f/s") + "\r\n" + prompt());
        return;
    case 'Q':
        answer(statusText());
        return;
    case 'Z': {
        // Captured before zReport disarms, so CAP=OFF appears only if capture was on.
        const bool was = u.armed;
        answer(zReport(was) + ending());
        return;
    }
    case 'W': {
        const int count = u.liveCount(u.curFol, u.curStr);
        const int rev = u.curRev > 0 ? qMin(u.curRev, count) : count;
        answer("\r\nFol=" + two(u.curFol) + " Str=" + two(u.curStr) + " Siz=" + two(count) + " Sho=" + two(rev)
               + " Att=" + two(u.curFol) + ':' + two(u.curStr) + ':' + two(rev) + ':' + two(count) + "\r\n"
               + prompt());
        return;
    }
    case 'A': case 'F': case 'J': case 'K': case 'L': {
        // Single-action keys: archery, rapid fire and the three send logs.
        static const struct {
            char key;
            bool Unit::*flag;
            const char *label;
        } toggles[] = {{'A', &Unit::archery, "Arc="},  {'F', &Unit::rapidFire, "Faf="},
                       {'J', &Unit::capLog, "J*Log="}, {'K', &Unit::tmpLog, "K*Log="},
                       {'L', &Unit::staLog, "L*Log="}};
        for (const auto &t : toggles) {
            if (t.key == char(key)) {
                u.*t.flag = !(u.*t.flag);
                answer("\r\n" + QByteArray(t.label) + onOff(u.*t.flag) + "\r\n" + prompt());
            }
        }
        return;
    }
    case '1': case '2': case '3':
        dumpKey(key);
        return;
    case 'C': {
        // With pacing, the calibration reply arrives calibrationMs later.
        const int wait = opt_.pacing ? opt_.calibrationMs : 0;
        if (opt_.calFails) {
            // The exact queued text is kept so abandonCalibration can find the segment still
            // waiting.
            calAnswer_ = lineEnds("\r\nCAL: ERR=Cal\r\n" + ending());
            answer("\r\nCAL: ERR=Cal\r\n" + ending(), wait);
            return;
        }
        // The value is 1200..1299 from bits 8 and up of the seed. The seed is not advanced here,
        // so it repeats until a shot draws a velocity.
        u.calValue = 1200 + int((seed_ >> 8) % 100);
        // Arming happens now, before the reply goes out; abandonCalibration undoes it if 'D'
        // arrives first.
        u.armed = true;
        block_.clear();
        lastShotMs_ = -1;
        const QByteArray cal = "\r\nCAL: Cal=" + QByteArray::number(u.calValue) + " Res=12.34 Nse=00\r\n" + ending();
        calAnswer_ = lineEnds(cal);
        answer(cal, wait);
        return;
    }
    case 'P':
    case '9': {
        // Any block summary is sent before the power-off line.
        const QByteArray pre = disarm();
        u.powered = false;
        u.inMenu = false;
        answer("\r\n" + pre + "SYS:" + QByteArray::number(u.totalShots).rightJustified(5, '0') + " Power OFF\r\n");
        return;
    }
    default: {
        // ESC and every other key: leave menus and capture.
        const QByteArray block = u.armed ? closeBlock() : QByteArray();
        if (!block.isEmpty())
            answer("\r\n" + block + prompt());
        else
            answer(u.armed ? "\r\n<End>\r\n" + prompt() : "\r\n<End> CAP=OFF\r\n" + prompt());
        return;
    }
    }
}

// "Z": the sensors off and their report.
QByteArray Kt4Sim::zReport(bool wasArmed)
{
    // zWithoutSensOff leaves the "Sens=" field without a value.
    const QByteArray pre = disarm();
    const Unit &u = unit_;
    return "\r\n" + pre + "SLev=" + QByteArray::number(u.sensLevel) + "% Arc="
           + onOff(u.archery) + (opt_.zWithoutSensOff ? " Sens=" : " Sens=OFF") + (wasArmed ? " CAP=OFF" : "")
           + "\r\n";
}

// "D" while the calibration answer still waits to go out stops the
// calibration: the unit says nothing of it and the sensors stay as they were
// before; "D" is then answered as usual. Other keys leave it running.
void Kt4Sim::abandonCalibration(unsigned char key)
{
    // Finds the calibration reply still unstarted in the queue. Another key leaves it queued. 'D'
    // removes it and disarms, unless calibration fails, since a failed one never armed. A reply
    // already started or sent is simply forgotten.
    if (calAnswer_.isEmpty())
        return;
    for (auto it = out_.begin(); it != out_.end(); ++it) {
        if (it->data == calAnswer_ && it->written == 0) {
            if (key != 'D')
                return;
            out_.erase(it);
            calAnswer_.clear();
            if (!opt_.calFails)
                unit_.armed = false;
            return;
        }
    }
    // Its answer has gone out.
    calAnswer_.clear();
}

} // namespace vt::sim
