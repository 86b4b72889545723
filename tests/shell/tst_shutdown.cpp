// The real program, started and ended as a separate process.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "common/files.h"
#include "common/vtprocess.h"
#include "common/xdisplay.h"
#include "platform/progfolder.h"
#include "platform/rtfreader.h"
#include "platform/settings.h"
#include "sim/kt4sim.h"

using namespace vttest;

namespace {
QString setting(const QString &section, const QString &key)
{
    return vt::GetSetting(QStringLiteral("Vantrell2"), section, key);
}
} // namespace

namespace {
// Processor time a running process has used so far, all its threads (ms).
qint64 cpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // The fields after the command's name, which may hold spaces: state is
    // the first, user and system time the 12th and 13th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

// Processor time of every child process ended and reaped so far (ms).
qint64 childrenCpuMs()
{
    rusage u {};
    ::getrusage(RUSAGE_CHILDREN, &u);
    return (qint64(u.ru_utime.tv_sec) + u.ru_stime.tv_sec) * 1000 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

// Waits until `reached` holds, for as long as the copy runs and keeps using
// processor time: a busy machine slows a long load down without bound, so
// only a copy that ends, or that used no processor time for two minutes
// (stuck), stops the wait.
bool waitWhileItWorks(VtProcess &copy, const std::function<bool()> &reached)
{
    qint64 used = -1;
    QElapsedTimer still;
    still.start();
    while (!reached()) {
        if (!copy.running())
            return reached();
        const qint64 now = cpuMs(copy.pid());
        if (now != used) {
            used = now;
            still.restart();
        } else if (still.elapsed() > 120000) {
            return false;
        }
        QTest::qWait(50);
    }
    return true;
}

// The start-up note is a modal question of its own; these runs are about other things.
void noStartupNote(const QString &app)
{
    vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowVipNotes"), QStringLiteral("0"));
}

// The copy looks for the unit on COM1 alone (no port scan at start-up) and
// shows no start-up note.
void unitOnCom1Only(const QString &app)
{
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
    noStartupNote(app);
}
} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir(vt::settingsFolder()).removeRecursively(); }

    // The end of the session or Ctrl+C: the program closes through its main
    // window's unload, without the quit question, and writes its record, its
    // settings and the geometry it was started with.
    void signalClosesThroughUnload_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalClosesThroughUnload()
    {
        QFETCH(int, signal);
        const QString app = QStringLiteral("Vantrell2");
        const QString mdi = QStringLiteral("frmMDI");
        vt::SaveSetting(app, mdi, QStringLiteral("PosWinX"), QStringLiteral("1500"));
        vt::SaveSetting(app, mdi, QStringLiteral("PosWinY"), QStringLiteral("900"));
        vt::SaveSetting(app, mdi, QStringLiteral("SizWinX"), QStringLiteral("9000"));
        vt::SaveSetting(app, mdi, QStringLiteral("SizWinY"), QStringLiteral("6000"));
        unitOnCom1Only(app);
        // The copy opens its link port on the simulated chronograph at
        // start-up and closes it again on the way out.
        vt::sim::Kt4Sim sim;
        QVERIFY(sim.start());
        VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), sim.portName());
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QCOMPARE(copy.startedAs(), app);
        QCOMPARE(record(2, QStringLiteral("AppRun")), app);
        QVERIFY(sim.waitForPeer(true));
        QCOMPARE(record(2, QStringLiteral("AppPrt")), QStringLiteral("1"));
        ::kill(pid_t(copy.pid()), signal);
        QVERIFY(copy.waitFinished());
        QVERIFY(sim.waitForPeer(false));
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY2(copy.asked().isEmpty(), qPrintable(copy.asked().value(0).text));
        QCOMPARE(record(2, QStringLiteral("AppNum")), QStringLiteral("5"));
        QCOMPARE(record(2, QStringLiteral("AppRun")), QString());
        QCOMPARE(record(2, QStringLiteral("AppEnd")), app);
        QCOMPARE(record(2, QStringLiteral("AppPrt")), QStringLiteral("0"));
        QCOMPARE(setting(mdi, QStringLiteral("PosWinX")), QStringLiteral("1500"));
        QCOMPARE(setting(mdi, QStringLiteral("PosWinY")), QStringLiteral("900"));
        QCOMPARE(setting(mdi, QStringLiteral("SizWinX")), QStringLiteral("9000"));
        QCOMPARE(setting(mdi, QStringLiteral("SizWinY")), QStringLiteral("6000"));
        QCOMPARE(setting(QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn")), QStringLiteral("True"));
        QCOMPARE(setting(QStringLiteral("frmErrox"), QStringLiteral("gxMoxErc")), QStringLiteral("0"));
    }

    // A hand-edited setting that does not convert takes its default: the
    // program comes up, asks nothing about it, and ends cleanly on a signal.
    void badSettingStillStarts()
    {
        const QString app = QStringLiteral("Vantrell2");
        vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn"), QStringLiteral("yes"));
        vt::SaveSetting(app, QStringLiteral("frmMDI"), QStringLiteral("SizWinX"), QStringLiteral("abc"));
        for (const char *key : {"AutoDetect", "AutoConnect"})
            vt::SaveSetting(app, QStringLiteral("frmComSet"), QString::fromLatin1(key), QStringLiteral("False"));
        vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
        noStartupNote(app);
        VtProcess copy;
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QVERIFY2(copy.asked().isEmpty(), qPrintable(copy.asked().value(0).text));
        copy.terminate();
        QVERIFY(!copy.running());
        QCOMPARE(record(2, QStringLiteral("AppRun")), QString());
        QCOMPARE(record(2, QStringLiteral("AppEnd")), app);
        QCOMPARE(setting(QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn")), QStringLiteral("True"));
    }

    // Recovery copies left by the last run are named once at the next start.
    void recoveredNoticeAtNextStart()
    {
        const QString app = QStringLiteral("Vantrell2");
        for (const char *key : {"AutoDetect", "AutoConnect"})
            vt::SaveSetting(app, QStringLiteral("frmComSet"), QString::fromLatin1(key), QStringLiteral("False"));
        vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
        const QString path = vt::programFolder() + QStringLiteral("/recovered/CFile1 2026-12-10 101500.rtf");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(vttest::writeFile(path, "{\\rtf1 812.5 fps}"));
        vt::SaveSetting(app, QStringLiteral("Recovered"), QStringLiteral("File1"), path);
        noStartupNote(app);
        VtProcess copy;
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QTRY_COMPARE(copy.asked().size(), 1);
        QVERIFY2(copy.asked().first().text.contains(QStringLiteral("CFile1 2026-12-10 101500.rtf")),
                 qPrintable(copy.asked().first().text));
        QVERIFY(vt::GetAllSettings(app, QStringLiteral("Recovered")).isEmpty());
        copy.terminate();
        QVERIFY(!copy.running());
    }

    // A crash in the middle of a capture: the user starts it from Chrono >
    // Start (keys on a real X display: the offscreen platform takes none from
    // outside), the simulated chronograph's shots reach the recovery copy on
    // disk while the program runs, a SIGKILL leaves it there, and the next
    // start names it.
    void killDuringCaptureLeavesTheShots()
    {
        vttest::XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        const QString app = QStringLiteral("Vantrell2");
        unitOnCom1Only(app);
        vt::sim::Kt4Sim sim;
        QVERIFY(sim.start());
        sim.unit().armed = true;
        sim.options().shotsToFire = 100000;
        sim.options().everyMs = 100;
        VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), sim.portName());
        x.showHere(copy);
        copy.setAnswers({QStringLiteral("No")}); // no calibration
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QVERIFY(sim.waitForPeer(true));
        sim.clearReceived();
        QVERIFY2(x.keys(copy.pid(), {QStringLiteral("alt+c"), QStringLiteral("s")}),
                 qPrintable(copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                                           : QStringLiteral("the program ended with ") + QString::number(copy.exitCode())
                                                 + QStringLiteral(": ") + copy.errors()));

        // The copy's file, once the program has made one.
        const QString folder = vt::programFolder() + QStringLiteral("/recovered");
        auto copyName = [&folder] { return QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files).value(0); };
        auto copyText = [&folder, &copyName] {
            QFile f(folder + u'/' + copyName());
            return !copyName().isEmpty() && f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(copyText().contains(QStringLiteral("CAP:")), 60000);
        // The shots sent from here on (the first line may be cut by the clearing).
        sim.clearSent();
        QTRY_VERIFY_WITH_TIMEOUT(sim.sent().count("CAP:") >= 20, 60000);
        QStringList shots = QString::fromLatin1(sim.sent()).split(QStringLiteral("\r\n")).mid(1);
        shots.removeIf([](const QString &l) { return !l.startsWith(QStringLiteral("CAP:")) || l.size() < 20; });
        auto holdsAll = [&copyText, &shots] {
            const QString text = copyText();
            return std::all_of(shots.begin(), shots.end(), [&text](const QString &l) { return text.contains(l); });
        };
        // Kept current while shots keep coming.
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(), 60000);
        copy.stop();
        QVERIFY(!copy.running());

        QVERIFY(holdsAll());
        const QString name = copyName();
        QVERIFY2(name.startsWith(QStringLiteral("CFile1 ")), qPrintable(name));
        const QString kept = copyText();
        VtProcess next;
        next.setEnv(QStringLiteral("VANTRELL_COM1"), QStringLiteral("/dev/vantrell-no-such-port"));
        next.start({QStringLiteral("N=2")});
        QVERIFY(next.waitStarted());
        // Other start-up boxes (the port that is not there) may come first.
        auto notice = [&next, &app] {
            for (const Asked &a : next.asked())
                if (a.title == app + QStringLiteral(" - Recovered CFiles"))
                    return a;
            return Asked{};
        };
        QTRY_VERIFY_WITH_TIMEOUT(!notice().text.isEmpty(), 60000);
        QVERIFY2(notice().text.contains(name) && notice().text.contains(folder), qPrintable(notice().text));
        // Named once; the copy stays for the user to open.
        QVERIFY(vt::GetAllSettings(app, QStringLiteral("Recovered")).isEmpty());
        QCOMPARE(copyText(), kept);
        next.terminate();
        QVERIFY(!next.running());
    }

    // The end of the session (SIGTERM) while a chronograph task waits for
    // the unit's answer to one of its keys, the unit firing meanwhile: the
    // work after the wait runs into no window that is gone, the program ends
    // cleanly, and every shot the unit sent is in the recovery copy. The
    // unit gives the awaited key no answer (or, for a dump, is half-way
    // through it), so the program is in that wait when the signal comes.
    void signalWhileATaskWaits_data()
    {
        QTest::addColumn<QStringList>("keys"); // the menu command, typed
        QTest::addColumn<bool>("session");     // Chrono > Start first
        QTest::addColumn<char>("at");          // the key whose answer is awaited
        const QStringList start = {QStringLiteral("alt+c"), QStringLiteral("s")};
        const QStringList stop = {QStringLiteral("alt+c"), QStringLiteral("o")};
        const QStringList string = {QStringLiteral("alt+x"), QStringLiteral("s")};
        const QStringList disk = {QStringLiteral("alt+x"), QStringLiteral("e")};
        QTest::newRow("Start, waking the unit") << start << false << '\x1b';
        QTest::newRow("Start, reading its status") << start << false << 'Q';
        QTest::newRow("Start, its data side") << start << false << 'D';
        QTest::newRow("Stop, reading the status") << stop << true << 'Q';
        QTest::newRow("Stop, its sensors off") << stop << true << 'Z';
        QTest::newRow("a string's download, reading the status") << string << true << 'Q';
        QTest::newRow("a string's download, its dump key") << string << true << '1';
        QTest::newRow("the eDisk's download, in the middle of the dump") << disk << true << '3';
    }
    void signalWhileATaskWaits()
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, session);
        QFETCH(char, at);
        QDir(vt::programFolder() + QStringLiteral("/recovered")).removeRecursively();
        vttest::XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        const QString app = QStringLiteral("Vantrell2");
        unitOnCom1Only(app);
        vt::sim::Kt4Sim sim;
        QVERIFY(sim.start());
        sim.unit().armed = true;
        sim.options().everyMs = 150;
        VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), sim.portName());
        x.showHere(copy);
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QVERIFY(sim.waitForPeer(true));
        const auto why = [&copy] {
            return copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                                  : QStringLiteral("the program ended with ") + QString::number(copy.exitCode())
                                        + QStringLiteral(": ") + copy.errors();
        };
        if (session) {
            QVERIFY2(x.keys(copy.pid(), {QStringLiteral("alt+c"), QStringLiteral("s")}), qPrintable(why()));
            // Started once the unit has been asked for its data side.
            QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains('D'), 60000);
            QVERIFY(sim.waitIdle());
        }
        sim.clearReceived();
        const bool dump = at == '3';
        if (dump) {
            // A dump that takes a while at the line's pace.
            sim.options().pacing = true;
            for (int f = 1; f <= 10; ++f)
                for (int st = 1; st <= 10; ++st)
                    sim.unit().shots(f, st) = QVector<vt::sim::StoredShot>(8, {300.0, 70.0, false});
        } else {
            sim.options().silentKeys = QByteArray(1, at);
        }
        QVERIFY2(x.keys(copy.pid(), keys), qPrintable(why()));
        QTRY_VERIFY2_WITH_TIMEOUT(sim.received().contains(at), qPrintable(QString::fromLatin1(sim.received().toHex())), 60000);
        // The unit fires while the program waits (a download has switched
        // its sensors off first); a dump is under way.
        const qsizetype from = sim.sent().size();
        const bool firing = sim.unit().armed;
        sim.options().shotsToFire = 1 << 20;
        const auto shotsFrom = [&sim, from] {
            QStringList out;
            for (const QString &line : QString::fromLatin1(sim.sent().mid(from)).split(QStringLiteral("\r\n")))
                if (line.startsWith(QLatin1String("CAP:")) && line.contains(QLatin1String(" f/s ")))
                    out << line;
            return out;
        };
        if (dump)
            QVERIFY2(sim.waitForSent(QByteArray("MMR:01:02"), 60000), qPrintable(why()));
        if (firing)
            QTRY_VERIFY_WITH_TIMEOUT(shotsFrom().size() >= 2, 60000);
        sim.options().shotsToFire = 0;
        sim.options().pacing = false;
        QVERIFY(sim.waitIdle(60000));
        QVERIFY(copy.running());
        ::kill(pid_t(copy.pid()), SIGTERM);
        QVERIFY2(copy.waitFinished(), qPrintable(why()));
        const QString errors = copy.errors();
        QCOMPARE(copy.exitCode(), 0);
        for (const char *report : {"AddressSanitizer", "runtime error:", "Segmentation", "LeakSanitizer"})
            QVERIFY2(!errors.contains(QLatin1String(report)), qPrintable(errors));

        // The copy the signal wrote, as the program reads it back.
        const QString folder = vt::programFolder() + QStringLiteral("/recovered");
        const QStringList copies = QDir(folder).entryList({QStringLiteral("CFile1 *.rtf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile f(folder + u'/' + copies.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString kept = vt::rtf::readRtf(f.readAll()).document.plainText();
        const QStringList shots = shotsFrom();
        QVERIFY(!firing || shots.size() >= 2);
        for (const QString &shot : shots)
            QVERIFY2(kept.contains(shot), qPrintable(shot + QStringLiteral(" is not in:\n") + kept.right(2000)));
        QVERIFY2(!kept.contains(QLatin1String("MMR:")), qPrintable(kept.right(2000)));
    }

    // File > Exit while a Stop waits for the unit's answer: the busy lock
    // asks whether to abort the task; aborted, the program closes once the
    // task has unwound (its CFile's question answered as the user does), and
    // ends cleanly.
    void exitWhileATaskWaits()
    {
        vttest::XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        const QString app = QStringLiteral("Vantrell2");
        unitOnCom1Only(app);
        vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowWarn"), QStringLiteral("False"));
        vt::sim::Kt4Sim sim;
        QVERIFY(sim.start());
        sim.unit().armed = true;
        VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), sim.portName());
        x.showHere(copy);
        copy.setAnswers({QStringLiteral("busy talking\tYes"), QStringLiteral("No")});
        copy.start({QStringLiteral("N=2")});
        QVERIFY(copy.waitStarted());
        QVERIFY(sim.waitForPeer(true));
        QVERIFY(x.keys(copy.pid(), {QStringLiteral("alt+c"), QStringLiteral("s")}));
        QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains('D'), 60000);
        QVERIFY(sim.waitIdle());
        sim.clearReceived();
        sim.options().silentKeys = "Z";
        QVERIFY(x.keys(copy.pid(), {QStringLiteral("alt+c"), QStringLiteral("o")}));
        QTRY_VERIFY_WITH_TIMEOUT(sim.received().contains('Z'), 60000);
        QVERIFY(copy.running());
        QVERIFY(x.keys(copy.pid(), {QStringLiteral("alt+f"), QStringLiteral("x")}));
        QVERIFY(copy.waitFinished());
        const QString errors = copy.errors();
        QCOMPARE(copy.exitCode(), 0);
        for (const char *report : {"AddressSanitizer", "runtime error:", "Segmentation", "LeakSanitizer"})
            QVERIFY2(!errors.contains(QLatin1String(report)), qPrintable(errors));
        bool askedToAbort = false;
        for (const vttest::Asked &a : copy.asked())
            askedToAbort = askedToAbort || (a.text.contains(QLatin1String("busy talking")) && a.answer == QLatin1String("Yes"));
        QVERIFY(askedToAbort);
    }

    // A signal while a large start-up file loads ends the program as soon as
    // the load yields, not when it is done. Time on a busy machine says
    // little, so both copies are measured in the processor time they used:
    // the second gets the signal once it has spent a quarter of what the
    // first needed to start with the file, and must end having spent well
    // under the whole.
    void signalDuringLargeLoad()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.rtf"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
            for (int i = 0; i < 200000; ++i)
                f.write("CAP: " + QByteArray::number(10000 + i % 90000) + " 1234.5 fps {Date=12/10/2026 Time=16:51:31}\\par\n");
            f.write("}");
        }
        qint64 whole = 0;
        {
            VtProcess copy;
            copy.start({file});
            QVERIFY(waitWhileItWorks(copy, [&] { return copy.waitStarted(200); }));
            whole = cpuMs(copy.pid());
            copy.terminate();
        }
        QVERIFY2(whole > 200, qPrintable(QString::number(whole)));
        const qint64 before = childrenCpuMs();
        VtProcess copy;
        copy.start({file});
        QVERIFY(waitWhileItWorks(copy, [&] { return cpuMs(copy.pid()) >= whole / 4; }));
        QVERIFY(copy.running());
        ::kill(pid_t(copy.pid()), SIGTERM);
        QVERIFY(copy.waitFinished());
        const qint64 spent = childrenCpuMs() - before;
        QVERIFY2(spent < whole * 3 / 4, qPrintable(QStringLiteral("%1 ms of processor time with the signal, %2 ms for a whole start")
                                                      .arg(spent)
                                                      .arg(whole)));
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(record(0, QStringLiteral("AppEnd")), QStringLiteral("Vantrell0"));
    }

    // A first start with the default options scans for a chronograph, finds
    // none, says so and lets the user pick a port; a scripted run answers both.
    void defaultStartWithoutChronograph()
    {
        VtProcess copy;
        copy.start();
        QVERIFY(copy.waitStarted());
        const QList<Asked> asked = copy.asked();
        QCOMPARE(asked.size(), 3);
        // The box names every device the scan tried and what it found there.
        QVERIFY2(asked[0].text.startsWith(QStringLiteral("Could not select first free KT4 Chronograph.\r\n"
                                                         "There are no KT4 Chronographs present..!\r\n\r\n"
                                                         "Devices tried:\r\n"
                                                         "COM1 = /nonexistent/vantrell-com1: not present\r\n")),
                 qPrintable(asked[0].text));
        QVERIFY(asked[0].text.contains(QStringLiteral("COM16 = /nonexistent/vantrell-com16: not present")));
        QCOMPARE(asked[1].kind, QStringLiteral("dialog"));
        QCOMPARE(asked[1].title, QStringLiteral("CSetup0_1 }")); // with the copy's window suffix
        // Last, the start-up note in the notes window, shown modally.
        QCOMPARE(asked[2].kind, QStringLiteral("dialog"));
        QCOMPARE(asked[2].title, QStringLiteral("rUvuzu0_1 (20.0.0.0) "));
        copy.terminate();
        QVERIFY(!copy.running());
        QCOMPARE(record(0, QStringLiteral("AppEnd")), QStringLiteral("Vantrell0"));
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_shutdown.moc"
