/*
 * Helpers shared by the benchmarks: statistics over measured values (median, nearest-rank
 * percentile, paired ratios), memory readings from /proc, one-line figure output, and the setup
 * that gives a run its own temporary folders. runMain sets up the environment and then the
 * application before calling the benchmark body; runStage reruns this same executable as a child,
 * which inherits those folders through VT_BENCH_DIR. instructionCount runs a program under
 * callgrind and reads the count from its output file. SimShotLines drives a simulated chronograph
 * through its port and hands out the lines it sends; start must succeed before fire or next are
 * used.
 */
#include "common/benchutil.h"

#include "platform/answers.h"
#include "platform/errors.h"
#include "sim/kt4sim.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace bench {

// Any part that is not a number, or is zero or negative, gives false; empty text splits into one
// empty part, so it fails too.
bool parseSizesMb(const QString &text, std::vector<double> &sizes)
{
    sizes.clear();
    for (const QString &mb : text.split(u',')) {
        bool ok = false;
        sizes.push_back(mb.toDouble(&ok));
        if (!ok || sizes.back() <= 0)
            return false;
    }
    return true;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Example: {3,1,2} sorts to 1,2,3 and gives 2; {4,1,3,2} gives (2+3)/2 = 2.5. Empty input
    // gives 0.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank: p=90 over 10 values gives rank 9, values[8]; p=0 clamps to the smallest, p
    // over 100 to the largest.
    auto rank = size_t(std::ceil(p / 100.0 * double(values.size())));
    rank = std::clamp<size_t>(rank, 1, values.size());
    return values[rank - 1];
}

// Measures every thing once per round, changing the order so none always goes first: with three
// things the rounds run 0,1,2 then 2,1,0 then 1,0,2 then 2,0,1.
std::vector<std::vector<double>> runRounds(int rounds, int things, const std::function<double(int which)> &measure)
{
    std::vector<std::vector<double>> out(size_t(std::max(0, things)));
    std::vector<int> order(size_t(std::max(0, things)));
    for (int i = 0; i < things; ++i)
        order[size_t(i)] = i;
    for (int r = 0; r < rounds; ++r) {
        if (r > 0) {
            // Odd rounds reverse the previous order, even rounds rotate it left by one.
            if (r % 2)
                std::reverse(order.begin(), order.end());
            else
                std::rotate(order.begin(), order.begin() + 1, order.end());
        }
        for (const int which : order) {
            const double v = measure(which);
            // A negative value is a failed measurement: the whole result is dropped and the caller
            // gets an empty vector, never uneven columns.
            if (v < 0)
                return {};
            out[size_t(which)].push_back(v);
        }
    }
    return out;
}

namespace {

std::vector<double> ratiosOf(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    // Pairs run only to the shorter list; a zero denominator gives 0, not infinity.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        r.push_back(b[i] > 0 ? a[i] / b[i] : 0);
    return r;
}

} // namespace

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first field of /proc/loadavg is the one-minute load average; "?" when it cannot be read.
    return QString::fromLatin1(f.readAll().split(' ').value(0));
}

QString pairedRatioText(const std::vector<double> &a, const std::vector<double> &b)
{
    const std::vector<double> r = ratiosOf(a, b);
    if (r.empty())
        return QStringLiteral("no pairs");
    // Example: ratios 1.1, 1.3, 2.5 give "1.30 x (median of 3 pairs, 1.10 to 2.50, more than 2 x
    // apart)".
    const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
    return QStringLiteral("%1 x (median of %2 pairs, %3 to %4%5)")
        .arg(median(r), 0, 'f', 2)
        .arg(r.size())
        .arg(*lo, 0, 'f', 2)
        .arg(*hi, 0, 'f', 2)
        .arg(*hi > 2 * *lo ? QStringLiteral(", more than 2 x apart") : QString());
}

namespace {

// /proc/self/status lines read like "VmRSS:   1234 kB"; this returns the first number after the
// key, in kB, or 0 when the file or key is absent.
qint64 statusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray want = QByteArray(key) + ':';
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(want))
            return line.mid(want.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

qint64 residentBytes() { return statusKb("VmRSS") * 1024; }
// VmHWM is the highest resident size reached so far.
qint64 peakResidentBytes() { return statusKb("VmHWM") * 1024; }

bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak resident size; true only when that one byte was
    // written and flushed.
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1 && f.flush();
}

void figure(const QString &name, const QString &value)
{
    std::printf("%s: %s\n", qPrintable(name), qPrintable(value));
    // Flushed at once so each figure reaches a pipe in order with what child processes print.
    std::fflush(stdout);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
}

QString rate(double perSecond, const char *unit)
{
    // Example: 250.4 gives "250", 12.34 gives "12.3", 3.456 gives "3.46".
    const int decimals = perSecond >= 100 ? 0 : perSecond >= 10 ? 1 : 2;
    return QString::number(perSecond, 'f', decimals) + u' ' + QString::fromLatin1(unit);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

int repetitions(int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VT_BENCH_REPS", &ok);
    // Unset, non-numeric, zero or negative values all fall back.
    return ok && n > 0 ? n : fallback;
}

namespace {

// The handler that was installed before filterMessages, which passes every message it keeps on to
// it.
QtMessageHandler qtHandler = nullptr;

// The offscreen platform's notes on window calls it cannot carry out say
// nothing about the figures; everything else is passed on.
void filterMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support")))
        return;
    qtHandler(type, context, text);
}

} // namespace

// When VT_BENCH_DIR is already set this process is a child of a run and reuses the parent's
// folders, returning nullptr; otherwise the returned folder owns them and they are removed when it
// is destroyed.
std::unique_ptr<QTemporaryDir> prepareEnvironment()
{
    qtHandler = qInstallMessageHandler(filterMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A child inherits the parent's folders: one set per run.
    if (!qEnvironmentVariableIsEmpty("VT_BENCH_DIR"))
        return nullptr;
    auto dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
        std::fprintf(stderr, "No temporary folder: %s\n", qPrintable(dir->errorString()));
        std::exit(2);
    }
    const QString root = dir->path();
    for (const char *sub : {"config", "home", "runtime", "work"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    // Owner-only access, as required of an XDG runtime folder.
    QFile::setPermissions(root + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                | QFileDevice::ExeOwner);
    // Set last so child processes skip setup and share these folders.
    qputenv("VT_BENCH_DIR", root.toLocal8Bit());
    qputenv("VANTRELL_CONFIG", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("VANTRELL_HOME", (root + QStringLiteral("/home")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
    return dir;
}

int runMain(int argc, char **argv, const std::function<int(const QStringList &args)> &body)
{
    // The environment is set before QApplication exists, so the platform choice and folders apply
    // to it; dir lives until body returns.
    const auto dir = prepareEnvironment();
    QApplication app(argc, argv);
    // Nobody answers questions during a run: each takes its default.
    vt::answers::setScripted(true);
    // Only vt::RtError is turned into exit code 1; other exceptions pass through.
    try {
        return body(app.arguments());
    } catch (const vt::RtError &e) {
        std::fprintf(stderr, "Error %d: %s\n", e.number, qPrintable(e.description));
        return 1;
    }
}

// Returns the child's exit code, or -1 when it failed to start or did not exit normally.
int runStage(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

bool haveCallgrind()
{
    // Looked up once per process and cached.
    static const bool have = !QStandardPaths::findExecutable(QStringLiteral("valgrind")).isEmpty();
    return have;
}

// env holds "KEY=VALUE" entries laid over the system environment; entries without a key are
// skipped. Each name in collectOnly limits counting to that function. Any nonzero exit gives -1.
qint64 instructionCount(const QString &program, const QStringList &args, const QStringList &collectOnly,
                        const QStringList &env)
{
    if (!haveCallgrind())
        return -1;
    QTemporaryDir dir;
    if (!dir.isValid())
        return -1;
    const QString out = dir.filePath(QStringLiteral("callgrind.out"));
    // -q: valgrind's own banner and summary would fill the benchmark's output.
    QStringList vgArgs{QStringLiteral("-q"), QStringLiteral("--tool=callgrind"),
                       QStringLiteral("--callgrind-out-file=") + out};
    for (const QString &fn : collectOnly)
        vgArgs << QStringLiteral("--toggle-collect=") + fn;
    vgArgs << program << args;
    QProcess p;
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : env) {
        const qsizetype eq = kv.indexOf(u'=');
        if (eq > 0)
            pe.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(pe);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("valgrind"), vgArgs);
    if (!p.waitForStarted() || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // "totals:" holds what was collected; "summary:" the same where collection
    // was never switched off. Both count Ir, the first event.
    qint64 total = -1;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        for (const char *key : {"totals:", "summary:"}) {
            if (line.startsWith(key)) {
                bool ok = false;
                const qint64 n = line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong(&ok);
                // A totals line always wins; a summary line is used only when no totals line came
                // before it.
                if (ok && (total < 0 || key[0] == 't'))
                    total = n;
            }
        }
    }
    return total;
}

// --- the simulated chronograph's shot lines ----------------------------------

SimShotLines::SimShotLines() : sim_(std::make_unique<vt::sim::Kt4Sim>()) {}

SimShotLines::~SimShotLines()
{
    // The simulator is stopped before its port is closed.
    sim_->stop();
    if (fd_ >= 0)
        ::close(fd_);
}

// error is written through on failure, so it must not be null. The port is opened only after the
// simulator starts, and shots are armed only once it has seen the port opened.
bool SimShotLines::start(QString *error)
{
    if (!sim_->start(false, error))
        return false;
    fd_ = ::open(sim_->portName().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!sim_->waitForPeer(true)) {
        *error = QStringLiteral("the simulator did not see its port opened");
        return false;
    }
    sim_->unit().armed = true;
    return true;
}

void SimShotLines::fire(int shots)
{
    for (int i = 0; i < shots; ++i)
        sim_->fireShot();
    char buf[4096];
    // Reads until the simulator is idle: EAGAIN or EINTR lets queued events run for up to 5 ms and
    // reads again; any other read error stops.
    for (;;) {
        const ssize_t n = ::read(fd_, buf, sizeof buf);
        if (n > 0) {
            pending_.append(buf, n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (sim_->isIdle())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    qsizetype from = 0;
    // Example: pending "A\r\nB" yields line "A" and keeps "B" for the next call, so a line split
    // across reads is never lost.
    for (qsizetype at; (at = pending_.indexOf("\r\n", from)) >= 0; from = at + 2)
        lines_.push_back(pending_.mid(from, at - from));
    pending_.remove(0, from);
}

QByteArray SimShotLines::next()
{
    // Fires batches of 16 shots until at least one line is ready.
    while (lines_.empty())
        fire(16);
    QByteArray line = std::move(lines_.front());
    lines_.pop_front();
    return line;
}

} // namespace bench
