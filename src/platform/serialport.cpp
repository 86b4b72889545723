#include "platform/serialport.h"

#include "platform/errors.h"
#include "platform/portmap.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>
#include <QStringList>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

// Devices held open by any control of this process, each with the control
// that holds it. The lock files of QSerialPort already keep other processes
// out; this also covers two controls of one process and machines where no
// lock folder is writable. A control lets go of what it took even when the
// name it opened no longer leads there (a /dev/serial/by-id link is gone as
// soon as the adapter is pulled out).
QHash<QString, const CommControl *> &heldDevices()
{
    static QHash<QString, const CommControl *> held;
    return held;
}

QString canonicalDevice(const QString &path)
{
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

// Whether the process a lock file names still runs. A process that is gone
// or was killed and not yet reaped (a zombie), or an id that now belongs to a
// thread of some other process, holds no port.
bool lockHolderRuns(qint64 pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return true; // cannot tell: the lock stands
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("State:") && (line.contains("(zombie)") || line.contains("(dead)")))
            return false;
        if (line.startsWith("Tgid:") && line.mid(5).trimmed().toLongLong() != pid)
            return false;
    }
    return true;
}

// Whether the lock file was made before the device it names came to be. A
// pseudo-terminal's number, and a USB adapter's name, is given again as soon
// as the old device is gone, and a program that closed the old device takes
// its lock file away only after that.
bool lockPredatesDevice(const QString &lock, const QString &device)
{
    struct stat l {}, d {};
    if (::stat(QFile::encodeName(lock).constData(), &l) != 0 || ::stat(QFile::encodeName(device).constData(), &d) != 0)
        return false;
    return l.st_mtim.tv_sec < d.st_ctim.tv_sec
        || (l.st_mtim.tv_sec == d.st_ctim.tv_sec && l.st_mtim.tv_nsec < d.st_ctim.tv_nsec);
}

// Whether a running process has the device open. Its open files are its
// descriptors; while one of them is the device, the device's number cannot
// have been given to another device. When they cannot be read (another
// user's process), it counts as having it.
bool processHasDevice(qint64 pid, const QString &device)
{
    struct stat d {};
    if (::stat(QFile::encodeName(device).constData(), &d) != 0 || !S_ISCHR(d.st_mode))
        return true;
    const QByteArray folder = "/proc/" + QByteArray::number(pid) + "/fd";
    DIR *fds = ::opendir(folder.constData());
    if (!fds)
        return true;
    bool has = false;
    while (const dirent *e = ::readdir(fds)) {
        struct stat s {};
        if (e->d_name[0] != '.' && ::stat((folder + '/' + e->d_name).constData(), &s) == 0 && S_ISCHR(s.st_mode)
            && s.st_rdev == d.st_rdev) {
            has = true;
            break;
        }
    }
    ::closedir(fds);
    return has;
}

// How long the lock of a running program that does not have the device open
// is waited on: such a program is about to open the device, or has just
// closed an earlier device of the same name and is about to take its lock
// away. Either shows in a moment.
constexpr int kLockSettleMs = 2000;

// Clears the way for another try at opening the device. True when its lock
// file is gone meanwhile, or is removed here because the program that made it
// no longer runs (it was killed and could not remove it), or because it was
// made for an earlier device of the same name by a program that has let go of
// that one and left its lock.
bool removeStaleLock(const QString &device)
{
    const QString lock = serialLockFile(device);
    if (lock.isEmpty())
        return false;
    for (const QDeadlineTimer settle(kLockSettleMs);; ::usleep(1000)) {
        QFile f(lock);
        if (!f.open(QIODevice::ReadOnly))
            return !QFile::exists(lock);
        // "pid", the program's name and the host's, one a line.
        const QList<QByteArray> lines = f.readAll().split('\n');
        f.close();
        bool ok = false;
        const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
        const QString host = QString::fromUtf8(lines.value(2).trimmed());
        if (!ok || (!host.isEmpty() && host != QSysInfo::machineHostName()))
            return false;
        if (lockHolderRuns(pid)) {
            if (processHasDevice(pid, device))
                return false;
            // Its own removal of a lock it no longer needs is waited for,
            // rather than done here: it would remove whatever lock is there
            // by then, one made for this open among them.
            if (!settle.hasExpired())
                continue;
            if (!lockPredatesDevice(lock, device))
                return false;
        }
        return QFile::remove(lock) || !QFile::exists(lock);
    }
}

constexpr int kPinPollMs = 100;
// Gathered text beyond this length goes out at once.
constexpr qsizetype kGatherMax = 4096;

} // namespace

QString serialLockFile(const QString &device)
{
    // Where QSerialPort looks, in its order.
    static const char *const folders[] = {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp",
                                          "/tmp",      "/var/tmp",   "/var/lock/lockdev", "/run/lock"};
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(u'/', u'_');
    for (const char *folder : folders) {
        const QString path = QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
        const QFileInfo dir(QString::fromLatin1(folder));
        if (dir.isReadable() && (QFileInfo::exists(path) || dir.isWritable()))
            return path;
    }
    return {};
}

LineSettings parseLineSettings(const QString &text)
{
    static const QList<qint32> rates = {110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                        19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4)
        raise(380);
    LineSettings ls;
    bool ok = false;
    ls.baud = parts[0].trimmed().toInt(&ok);
    if (!ok || !rates.contains(ls.baud))
        raise(380);

    const QString p = parts[1].trimmed().toLower();
    if (p == QLatin1String("n"))
        ls.parity = QSerialPort::NoParity;
    else if (p == QLatin1String("e"))
        ls.parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("o"))
        ls.parity = QSerialPort::OddParity;
    else if (p == QLatin1String("m"))
        ls.parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("s"))
        ls.parity = QSerialPort::SpaceParity;
    else
        raise(380);

    const int bits = parts[2].trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8)
        raise(380);
    ls.dataBits = static_cast<QSerialPort::DataBits>(bits);

    const QString s = parts[3].trimmed();
    if (s == QLatin1String("1"))
        ls.stopBits = QSerialPort::OneStop;
    else if (s == QLatin1String("1.5"))
        ls.stopBits = QSerialPort::OneAndHalfStop;
    else if (s == QLatin1String("2"))
        ls.stopBits = QSerialPort::TwoStop;
    else
        raise(380);
    return ls;
}

CommControl::CommControl(QObject *parent) : QObject(parent)
{
    connect(&serial_, &QSerialPort::readyRead, this, [this] { onReadyRead(); });
    connect(&serial_, &QSerialPort::bytesWritten, this, [this] { onBytesWritten(); });
    connect(&serial_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(e); });
    pinTimer_.setInterval(kPinPollMs);
    connect(&pinTimer_, &QTimer::timeout, this, [this] { pollPins(); });
    gatherTimer_.setSingleShot(true);
    connect(&gatherTimer_, &QTimer::timeout, this, [this] { receive(true); });
}

CommControl::~CommControl()
{
    // No signal may reach a half-destroyed control (or a subclass already gone).
    disconnect(&serial_, nullptr, this, nullptr);
    pinTimer_.stop();
    gatherTimer_.stop();
    if (serial_.isOpen())
        closeDevice();
}

void CommControl::setCommPort(int port)
{
    if (port < 1 || port > 255)
        raise(8002);
    if (serial_.isOpen())
        raise(8005);
    port_ = port;
}

void CommControl::setSettings(const QString &settings)
{
    const LineSettings ls = parseLineSettings(settings);
    if (serial_.isOpen())
        applySettings(ls);
    settings_ = settings;
}

void CommControl::checkCommState(bool ok)
{
    // A pseudo-terminal takes the speed and stop bits but answers some of the
    // rest with "unsupported": only a refusal of a real request counts.
    if (ok)
        return;
    const bool unsupported = serial_.error() == QSerialPort::UnsupportedOperationError;
    const QString why = serial_.errorString();
    serial_.clearError();
    if (!unsupported)
        raise(8015, QStringLiteral("Could not set comm state: %1").arg(why));
}

void CommControl::applySettings(const LineSettings &ls)
{
    auto check = [this](bool ok) { checkCommState(ok); };
    check(serial_.setBaudRate(ls.baud));
    check(serial_.setDataBits(ls.dataBits));
    check(serial_.setParity(ls.parity));
    check(serial_.setStopBits(ls.stopBits));
}

void CommControl::setHandshaking(int mode)
{
    if (mode < commNoHandshake || mode > commRtsCtsXOnXOff)
        raise(380);
    handshaking_ = mode;
    if (serial_.isOpen())
        applyHandshaking();
}

void CommControl::applyHandshaking()
{
    // The serial library offers one flow control at a time: RTS/CTS wins when
    // both are asked for.
    QSerialPort::FlowControl fc = QSerialPort::NoFlowControl;
    if (handshaking_ == commXOnXOff)
        fc = QSerialPort::SoftwareControl;
    else if (handshaking_ == commRtsCts || handshaking_ == commRtsCtsXOnXOff)
        fc = QSerialPort::HardwareControl;
    checkCommState(serial_.setFlowControl(fc));
}

void CommControl::setPortOpen(bool open)
{
    if (!open) {
        if (!serial_.isOpen())
            raise(8012);
        closeDevice();
        return;
    }
    if (serial_.isOpen())
        raise(8005);
    const QString dev = portDevice(port_);
    if (dev.isEmpty() || !QFileInfo::exists(dev))
        raise(8002);
    const QString key = canonicalDevice(dev);
    if (heldDevices().contains(key))
        raise(8005);

    const LineSettings ls = parseLineSettings(settings_);
    serial_.setPortName(dev);
    applySettings(ls); // a closed port only stores them: nothing can be refused yet
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    bool opened = serial_.open(QIODevice::ReadWrite);
    // A lock left by a program that was killed is taken over, once.
    if (!opened && serial_.error() == QSerialPort::PermissionError && removeStaleLock(dev)) {
        serial_.clearError();
        opened = serial_.open(QIODevice::ReadWrite);
    }
    if (!opened) {
        const QSerialPort::SerialPortError e = serial_.error();
        const QString why = serial_.errorString();
        serial_.clearError();
        if (e == QSerialPort::DeviceNotFoundError)
            raise(8002);
        if (e == QSerialPort::OpenError)
            raise(8005);
        if (e == QSerialPort::PermissionError) {
            // Locked by another program, or simply not ours to open.
            if (::access(QFile::encodeName(dev).constData(), R_OK | W_OK) != 0)
                raise(70, QStringLiteral("Permission denied: %1").arg(dev));
            raise(8005);
        }
        if (e == QSerialPort::UnsupportedOperationError)
            raise(8015, QStringLiteral("Could not set comm state: %1").arg(why));
        raise(8015, why);
    }
    device_ = dev;
    heldDevices().insert(key, this);
    rx_.clear();
    serial_.clear();
    sendPending_ = false;
    try {
        applyHandshaking();
    } catch (...) {
        closeDevice();
        throw;
    }
    if (!serial_.setDataTerminalReady(dtr_))
        serial_.clearError();   // no modem lines on a pseudo-terminal
    pinsKnown_ = false;
    Pins p;
    if (readPins(p)) {
        pins_ = p;
        pinsKnown_ = true;
        pinTimer_.start();
    }
}

void CommControl::closeDevice()
{
    // What is being gathered arrived before the close: it is handed over,
    // not dropped with the device.
    deliverGathered();
    gatherTimer_.stop();
    pinTimer_.stop();
    for (auto it = heldDevices().begin(); it != heldDevices().end();)
        it = it.value() == this ? heldDevices().erase(it) : std::next(it);
    if (serial_.isOpen()) {
        // Output the device will not take fails here with a write error,
        // which must not close the device a second time from within.
        closing_ = true;
        serial_.flush();
        serial_.close();
        closing_ = false;
    }
    serial_.clearError();
    device_.clear();
    rx_.clear();
    sendPending_ = false;
}

void CommControl::requireOpen() const
{
    if (!serial_.isOpen())
        raise(8018);
}

QString CommControl::Input()
{
    requireOpen();
    // Take what has arrived at the device but not yet been announced, so that
    // a poller without events still sees every byte.
    if (serial_.bytesAvailable() > 0)
        rx_ += serial_.readAll();
    const int n = (inputLen_ <= 0 || inputLen_ >= rx_.size()) ? int(rx_.size()) : inputLen_;
    const QString out = QString::fromLatin1(rx_.constData(), n);
    rx_.remove(0, n);
    return out;
}

void CommControl::setOutput(const QString &text)
{
    requireOpen();
    const QByteArray bytes = text.toLatin1();
    if (bytes.isEmpty())
        return;
    if (serial_.write(bytes) != bytes.size()) {
        const QString why = serial_.errorString();
        serial_.clearError();
        raise(57, QStringLiteral("Device I/O error: %1").arg(why));
    }
    if (sThreshold_ > 0)
        sendPending_ = true;
    serial_.flush();
    onBytesWritten();
}

void CommControl::setInputLen(int n)
{
    if (n < 0)
        raise(380);
    inputLen_ = n;
}

void CommControl::setInBufferCount(int n)
{
    if (n != 0)
        raise(380);
    if (serial_.isOpen())
        serial_.clear(QSerialPort::Input);
    rx_.clear();
    gatherTimer_.stop();
}

int CommControl::OutBufferCount() const
{
    requireOpen();
    return int(serial_.bytesToWrite());
}

void CommControl::setRThreshold(int n)
{
    if (n < 0)
        raise(380);
    rThreshold_ = n;
}

void CommControl::setSThreshold(int n)
{
    if (n < 0)
        raise(380);
    sThreshold_ = n;
}

void CommControl::setDTREnable(bool on)
{
    dtr_ = on;
    if (serial_.isOpen() && !serial_.setDataTerminalReady(on))
        serial_.clearError();
}

bool CommControl::readPins(Pins &pins)
{
    if (!serial_.isOpen())
        return false;
    const QSerialPort::PinoutSignals s = serial_.pinoutSignals();
    if (serial_.error() != QSerialPort::NoError) {
        serial_.clearError();
        return false;
    }
    pins.cts = s.testFlag(QSerialPort::ClearToSendSignal);
    pins.dsr = s.testFlag(QSerialPort::DataSetReadySignal);
    pins.cd = s.testFlag(QSerialPort::DataCarrierDetectSignal);
    pins.ring = s.testFlag(QSerialPort::RingIndicatorSignal);
    return true;
}

bool CommControl::CDHolding()
{
    requireOpen();
    Pins p;
    return readPins(p) && p.cd;
}

bool CommControl::CTSHolding()
{
    requireOpen();
    Pins p;
    return readPins(p) && p.cts;
}

bool CommControl::DSRHolding()
{
    requireOpen();
    Pins p;
    return readPins(p) && p.dsr;
}

void CommControl::pollPins()
{
    Pins p;
    if (!serial_.isOpen() || !readPins(p)) {
        pinTimer_.stop();
        return;
    }
    if (!pinsKnown_) {
        pins_ = p;
        pinsKnown_ = true;
        return;
    }
    const Pins old = pins_;
    pins_ = p;
    if (p.cts != old.cts)
        fire(commEvCTS);
    if (old.dsr && !p.dsr)
        fire(commEvDSR);
    if (p.cd != old.cd)
        fire(commEvCD);
    if (p.ring && !old.ring)
        fire(commEvRing);
}

void CommControl::fire(int code)
{
    commEvent_ = code;
    emit OnComm();
}

void CommControl::fireQueued(int code)
{
    // Events never fire inside the property call that caused them.
    QMetaObject::invokeMethod(this, [this, code] { fire(code); }, Qt::QueuedConnection);
}

void CommControl::setGather(int ms, std::function<bool()> allowed)
{
    if (ms < 0)
        raise(380);
    gatherMs_ = ms;
    gatherAllowed_ = std::move(allowed);
    if (gatherMs_ == 0 && gatherTimer_.isActive())
        deliverGathered();
}

void CommControl::deliverGathered()
{
    if (gatherTimer_.isActive() && !delivering_)
        receive(true);
}

bool CommControl::takeArrived()
{
    if (delivering_ || !serial_.isOpen())
        return false;
    // What the serial library has read and not handed on, then what is still
    // in the system's buffer: the library reads that only when its read
    // notice comes through the event loop, which may deliver a timer's
    // expiry first.
    QByteArray got = serial_.readAll();
    char buf[4096];
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::read(serial_.handle(), buf, sizeof buf);
        if (n <= 0)
            break; // nothing more now; an error is the library's to report
        got.append(buf, n);
    }
    const bool gathered = gatherTimer_.isActive();
    if (got.isEmpty() && !gathered)
        return false;
    rx_ += got;
    const qsizetype before = rx_.size();
    receive(true);
    return rx_.size() < before;
}

bool CommControl::mayGather() const
{
    if (gatherMs_ <= 0 || !gatherAllowed_ || rx_.size() >= kGatherMax)
        return false;
    // Only text whose line has not ended waits: a line end (and whatever
    // came before it) goes out at once.
    if (rx_.contains('\r') || rx_.contains('\n'))
        return false;
    return gatherAllowed_();
}

void CommControl::onReadyRead()
{
    receive(false);
}

void CommControl::receive(bool gapOver)
{
    // The serial library does not signal again for what arrives while a
    // handler of its signal lets events run; nor is the gathering time's
    // end acted on then: that is taken here, in order, once the handler has
    // returned.
    if (delivering_)
        return;
    do {
        if (serial_.isOpen())
            rx_ += serial_.readAll();
        if (rThreshold_ <= 0 || rx_.size() < rThreshold_) {
            gatherTimer_.stop();
            return;
        }
        if (!gapOver && mayGather()) {
            if (!gatherTimer_.isActive())
                gatherTimer_.start(gatherMs_);
            return;
        }
        gapOver = false;
        gatherTimer_.stop();
        delivering_ = true;
        try {
            fire(commEvReceive);
        } catch (...) {
            delivering_ = false;
            throw;
        }
        delivering_ = false;
    } while (serial_.isOpen() && serial_.bytesAvailable() > 0);
}

void CommControl::onBytesWritten()
{
    if (!sendPending_ || !serial_.isOpen())
        return;
    if (serial_.bytesToWrite() < sThreshold_) {
        sendPending_ = false;
        fireQueued(commEvSend);
    }
}

void CommControl::onError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        // The device is gone: close it so that nothing spins on a dead file
        // and PortOpen tells the truth, then say so.
        if (serial_.isOpen() && !closing_) {
            closeDevice();
            fireQueued(commErLineLost);
        }
        break;
    default:
        break;
    }
}

} // namespace vt
