// Capture in the real program, as a user runs it: the processor time of the
// vantrell program itself while it captures the simulated chronograph's shots
// at 4800 baud (one shot every 300 ms, each line one character per write)
// into the end of a CFile of some megabytes, as a share of one core, beside a
// bare Qt text box (bench/bare/bare_capture.cpp, Qt alone) that holds the
// same text and adds each line at its end, receiving the same lines on a pty
// of its own.
//
// Both run on one private X server (Xvfb) with a window manager (openbox)
// when it is installed, driven from outside as a user drives them (xdotool):
// the program is started with the link port and the CFile on its command
// line and fresh settings; Interface > More is checked, Chrono > Start talks
// to the simulated unit and switches Shoot mode on, Ctrl+End shows the
// CFile's end (so its view follows the shots, as the bare box's does), and
// the toolbar's terminal button shows and hides the terminal window. Each
// process is measured by the processor time of all its threads (from /proc,
// in nanoseconds) over a window: one round of shots, from the first shot to
// a moment after the last line went out. The windows run in rounds, back to
// back, each round in another order: the program with its terminal window
// hidden, the bare box, the program with its terminal window shown. Figures
// are medians of the rounds' ratios with their spread, and the load average
// at the start and the end of each size's rounds. At the end the program
// saves its CFile (Ctrl+S) and the benchmark reads it back: every shot line
// sent must stand in it whole, once and in order.
//
//   bench_capture [--sizes MB,MB,...] [--shots N] [--display :N]
//                 (VT_BENCH_REPS rounds, default 5; sizes default 10;
//                  the display also from VT_BENCH_DISPLAY, else a free one;
//                  $VANTRELL_BIN: another build of the program)

#include "common/benchutil.h"
#include "common/cfilegen.h"
#include "common/simthread.h"

#include "platform/rtfreader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kEveryMs = 300;
// After the last line of a round went out: time for the last line's way
// through either process (the terminal's own hold of unended text is 200 ms).
constexpr int kSettleMs = 400;
// Bounds that only stop a run that would hang.
constexpr int kStepMs = 60000;
constexpr int kLoadMs = 600000;

// Where the terminal button sits in the main window (its window's
// coordinates): the thirteenth button of the standard toolbar, below the
// menu bar. A click that misses is seen (no terminal window comes) and ends
// the run.
constexpr int kTerminalButtonX = 320;
constexpr int kTerminalButtonY = 38;

// Processor time of every thread of a process, in nanoseconds (-1 when it is gone).
qint64 processCpuNs(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    qint64 sum = 0;
    for (const QString &id : ids) {
        QFile f(tasks + u'/' + id + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            sum += f.readAll().split(' ').value(0).toLongLong();
    }
    return sum;
}

// Waits until `pid` has been nearly idle (under 3 % of a core) for a second:
// a large CFile goes on loading and laying out after start-up is done.
bool settle(qint64 pid, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    while (!deadline.hasExpired()) {
        const qint64 a = processCpuNs(pid);
        QThread::msleep(1000);
        const qint64 b = processCpuNs(pid);
        if (a < 0 || b < 0)
            return false;
        if (b - a < 30'000'000)
            return true;
    }
    return false;
}

// The private X server and its window manager, ended with the object.
class XSession {
public:
    ~XSession()
    {
        for (QProcess *p : {&wm_, &server_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    // `display` (":N") or, empty, the first free one from a number far from
    // the ones people pick by hand.
    bool start(const QString &display, QString *why)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            *why = QStringLiteral("Xvfb is not installed");
            return false;
        }
        QList<int> numbers;
        if (!display.isEmpty()) {
            numbers << display.mid(1).toInt();
        } else {
            const int first = 200 + int(getpid() % 500);
            for (int n = first; n < first + 40; ++n)
                numbers << n;
        }
        for (int n : numbers) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            server_.setStandardOutputFile(QProcess::nullDevice());
            server_.setStandardErrorFile(QProcess::nullDevice());
            server_.start(xvfb, {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                                 QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            const QDeadlineTimer deadline(kStepMs);
            while (!deadline.hasExpired() && server_.state() != QProcess::NotRunning && !QFileInfo::exists(socket))
                QThread::msleep(20);
            if (!QFileInfo::exists(socket)) {
                server_.kill();
                server_.waitForFinished(5000);
                continue;
            }
            display_ = QStringLiteral(":%1").arg(n);
            break;
        }
        if (display_.isEmpty()) {
            *why = QStringLiteral("Xvfb did not come up on %1").arg(display.isEmpty() ? QStringLiteral("a free display")
                                                                                     : display);
            return false;
        }
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (!openbox.isEmpty()) {
            wm_.setProcessEnvironment(environment());
            wm_.setStandardOutputFile(QProcess::nullDevice());
            wm_.setStandardErrorFile(QProcess::nullDevice());
            wm_.start(openbox, {QStringLiteral("--sm-disable")});
            wm_.waitForStarted(kStepMs);
            // A window manager that runs names itself on the root window.
            const QDeadlineTimer deadline(kStepMs);
            while (!deadline.hasExpired() && !tool(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                                           QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                                     .contains("window id"))
                QThread::msleep(50);
            managed_ = wm_.state() == QProcess::Running && !deadline.hasExpired();
        }
        return true;
    }
    QString display() const { return display_; }
    bool managed() const { return managed_; }
    // This process's environment pointed at the server.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No session bus here: Qt would look for one.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        return env;
    }
    // Runs an X tool (xdotool, xprop) on the server; its standard output.
    QByteArray tool(const QString &program, const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(program, args);
        if (!p.waitForFinished(kStepMs)) {
            p.kill();
            p.waitForFinished(5000);
            return {};
        }
        return p.readAllStandardOutput();
    }
    QByteArray xdo(const QStringList &args) const { return tool(QStringLiteral("xdotool"), args); }

private:
    QProcess server_, wm_;
    QString display_;
    bool managed_ = false;
};

// The real program, driven as a user drives it.
class Program {
public:
    Program(const XSession &x, const QString &folder) : x_(x), folder_(folder) {}
    ~Program()
    {
        if (proc_.state() != QProcess::NotRunning) {
            proc_.terminate();
            if (!proc_.waitForFinished(20000))
                proc_.kill();
            proc_.waitForFinished(-1);
        }
    }
    bool start(const QString &cfile, const QString &port, QString *why)
    {
        QDir().mkpath(folder_ + QStringLiteral("/cfg"));
        QDir().mkpath(folder_ + QStringLiteral("/home"));
        QProcessEnvironment env = x_.environment();
        env.insert(QStringLiteral("VANTRELL_CONFIG"), folder_ + QStringLiteral("/cfg"));
        env.insert(QStringLiteral("VANTRELL_HOME"), folder_ + QStringLiteral("/home"));
        env.insert(QStringLiteral("VANTRELL_COM1"), port);
        env.insert(QStringLiteral("VANTRELL_READY"), folder_ + QStringLiteral("/ready"));
        env.insert(QStringLiteral("VANTRELL_ASKLOG"), folder_ + QStringLiteral("/asked"));
        // Start finds the simulated unit's sensors off: no calibration now.
        // Every other question takes its default.
        const QString answers = folder_ + QStringLiteral("/answers");
        bench::writeFile(answers, "Calibrate\tNo\n");
        env.insert(QStringLiteral("VANTRELL_ANSWERS"), answers);
        proc_.setProcessEnvironment(env);
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.setStandardOutputFile(QProcess::nullDevice());
        // $VANTRELL_BIN measures another build of the program.
        QString bin = qEnvironmentVariable("VANTRELL_BIN");
        if (bin.isEmpty())
            bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../vantrell");
        proc_.start(bin, {QStringLiteral("P=1,") + cfile});
        if (!proc_.waitForStarted(kStepMs)) {
            *why = QStringLiteral("%1 did not start").arg(bin);
            return false;
        }
        const QDeadlineTimer ready(kLoadMs);
        while (!QFileInfo::exists(folder_ + QStringLiteral("/ready")) && !ready.hasExpired()
               && proc_.state() == QProcess::Running)
            QThread::msleep(50);
        if (!QFileInfo::exists(folder_ + QStringLiteral("/ready")) || !settle(pid(), kLoadMs)) {
            *why = QStringLiteral("the program did not get ready");
            return false;
        }
        const QDeadlineTimer seen(kStepMs);
        while (window_.isEmpty() && !seen.hasExpired()) {
            window_ = QString::fromLatin1(x_.xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                                  QStringLiteral("--pid"), QString::number(pid()),
                                                  QStringLiteral("--name"), QStringLiteral("^Vantrell")})
                                              .split('\n')
                                              .value(0));
            if (window_.isEmpty())
                QThread::msleep(100);
        }
        if (window_.isEmpty()) {
            *why = QStringLiteral("the main window did not show");
            return false;
        }
        // Interface > More: the toolbar's terminal button needs it.
        keys({QStringLiteral("alt+a"), QStringLiteral("m")});
        // Chrono > Start: the unit's sensors armed, Shoot mode on.
        keys({QStringLiteral("alt+c"), QStringLiteral("s")});
        const QDeadlineTimer shoot(kStepMs);
        while (!title().contains(QLatin1String("{Shoot}")) && !shoot.hasExpired())
            QThread::msleep(100);
        if (!title().contains(QLatin1String("{Shoot}"))) {
            *why = QStringLiteral("Shoot mode did not come on (the title says \"%1\")").arg(title());
            return false;
        }
        // The CFile's end in view: the view follows the shots.
        keys({QStringLiteral("ctrl+End")});
        settle(pid(), kStepMs);
        return true;
    }
    qint64 pid() const { return proc_.processId(); }

    // Shows or hides the terminal window with the toolbar's button, then
    // waits until the window is as wanted. False when it does not come so.
    bool showTerminal(bool shown)
    {
        if (terminalShown() == shown)
            return true;
        // On top first: the bare box's window may cover the toolbar.
        x_.xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
        x_.xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window_, QString::number(kTerminalButtonX),
                QString::number(kTerminalButtonY), QStringLiteral("click"), QStringLiteral("1")});
        // The pointer away from every window, so that no hover is painted.
        x_.xdo({QStringLiteral("mousemove"), QStringLiteral("1279"), QStringLiteral("799")});
        const QDeadlineTimer deadline(kStepMs);
        while (terminalShown() != shown && !deadline.hasExpired())
            QThread::msleep(50);
        if (terminalShown() != shown)
            return false;
        settle(pid(), kStepMs);
        return true;
    }

    // Saves the CFile (Ctrl+S) and waits until the file has been written.
    bool save(const QString &cfile)
    {
        const QDateTime before = QFileInfo(cfile).lastModified();
        keys({QStringLiteral("ctrl+s")});
        const QDeadlineTimer deadline(kLoadMs);
        while (!deadline.hasExpired()) {
            QThread::msleep(200);
            if (QFileInfo(cfile).lastModified() != before && settle(pid(), kStepMs))
                return true;
        }
        return false;
    }

private:
    void keys(const QStringList &seq)
    {
        x_.xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
        for (const QString &k : seq) {
            x_.xdo({QStringLiteral("key"), QStringLiteral("--clearmodifiers"), k});
            QThread::msleep(300);
        }
    }
    QString title() const
    {
        return QString::fromLocal8Bit(x_.xdo({QStringLiteral("getwindowname"), window_})).trimmed();
    }
    bool terminalShown() const
    {
        return !x_.xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid()), QStringLiteral("--name"), QStringLiteral("^zEzede")})
                    .trimmed()
                    .isEmpty();
    }

    const XSession &x_;
    QString folder_;
    QString window_;
    QProcess proc_;
};

// The bare box, with commands on its standard input and answers on its output.
class Bare {
public:
    bool start(const XSession &x, const QString &program, const QStringList &args)
    {
        proc_.setProcessEnvironment(x.environment());
        proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        proc_.start(program, args);
        return proc_.waitForStarted(kStepMs) && answer() == "ready" && settle(pid(), kLoadMs);
    }
    // The box's paragraph count.
    int lines()
    {
        proc_.write("lines\n");
        proc_.waitForBytesWritten(10000);
        return answer().toInt();
    }
    qint64 pid() const { return proc_.processId(); }
    ~Bare()
    {
        proc_.closeWriteChannel();
        if (!proc_.waitForFinished(20000)) {
            proc_.kill();
            proc_.waitForFinished(-1);
        }
    }

private:
    QByteArray answer()
    {
        while (!proc_.canReadLine())
            if (!proc_.waitForReadyRead(kLoadMs))
                return {};
        return proc_.readLine().trimmed();
    }
    QProcess proc_;
};

// Percent of one core that `pid` used over one round of shots.
double window(qint64 pid, bench::SimThread &sim, int &round)
{
    const qint64 cpu0 = processCpuNs(pid);
    const bench::Stopwatch clock;
    sim.fireRound();
    ++round;
    while (!sim.roundDone(round))
        QThread::msleep(2);
    QThread::msleep(kSettleMs);
    const qint64 cpu1 = processCpuNs(pid);
    const double seconds = clock.seconds();
    if (cpu0 < 0 || cpu1 < 0)
        return -1;
    return 100.0 * double(cpu1 - cpu0) / 1e9 / seconds;
}

struct Options {
    std::vector<double> sizesMb{10};
    int shots = 20;
    QString display;
};

QString plainText(const vt::rtf::Document &doc)
{
    QString out;
    for (const vt::rtf::Paragraph &p : doc.paragraphs) {
        for (const vt::rtf::Run &r : p.runs)
            out += r.text;
        out += u'\n';
    }
    return out;
}

// The shot numbers of the shot lines (not the block ends) from paragraph
// `from` on, in the order they stand.
QList<int> shotNumbers(const vt::rtf::Document &doc, size_t from)
{
    static const QRegularExpression shot(QStringLiteral("^CAP:(\\d{5}) (?!<End>)"));
    QList<int> out;
    for (size_t i = from; i < doc.paragraphs.size(); ++i) {
        QString text;
        for (const vt::rtf::Run &r : doc.paragraphs[i].runs)
            text += r.text;
        const QRegularExpressionMatch m = shot.match(text);
        if (m.hasMatch())
            out << m.captured(1).toInt();
    }
    return out;
}

// Every shot sent stands in the saved CFile whole, once and in order: as
// many shot lines behind the original text as were sent, numbered one after
// the other.
bool checkSaved(const QString &path, size_t originalParagraphs, int sent, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("cannot read the saved CFile");
        return false;
    }
    const vt::rtf::ReadResult read = vt::rtf::readRtf(f.readAll());
    const QList<int> numbers = shotNumbers(read.document, originalParagraphs);
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        if (numbers[i] != (numbers[i - 1] + 1) % 100000) {
            *why = QStringLiteral("shot %1 follows shot %2").arg(numbers[i]).arg(numbers[i - 1]);
            return false;
        }
    }
    if (numbers.size() != sent) {
        *why = QStringLiteral("%1 shot lines in the saved CFile, %2 sent").arg(numbers.size()).arg(sent);
        return false;
    }
    return true;
}

int run(const Options &o, int rounds)
{
    const QString dir = qEnvironmentVariable("VT_BENCH_DIR") + QStringLiteral("/work");
    const QString bare = QCoreApplication::applicationDirPath() + QStringLiteral("/bare_capture");
    if (!QFile::exists(bare)) {
        std::fprintf(stderr, "bench_capture: %s is not built\n", qPrintable(bare));
        return 1;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        bench::figure(QStringLiteral("capture"),
                      QStringLiteral("not measured: it drives the program with xdotool and xprop (apt-get install "
                                     "xdotool x11-utils), and needs Xvfb"));
        return 0;
    }
    XSession x;
    QString why;
    if (!x.start(o.display, &why)) {
        bench::figure(QStringLiteral("capture"), QStringLiteral("not measured: ") + why);
        return 0;
    }
    bench::figure(QStringLiteral("capture"),
                  QStringLiteral("%1 shots a round, one every %2 ms at 4800 baud, one character per write; %3 rounds "
                                 "per size; processor time of the whole process as a share of one core; the real "
                                 "program and the bare box on Xvfb %4%5")
                      .arg(o.shots)
                      .arg(kEveryMs)
                      .arg(rounds)
                      .arg(x.display(), x.managed() ? QStringLiteral(" with openbox") : QStringLiteral(" without a window manager")));
    bool ok = true;
    for (size_t i = 0; i < o.sizesMb.size() && ok; ++i) {
        const QString rtfPath = dir + QStringLiteral("/capture-%1.rtf").arg(i);
        const QString txtPath = dir + QStringLiteral("/capture-%1.txt").arg(i);
        size_t paragraphs = 0;
        {
            bench::SimShotLines lines;
            if (!lines.start(&why)) {
                std::fprintf(stderr, "The simulated chronograph did not start: %s\n", qPrintable(why));
                return 1;
            }
            const bench::GeneratedCFile cfile = bench::generateCFile(qint64(o.sizesMb[i] * 1024 * 1024), lines);
            paragraphs = cfile.document.paragraphs.size();
            if (!bench::writeFile(rtfPath, cfile.rtf) || !bench::writeFile(txtPath, plainText(cfile.document).toUtf8())) {
                std::fprintf(stderr, "Cannot write %s\n", qPrintable(rtfPath));
                return 1;
            }
        }
        const QString size = bench::megabytes(QFileInfo(rtfPath).size());
        // One simulator for each process, so that each has a pty of its own.
        std::vector<std::unique_ptr<bench::SimThread>> sims;
        std::vector<QString> ports;
        for (int s = 0; s < 2; ++s) {
            sims.push_back(std::make_unique<bench::SimThread>(o.shots, kEveryMs));
            sims.back()->start();
            ports.push_back(sims.back()->waitForPort());
            if (ports.back().isEmpty()) {
                std::fprintf(stderr, "The simulated chronograph did not start: %s\n", qPrintable(sims.back()->error()));
                ok = false;
            }
        }
        std::vector<int> round(sims.size(), 0);
        {
            Program ours(x, dir + QStringLiteral("/program-%1").arg(i));
            Bare box;
            if (ok && !ours.start(rtfPath, ports[0], &why)) {
                std::fprintf(stderr, "bench_capture: %s\n", qPrintable(why));
                ok = false;
            }
            if (ok && !box.start(x, bare, {txtPath, ports[1]})) {
                std::fprintf(stderr, "bench_capture: the bare box did not get ready\n");
                ok = false;
            }
            if (ok) {
                const QString loadBefore = bench::loadAverage();
                const int box0 = box.lines();
                bool shownOk = true;
                // One round each first, unmeasured: first layouts and caches.
                window(ours.pid(), *sims[0], round[0]);
                window(box.pid(), *sims[1], round[1]);
                const auto figures = bench::runRounds(rounds, 3, [&](int which) {
                    switch (which) {
                    case 0: return window(ours.pid(), *sims[0], round[0]);
                    case 1: return window(box.pid(), *sims[1], round[1]);
                    default: {
                        if (!ours.showTerminal(true)) {
                            shownOk = false;
                            return -1.0;
                        }
                        const double v = window(ours.pid(), *sims[0], round[0]);
                        if (!ours.showTerminal(false)) {
                            shownOk = false;
                            return -1.0;
                        }
                        return v;
                    }
                    }
                });
                const QString loadAfter = bench::loadAverage();
                const int boxLines = box.lines() - box0;
                const int want = o.shots * (rounds + 1), wantOurs = o.shots * (2 * rounds + 1);
                if (!shownOk) {
                    std::fprintf(stderr, "bench_capture: the terminal window did not show or hide with its button\n");
                    ok = false;
                } else if (figures.empty() || boxLines < want) {
                    std::fprintf(stderr, "bench_capture: lines went missing (bare box %d of %d)\n", boxLines, want);
                    ok = false;
                } else if (!ours.save(rtfPath)) {
                    std::fprintf(stderr, "bench_capture: the program did not save its CFile\n");
                    ok = false;
                } else if (!checkSaved(rtfPath, paragraphs, wantOurs, &why)) {
                    std::fprintf(stderr, "bench_capture: lines went missing or out of order in the program's CFile: "
                                         "%s\n",
                                 qPrintable(why));
                    ok = false;
                } else {
                    const auto pct = [](const std::vector<double> &v) {
                        return QString::number(bench::median(v), 'f', 2) + QStringLiteral(" %");
                    };
                    const QString load = QStringLiteral("; load average %1 to %2").arg(loadBefore, loadAfter);
                    bench::figure(QStringLiteral("capture into %1").arg(size),
                                  QStringLiteral("the program %1 of a core, bare Qt text box %2: %3%4; target at most "
                                                 "1.3 x")
                                      .arg(pct(figures[0]), pct(figures[1]),
                                           bench::pairedRatioText(figures[0], figures[1]), load));
                    bench::figure(QStringLiteral("capture into %1, terminal shown").arg(size),
                                  QStringLiteral("%1 of a core, terminal hidden %2: %3%4; target at most 1.1 x")
                                      .arg(pct(figures[2]), pct(figures[0]),
                                           bench::pairedRatioText(figures[2], figures[0]), load));
                    bench::figure(QStringLiteral("capture into %1, lines").arg(size),
                                  QStringLiteral("all %1 shot lines sent stand in the saved CFile, whole, once and in "
                                                 "order")
                                      .arg(wantOurs));
                }
            }
        }
        for (auto &s : sims) {
            s->finish();
            s->wait();
        }
        QFile::remove(rtfPath);
        QFile::remove(txtPath);
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [](const QStringList &args) {
        Options o;
        o.display = qEnvironmentVariable("VT_BENCH_DISPLAY");
        bool ok = true;
        for (qsizetype i = 1; i < args.size() && ok; ++i) {
            const QString &a = args[i];
            const QString v = args.value(++i);
            if (a == QLatin1String("--shots")) {
                o.shots = v.toInt(&ok);
            } else if (a == QLatin1String("--sizes")) {
                ok = bench::parseSizesMb(v, o.sizesMb);
            } else if (a == QLatin1String("--display")) {
                o.display = v;
                ok = v.startsWith(u':');
            } else {
                ok = false;
            }
        }
        if (!ok || o.shots <= 0 || o.sizesMb.empty()) {
            std::fprintf(stderr, "usage: bench_capture [--sizes MB,MB,...] [--shots N] [--display :N]\n");
            return 2;
        }
        return run(o, bench::repetitions(5));
    });
}
