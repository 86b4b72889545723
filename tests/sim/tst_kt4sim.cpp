/*
 * Checks the KT4 simulator against the program's own serial port class (CommControl) and its reply
 * parser (croTestKeyReply). Before each test, init starts the simulator and opens its pty through
 * VANTRELL_COM1. After each test, cleanup closes the port, brings the unit back to the creating
 * thread, stops it and resets it. The exchange helper first drains any earlier output, then sends
 * one key and collects the whole answer as the port saw it. The data-driven replyClasses test
 * feeds every key, in each state that changes its answer, to croTestKeyReply. The other tests
 * cover the status text, menus, capture lines, dumps, line ends, timing switches, the unit on its
 * own thread and the standalone vantrell-sim program.
 */
#include "vt_paths.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "chrono/modCroProt.h"
#include "platform/serialport.h"
#include "sim/kt4sim.h"

#include <QFile>
#include <QScopeGuard>

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using namespace vt;
using sim::Kt4Sim;

namespace {

// States a key can meet the unit in.
enum State { Idle, Armed, ArmedBlock, StatsSide, InMenu, InStatsMenu, PoweredOff, CalFails };

// Puts the fresh unit into a state by writing its fields or options directly, before the key is
// sent. Idle changes nothing, so it is the unit as init and reset leave it.
void setState(Kt4Sim &s, State st)
{
    sim::Unit &u = s.unit();
    switch (st) {
    case Idle: break;
    case Armed: u.armed = true; break;
    // A shot while armed starts a capture block, so a key that ends capture must first close that
    // block with its statistics lines and block end.
    case ArmedBlock: u.armed = true; s.fireShot(300.0); break;
    case StatsSide: u.side = 2; break;
    case InMenu: u.inMenu = true; break;
    case InStatsMenu: u.side = 2; u.inMenu = true; break;
    case PoweredOff: u.powered = false; break;
    // Only the switch is set and the unit stays disarmed, so "C" goes down the failing path and
    // answers "ERR=Cal".
    case CalFails: s.options().calFails = true; break;
    }
}

// The texts in `marks` occur in `text` in this order.
bool inOrder(const QByteArray &text, const QList<QByteArray> &marks)
{
    // Each search starts just past the end of the previous match, so marks cannot overlap and a
    // repeated mark needs a repeated occurrence: marks {"A","A"} in "AB" fail on the second. An
    // empty list is always in order.
    qsizetype at = 0;
    for (const QByteArray &m : marks) {
        at = text.indexOf(m, at);
        if (at < 0)
            return false;
        at += m.size();
    }
    return true;
}

} // namespace

class TestKt4Sim : public QObject {
    Q_OBJECT
    Kt4Sim sim_;
    // The program's own port, opened on the pty after init sets VANTRELL_COM1 to the simulator's
    // portName().
    CommControl port_;
    QByteArray got_;

    // Sends key and returns the whole answer as the program's port received it.
    QByteArray exchange(const QByteArray &key)
    {
        // Anything unsolicited so far is not part of the answer.
        QByteArray before;
        // Reads until the port has taken as many bytes as the simulator has sent since the last
        // clearSent(). It compares counts, not contents. On a timeout it returns a marker text
        // instead, so the failing comparison shows why.
        if (!QTest::qWaitFor([&] { before += port_.Input().toLatin1(); return before.size() >= sim_.sent().size(); }, 2000))
            return "<earlier text incomplete>";
        got_.clear();
        sim_.clearSent();
        // received() counts every byte since start(), so the wait below needs the old total plus
        // the key: with 3 bytes received before, "Q" waits for 4.
        const qsizetype had = sim_.received().size();
        port_.setOutput(QString::fromLatin1(key));
        if (!sim_.waitForReceived(int(had + key.size())))
            return "<key not received>";
        // Its result is not checked; the wait below decides whether the whole answer arrived.
        sim_.waitIdle();
        // A key that gets no answer leaves sent() empty, so this is true at once and exchange
        // returns an empty text. The tests for powered-off and silent keys rely on that.
        if (!QTest::qWaitFor([&] { got_ += port_.Input().toLatin1(); return got_.size() >= sim_.sent().size(); }, 2000))
            return "<answer incomplete>" + got_;
        // Cleared again so that the next exchange has no earlier text to drain.
        sim_.clearSent();
        return got_;
    }

private slots:
    // start() without `paced` sends answers at once. The port settings match the unit's default
    // 4800 baud. Waiting for the peer ensures the program holds the slave side before any test
    // writes.
    void init()
    {
        QVERIFY(sim_.start());
        qputenv("VANTRELL_COM1", sim_.portName().toLocal8Bit());
        port_.setSettings(QStringLiteral("4800,n,8,1"));
        port_.setPortOpen(true);
        QVERIFY(sim_.waitForPeer(true));
    }

    // The port closes before the unit stops, and the unit returns to this thread before stop().
    // reset() brings back default switches and empty logs for the next test.
    void cleanup()
    {
        if (port_.PortOpen())
            port_.setPortOpen(false);
        sim_.runOnOwnThread(false);
        sim_.stop();
        sim_.reset();
        qunsetenv("VANTRELL_COM1");
    }

    void identification()
    {
        const QByteArray id = Kt4Sim::identification();
        QCOMPARE(id.size(), 11);
        // The status answer puts ", " right after the identification (see the model pattern in
        // statusAnswerHoldsEveryTag), so the identification must not hold that separator itself.
        QVERIFY(!id.contains(", "));
    }

    // Every key of the key tables, in the states that change its answer: the
    // answer ends with the texts that the key's reply class waits for.
    void replyClasses_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("ending");
        QTest::addColumn<QList<QByteArray>>("before");   // earlier texts, in order
        // Compared with the code croTestKeyReply gives for the whole answer, so a row fails when
        // the program would read the answer differently.
        QTest::addColumn<int>("code");                    // the result code the program reads from it

        const QList<QByteArray> none;
        // Adds a row whose name is a literal; the loops below build their rows directly because
        // their names are computed.
        auto row = [](const char *name, QByteArray key, State st, QByteArray ending, QList<QByteArray> before,
                      int code) { QTest::newRow(name) << key << int(st) << ending << before << code; };
        // Class 70: Ctrl-M.
        row("^M data", "\x0d", Idle, "\r\nDAT>", none, 1);
        row("^M stats", "\x0d", StatsSide, "\r\nSTS>", none, 2);
        row("^M menu", "\x0d", InMenu, "?", {"MEN><DAT>"}, 3);
        row("^M stats menu", "\x0d", InStatsMenu, "?", {"MEN><STS>"}, 4);
        // Class 80: Ctrl-U D L R O K.
        for (const char k : {'\x15', '\x04', '\x0c', '\x12', '\x0f', '\x0b'}) {
            const QByteArray key(1, k);
            const QByteArray name = "^" + QByteArray(1, char(k + 0x40));
            QTest::newRow(name + " data") << key << int(Idle) << QByteArray("\r\nDAT>") << none << 1;
            QTest::newRow(name + " stats") << key << int(StatsSide) << QByteArray("\r\nSTS>") << none << 2;
            QTest::newRow(name + " menu") << key << int(InMenu) << QByteArray("?")
                                          << QList<QByteArray>{"\r\nMEN><DAT> "} << 3;
        }
        // Class 81: delete and undelete.
        for (const char k : {'\x1e', '\x1f', '\x01', '\x1c', '\x1d', '\x02'}) {
            const QByteArray key(1, k);
            const QByteArray name = "^" + QByteArray(1, char(k + 0x40));
            QTest::newRow(name + " data") << key << int(Idle) << QByteArray("\r\nDAT>") << none << 1;
            QTest::newRow(name + " armed") << key << int(Armed) << QByteArray("\r\nDAT>")
                                           << QList<QByteArray>{"CAP=OFF"} << 1;
        }
        // Class 90: ESC, other control keys, other plain keys.
        for (const QByteArray &key : {QByteArray("\x1b"), QByteArray("\x14"), QByteArray("["), QByteArray("X")}) {
            const QByteArray name = key == "\x1b" ? "ESC" : key == "\x14" ? "^T" : key;
            QTest::newRow(name + " disarmed") << key << int(Idle) << QByteArray("<End> CAP=OFF\r\nDAT>") << none << 1;
            QTest::newRow(name + " armed") << key << int(Armed) << QByteArray("\r\n<End>\r\nDAT>") << none << 1;
            QTest::newRow(name + " stats") << key << int(StatsSide) << QByteArray("<End> CAP=OFF\r\nSTS>") << none << 2;
            QTest::newRow(name + " menu") << key << int(InMenu) << QByteArray("<End> CAP=OFF\r\nDAT>") << none << 1;
        }
        row("ESC armed with shots", "\x1b", ArmedBlock, "<End>\r\nDAT>", {"# ", "CAP:"}, 1);
        // While powered off only ESC is answered, with "Power ON" and then the data menu at cell
        // 00.
        row("ESC powered off", "\x1b", PoweredOff, "\r\nMEN><DAT> 00?", {"Power ON"}, 5);
        // Class 0 and 1: downloads.
        row("1", "1", Idle, "MMR:<End> CAP=OFF\r\nDAT>", {"MMR:<Begin>"}, 2);
        row("1 armed", "1", Armed, "\r\nMMR:<End>\r\nDAT>", {"MMR:<Begin>"}, 1);
        row("2", "2", Idle, "MMR:<End> CAP=OFF\r\nDAT>", {"MMR:<Begin>"}, 2);
        row("2 from stats", "2", StatsSide, "MMR:<End> CAP=OFF\r\nDAT>", {"MMR:<Begin>"}, 2);
        // The eDisk dump must close folder 10 even though the last marks of a dump are searched
        // only before the ending.
        row("3", "3", Idle, "MMR:<End> CAP=OFF\r\nDAT>", {"MMR:<End> Fol=10 Str="}, 2);
        // Class 11.
        row("D", "D", StatsSide, "\r\nDAT>", none, 1);
        row("D from menu", "D", InStatsMenu, "\r\nDAT>", none, 1);
        row("S", "S", Idle, "\r\nSTS>", none, 2);
        row("T", "T", StatsSide, "\r\nSTS>", none, 2);
        row("U", "U", Idle, "\r\nDAT>", none, 1);
        // Class 12.
        row("Q", "Q", Idle, "Ready CAP=OFF\r\nDAT>", {Kt4Sim::identification()}, 1);
        row("Q armed", "Q", Armed, "Ready\r\nDAT>", {Kt4Sim::identification()}, 1);
        row("Q stats", "Q", StatsSide, "Ready CAP=OFF\r\nSTS>", {Kt4Sim::identification()}, 2);
        // Class 13.
        row("Z", "Z", Idle, "\r\nDAT>", {"SLev=", "Arc=", "Sens=OFF"}, 1);
        // With a block under way, the block is closed first ("CAP:" and "<End>"), then the sensor
        // report, and only after it CAP=OFF.
        row("Z armed", "Z", ArmedBlock, "\r\nDAT>", {"CAP:", "<End>", "SLev=", "Arc=", "Sens=OFF", "CAP=OFF"}, 1);
        row("Z stats", "Z", StatsSide, "\r\nSTS>", {"SLev=", "Arc=", "Sens=OFF"}, 2);
        row("Z menu", "Z", InMenu, "\r\nMEN><DAT> 00?", {"SLev=", "Arc=", "Sens=OFF"}, 3);
        row("Z stats menu", "Z", InStatsMenu, "\r\nMEN><STS> 00?", {"SLev=", "Arc=", "Sens=OFF"}, 4);
        // Class 20.
        row("M", "M", Idle, "?", {"MEN><DAT> "}, 1);
        row("M stats", "M", StatsSide, "?", {"MEN><STS> "}, 2);
        // Class 30.
        for (const char k : {'A', 'F', 'W', 'J', 'K', 'L'}) {
            QTest::newRow(QByteArray(1, k)) << QByteArray(1, k) << int(Idle) << QByteArray("\r\nDAT>") << none << 1;
            QTest::newRow(QByteArray(1, k) + " stats") << QByteArray(1, k) << int(StatsSide) << QByteArray("\r\nSTS>") << none << 2;
        }
        // Class 40.
        row("P", "P", Idle, " Power OFF\r\n", {"SYS:"}, 1);
        row("9", "9", Armed, " Power OFF\r\n", {"SYS:"}, 1);
        // Class 50.
        row("C", "C", Idle, "\r\nDAT>", {"\r\nCAL:"}, 1);
        row("C stats", "C", StatsSide, "\r\nSTS>", {"\r\nCAL:"}, 2);
        row("C menu", "C", InMenu, "\r\nMEN><DAT> 00?", {"\r\nCAL:"}, 3);
        row("C fails", "C", CalFails, "\r\nDAT>", {"\r\nCAL:", "ERR=Cal"}, 1);
    }

    void replyClasses()
    {
        QFETCH(QByteArray, key);
        QFETCH(int, state);
        QFETCH(QByteArray, ending);
        QFETCH(QList<QByteArray>, before);
        // The state is set before the key goes out; the unit's fields are read back after the
        // answer.
        setState(sim_, State(state));
        const QByteArray answer = exchange(key);
        QVERIFY2(answer.startsWith("\r\n"), answer.constData());
        QVERIFY2(answer.endsWith(ending), answer.constData());
        // Marks are looked for only before the ending, so the ending's own text cannot satisfy
        // them. In "ESC armed with shots", "# " and then "CAP:" must both come before
        // "<End>\r\nDAT>".
        QVERIFY2(inOrder(answer.left(answer.size() - ending.size()), before), answer.constData());

        // The program's own reply test finds the answer complete, with the code expected.
        const auto k = uchar(key[0]);
        const bool ctrl = k < 0x20;
        const CroReply r = croTestKeyReply(ctrl, QChar(ctrl ? k | 0x40 : k), QString::fromLatin1(answer));
        QTEST(int(r.code), "code");
        // Armed or not, as the answer says, matches the unit.
        if (r.sensors != CroSensors::Unchanged)
            QCOMPARE(r.sensors == CroSensors::Armed, sim_.unit().armed);
        if (answer.contains("CAP=OFF"))
            QVERIFY(!sim_.unit().armed);
    }

    void poweredOffAnswersOnlyEsc()
    {
        QVERIFY(exchange("P").endsWith(" Power OFF\r\n"));
        QVERIFY(!sim_.unit().powered);
        // Empty because exchange returns nothing when nothing was sent: the keys were received but
        // not answered.
        QCOMPARE(exchange("D"), QByteArray());
        QCOMPARE(exchange("Q"), QByteArray());
        QVERIFY(exchange("\x1b").contains("Power ON"));
        // After ESC the unit is in the data menu at cell 00; a plain "D" leaves the menu to the
        // data side and its plain prompt.
        QCOMPARE(exchange("D"), QByteArray("\r\nDAT>"));
    }

    void statusAnswerHoldsEveryTag()
    {
        // A total above 32767 must still print in full, as "SYS:40000 ".
        sim_.unit().totalShots = 40000;   // the above-32767 switch
        const QByteArray q = exchange("Q");
        // The tags must appear in this order. The bare " ", "=" and "\r" entries are the
        // separators and line ends between values.
        const QList<QByteArray> tags = {", ", ":V", "S", "SYS:40000 ", "Bat=", "V ", "Tmp=", " ",
                                        "PwrDown=", "=", "Faf=", " ", "Arc=", " ", "Sens=", " ", "SLev=",
                                        "% ", "Cal=", "\r", "K*Log=", " ", "L*Log=", " ", "J*Log=", " ",
                                        "Cam=", "\r", "Vel=", " ", "Tmp=", " ", "Tim=", "\r", "MaxFol=", " ",
                                        "MaxStr=", " ", "MaxSho=", "\r", "Att="};
        QVERIFY2(inOrder(q, tags), q.constData());
        // croIdText is the text the program looks for; it must be followed by ", ", the
        // four-character model, ":V", the version in tenths and "S ".
        const QRegularExpression model(QRegularExpression::escape(croIdText) + QStringLiteral(", (....):V(\\d+)S "));
        const auto m = model.match(QString::fromLatin1(q));
        QVERIFY(m.hasMatch());
        QCOMPARE(m.captured(1), QStringLiteral("KT4P"));
        QCOMPARE(m.captured(2), QStringLiteral("23"));
        // From the default switches: power-down on, one hour thirty minutes.
        QVERIFY(QRegularExpression(QStringLiteral("PwrDown=ON=01:30")).match(QString::fromLatin1(q)).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("Att=01:02:03:03\r\n")).match(QString::fromLatin1(q)).hasMatch());
        QVERIFY(q.contains("Vel=f/s Tmp=fah Tim=sec\r\n"));
    }

    void logFlagsToggleIntoStatus()
    {
        // The defaults are the CAP log (J) on, the temperature log (K) on and the position log (L)
        // off. Each toggle's answer shows the new value, and the final status shows all three
        // inverted.
        QVERIFY(exchange("Q").contains("K*Log=ON L*Log=OFF J*Log=ON "));
        QVERIFY(exchange("J").contains("J*Log=OFF"));
        QVERIFY(exchange("K").contains("K*Log=OFF"));
        QVERIFY(exchange("L").contains("L*Log=ON"));
        QVERIFY(exchange("Q").contains("K*Log=OFF L*Log=ON J*Log=OFF "));
    }

    void menuStepsReachTheStatus()
    {
        // Data menu: (1,0,0) sensors, (1,0,2) sensor level, (1,0,4) m/s. A
        // step shows the new value; only Ctrl-M makes it the unit's.
        QVERIFY(exchange("M").endsWith("\r\nVAL=OFF\r\nMEN><DAT> 00?"));
        // Ctrl-K only shows ON; the unit stays disarmed until CR confirms the value on the next
        // step.
        QVERIFY(exchange("\x0b").endsWith("\r\nVAL=ON\r\nMEN><DAT> 00?"));
        QVERIFY(!sim_.unit().armed);
        QVERIFY(exchange("\x0d").endsWith("\r\nVAL=ON\r\nMEN><DAT> 00?"));
        QVERIFY(sim_.unit().armed);
        QVERIFY(exchange("\x04").endsWith("\r\nVAL=OFF\r\nMEN><DAT> 01?"));
        // Ctrl-D moves down the rows: row 01 is archery (OFF), row 02 the sensor level at its
        // default 50. Ctrl-K then steps it to 55, and two Ctrl-O steps bring it to 45.
        QVERIFY(exchange("\x04").endsWith("\r\nVAL=50\r\nMEN><DAT> 02?"));
        QVERIFY(exchange("\x0b").endsWith("\r\nVAL=55\r\nMEN><DAT> 02?"));
        QVERIFY(exchange("\x0f").endsWith("\r\nVAL=50\r\nMEN><DAT> 02?"));
        QVERIFY(exchange("\x0f").endsWith("\r\nVAL=45\r\nMEN><DAT> 02?"));
        exchange("\x0d");
        QCOMPARE(sim_.unit().sensLevel, 45);
        exchange("\x04");
        // Two rows further is cell 04, velocity units, where ON would mean m/s.
        QVERIFY(exchange("\x04").endsWith("\r\nVAL=OFF\r\nMEN><DAT> 04?"));
        QVERIFY(exchange("\x0b").endsWith("\r\nVAL=ON\r\nMEN><DAT> 04?"));
        exchange("\x15");   // moved off unconfirmed: dropped
        QVERIFY(!sim_.unit().metric);
        // The unit was armed by the confirmed sensor cell, so ESC answers "<End>" without CAP=OFF.
        QVERIFY(exchange("\x1b").endsWith("\r\n<End>\r\nDAT>"));   // armed from the menu
        const QByteArray q = exchange("Q");
        QVERIFY(q.contains("Sens=ON SLev=45% "));
        QVERIFY(q.contains("Vel=f/s "));

        // Statistics menu: power-down time (2,5,3), one minute a step, capped at 3:51.
        exchange("S");
        // Set directly while the unit waits between keys: 3:50 reads as the cell value 350
        // (hours*100 + minutes).
        sim_.unit().pwrDownHrs = 3;
        sim_.unit().pwrDownMin = 50;
        exchange("M");
        // Five Ctrl-R moves reach column 5 and three Ctrl-D moves reach row 3, so the cursor ends
        // on cell 53, the power-down time.
        for (int i = 0; i < 5; ++i)
            exchange("\x12");
        for (int i = 0; i < 3; ++i)
            exchange("\x04");
        QVERIFY(exchange("\x0b").endsWith("\r\nVAL=351\r\nMEN><STS> 53?"));
        // 351 (3:51) is the top, so a further step up leaves it there. Two steps down then give
        // 349, which CR confirms as 03:49.
        QVERIFY(exchange("\x0b").endsWith("\r\nVAL=351\r\nMEN><STS> 53?"));
        QVERIFY(exchange("\x0f").endsWith("\r\nVAL=350\r\nMEN><STS> 53?"));
        QVERIFY(exchange("\x0f").endsWith("\r\nVAL=349\r\nMEN><STS> 53?"));
        exchange("\x0d");
        QVERIFY(exchange("D").endsWith("\r\nDAT>"));   // plain D leaves the menu
        QVERIFY(exchange("Q").contains("PwrDown=ON=03:49"));
    }

    void captureLines()
    {
        sim::Unit &u = sim_.unit();
        u.armed = true;
        // maxSho 5 with three shots stored means the two shots below fill the string and close the
        // block.
        u.maxSho = 5;   // the current string holds 3: the 2nd shot fills it
        const int total = u.totalShots;
        // Discards anything already on the port so that the text read below is only these shots.
        port_.Input();
        sim_.fireShot(295.5);
        sim_.fireShot(297.5);
        QVERIFY(sim_.waitIdle());
        QByteArray text;
        QVERIFY(QTest::qWaitFor([&] { text += port_.Input().toLatin1(); return text.size() >= sim_.sent().size(); }, 2000));
        const QList<QByteArray> lines = text.split('\n');
        // Splitting at '\n' gives two CAP lines, two "# " lines, the block end, and an empty piece
        // after the last line end.
        QCOMPARE(lines.size(), 6);   // two shots, two statistics lines, the block end, ""
        const QRegularExpression cap(QStringLiteral(
            "^CAP:(\\d{5}) (\\d+\\.\\d) f/s (\\d+\\.\\d{3}) sec (\\d+) fah (\\d\\d):(\\d\\d)_Av (\\d+\\.\\d)\r$"));
        auto m1 = cap.match(QString::fromLatin1(lines[0]));
        auto m2 = cap.match(QString::fromLatin1(lines[1]));
        QVERIFY2(m1.hasMatch(), lines[0].constData());
        QVERIFY2(m2.hasMatch(), lines[1].constData());
        // The count is the total-shots counter after the shot: the first shot shows total + 1.
        QCOMPARE(m1.captured(1).toInt(), total + 1);
        QCOMPARE(m1.captured(2), QStringLiteral("295.5"));
        QCOMPARE(m1.captured(3), QStringLiteral("0.000"));
        QCOMPARE(m1.captured(4), QStringLiteral("73"));
        // Groups 5 and 6 are string:shot. The string already held three shots, so these are shots
        // 4 and 5 of string 2.
        QCOMPARE(m1.captured(5) + ':' + m1.captured(6), QStringLiteral("02:04"));
        QCOMPARE(m2.captured(5) + ':' + m2.captured(6), QStringLiteral("02:05"));
        // The running average of 295.5 and 297.5.
        QCOMPARE(m2.captured(7), QStringLiteral("296.5"));
        QVERIFY(lines[2].startsWith("# ") && lines[2].contains("Av=296.5"));
        QVERIFY(lines[3].startsWith("# "));
        // The block end carries the counter after both shots, padded to five digits: 1234 + 2
        // gives "CAP:01236 <End>".
        QCOMPARE(lines[4], "CAP:" + QByteArray::number(total + 2).rightJustified(5, '0') + " <End>\r");
        QCOMPARE(u.curStr, 3);   // the next shot starts the next string

        // Temperature log off: no temperature; CAP log off: no line at all.
        u.tmpLog = false;
        sim_.clearSent();
        sim_.fireShot(300.0);
        QVERIFY(sim_.waitIdle());
        // A new block and a new string: string 3, shot 1. There is no temperature field, and the
        // average is the one shot.
        QVERIFY(QRegularExpression(QStringLiteral("^CAP:\\d{5} 300\\.0 f/s 0\\.000 sec 03:01_Av 300\\.0\r\n$"))
                    .match(QString::fromLatin1(sim_.sent())).hasMatch());
        u.capLog = false;
        u.staLog = true;
        sim_.clearSent();
        sim_.fireShot(300.0);
        QVERIFY(sim_.waitIdle());
        // With the CAP log off only the position line remains; this is the second shot of string
        // 3.
        QCOMPARE(sim_.sent(), QByteArray("# Fol=01 Str=03 Sho=02\r\n"));
    }

    void automaticShots()
    {
        // Set before the restart so the shot timer takes these values when the unit starts.
        sim_.options().shotsToFire = 3;
        sim_.options().everyMs = 10;
        sim_.unit().armed = true;
        sim_.stop();
        QVERIFY(sim_.start());   // the shot timer takes its interval at start
        qputenv("VANTRELL_COM1", sim_.portName().toLocal8Bit());
        // The restarted unit has a new pty, so the port is reopened on the path just put in
        // VANTRELL_COM1.
        port_.setPortOpen(false);
        port_.setPortOpen(true);
        QVERIFY(sim_.waitForPeer(true));
        QVERIFY(QTest::qWaitFor([&] { return sim_.sent().count("CAP:") == 3; }, 3000));
        // Six more 10 ms intervals pass with no fourth line: shotsToFire caps the automatic shots
        // at three.
        QTest::qWait(60);
        QCOMPARE(sim_.sent().count("CAP:"), 3);
    }

    void dumps_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("twoDigits");
        QTest::addColumn<int>("strings");
        QTest::newRow("string") << QByteArray("1") << false << 1;
        QTest::newRow("folder") << QByteArray("2") << false << 2;
        // Expected string blocks: a string dump gives one, a folder dump two, the eDisk dump
        // twenty.
        QTest::newRow("eDisk") << QByteArray("3") << false << 20;
        QTest::newRow("eDisk, two-digit shots") << QByteArray("3") << true << 20;
    }

    void dumps()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, twoDigits);
        QFETCH(int, strings);
        sim_.options().twoDigitShots = twoDigits;
        const QByteArray d = exchange(key);
        QVERIFY(d.startsWith("\r\n"));
        QVERIFY(d.endsWith("\r\nMMR:<End> CAP=OFF\r\nDAT>"));
        // Drops the leading line end and the trailing "DAT>", so every piece ends in '\r' and the
        // last piece is empty. The loop below stops before the final "MMR:<End> CAP=OFF" and that
        // empty piece.
        const QList<QByteArray> lines = d.mid(2, d.size() - 2 - 4).split('\n');
        const QRegularExpression begin(QStringLiteral("^MMR:<Begin> Fol=(\\d\\d) Str=(\\d\\d) Siz=(\\d\\d)\r$"));
        const QRegularExpression shot(twoDigits
            ? QStringLiteral("^MMR:(\\d\\d):(\\d\\d):(\\d\\d) \\d+\\.\\d f/s \\d+ fah\r$")
            : QStringLiteral("^MMR:(\\d\\d):(\\d\\d):(\\d{3}) \\d+\\.\\d f/s \\d+ fah\r$"));
        const QRegularExpression end(QStringLiteral("^MMR:<End> Fol=(\\d\\d) Str=(\\d\\d)\r$"));
        int i = 0, blocks = 0;
        QString lastFol;
        while (i < lines.size() - 2) {
            const auto b = begin.match(QString::fromLatin1(lines[i++]));
            QVERIFY2(b.hasMatch(), lines[i - 1].constData());
            const int size = b.captured(3).toInt();
            // A block of size n must list shots 1 to n under its own folder and string. With
            // two-digit shots the third reads "MMR:ff:ss:03", otherwise "MMR:ff:ss:003".
            for (int n = 1; n <= size; ++n) {
                const auto s = shot.match(QString::fromLatin1(lines[i++]));
                QVERIFY2(s.hasMatch(), lines[i - 1].constData());
                QCOMPARE(s.captured(1), b.captured(1));
                QCOMPARE(s.captured(2), b.captured(2));
                QCOMPARE(s.captured(3).toInt(), n);
            }
            const auto e = end.match(QString::fromLatin1(lines[i++]));
            QVERIFY2(e.hasMatch(), lines[i - 1].constData());
            QCOMPARE(e.captured(1) + e.captured(2), b.captured(1) + b.captured(2));
            lastFol = e.captured(1);
            ++blocks;
        }
        QCOMPARE(blocks, strings);
        QCOMPARE(lines[lines.size() - 2], QByteArray("MMR:<End> CAP=OFF\r"));
        if (key == "3")
            QCOMPARE(lastFol, QStringLiteral("10"));
    }

    void eDiskEndsWithFolderTenWhenItIsEmpty()
    {
        sim_.unit().curFol = 10;
        // Ctrl-A deletes the current folder (10); Ctrl-B below undeletes it.
        exchange("\x01");   // delete folder 10
        const QByteArray d = exchange("3");
        // With folder 10 deleted, the dump still closes it, with Str=00, right after folder 9's
        // last string.
        QVERIFY(d.endsWith("MMR:<End> Fol=09 Str=02\r\nMMR:<End> Fol=10 Str=00\r\nMMR:<End> CAP=OFF\r\nDAT>"));
        exchange("\x02");   // undelete it
        QVERIFY(exchange("3").contains("MMR:<End> Fol=10 Str=02\r\nMMR:<End> CAP=OFF\r\nDAT>"));
    }

    void lineEndsAndPrompts_data()
    {
        QTest::addColumn<int>("lineEnd");
        QTest::addColumn<bool>("backspace");
        QTest::addColumn<bool>("wrong");
        QTest::addColumn<QByteArray>("answer");
        // "J" turns the CAP log off; these expected answers differ only in line ends, the leading
        // backspace and the prompt.
        QTest::newRow("lf cr") << int(sim::LineEnd::LfCr) << false << false << QByteArray("\n\rJ*Log=OFF\n\rDAT>");
        QTest::newRow("cr") << int(sim::LineEnd::Cr) << false << false << QByteArray("\rJ*Log=OFF\rDAT>");
        QTest::newRow("backspace") << int(sim::LineEnd::CrLf) << true << false << QByteArray("\b\r\nJ*Log=OFF\r\nDAT>");
        QTest::newRow("wrong prompt") << int(sim::LineEnd::CrLf) << false << true << QByteArray("\r\nJ*Log=OFF\r\nSTS>");
    }

    void lineEndsAndPrompts()
    {
        QFETCH(int, lineEnd);
        sim_.options().lineEnd = sim::LineEnd(lineEnd);
        // Taken from the row's tag: only the "backspace" row turns the backspace on.
        sim_.options().leadingBackspace = QTest::currentDataTag() == QByteArray("backspace");
        QFETCH(bool, wrong);
        sim_.options().wrongPrompt = wrong;
        const QByteArray answer = exchange("J");
        QTEST(answer, "answer");
        // The program takes any of these line ends; the wrong prompt reads as the other side.
        QCOMPARE(int(croTestKeyReply(false, QLatin1Char('J'), QString::fromLatin1(answer)).prmKind), wrong ? 2 : 1);
    }

    void silenceForChosenKeys()
    {
        // The bytes Q and ESC get no answer at all, while D still answers normally.
        sim_.options().silentKeys = "Q\x1b";
        QCOMPARE(exchange("Q"), QByteArray());
        QCOMPARE(exchange("\x1b"), QByteArray());
        QCOMPARE(exchange("D"), QByteArray("\r\nDAT>"));
        // The silent keys were still received in order; the switch silences answers only.
        QCOMPARE(sim_.received(), QByteArray("Q\x1b" "D"));
    }

    void delaysAndChunks()
    {
        QList<qint64> arrivals;
        QElapsedTimer clock;
        QByteArray got;
        // A threshold of 1 raises OnComm for each arrival, so every piece is timed as it lands.
        port_.setRThreshold(1);
        auto conn = connect(&port_, &CommControl::OnComm, this, [&] {
            got += port_.Input().toLatin1();
            arrivals.append(clock.elapsed());
        });
        sim_.options().delayBeforeMs = 80;
        sim_.options().delayWithinMs = 30;
        // 80 ms of silence, then pieces of 4 characters with 30 ms between them.
        sim_.options().chunks = {4};
        clock.start();
        port_.setOutput(QStringLiteral("W"));
        QVERIFY(QTest::qWaitFor([&] { return got.endsWith("DAT>"); }, 3000));
        disconnect(conn);
        port_.setRThreshold(0);
        // The delays are lower bounds at the sender; a receiver that is late
        // for one chunk may see the next one sooner, or two chunks together,
        // so the spacing is checked over the whole answer.
        const int pieces = int((got.size() + 3) / 4);
        QVERIFY(arrivals.size() > 1);
        QVERIFY(arrivals.size() <= pieces);
        // 5 ms short of the 80 ms delay, allowing for timer slack.
        QVERIFY(arrivals.first() >= 75);
        const qint64 spread = arrivals.last() - arrivals.first();
        QVERIFY2(spread >= (pieces - 1) * 30 - 15, qPrintable(QString::number(spread)));
    }

    void pacedAtLineSpeed()
    {
        sim_.options().pacing = true;
        QElapsedTimer t;
        t.start();
        const QByteArray d = exchange("1");   // about 190 characters: 0.4 s at 4800 baud
        const qint64 ms = t.elapsed();
        QVERIFY(d.endsWith("DAT>"));
        // At 4800 baud the line carries 480 characters a second, so 190 characters need about 395
        // ms; 40 ms of slack allows 355.
        QVERIFY2(ms >= d.size() * 1000 / 480 - 40, qPrintable(QString::number(ms)));
    }

    void neverStopsTalking()
    {
        sim_.options().neverStops = true;
        // Lets the endless talk begin; the read after it discards what came so far.
        QTest::qWait(50);
        port_.Input();
        port_.setOutput(QStringLiteral("D"));
        QByteArray got;
        QVERIFY(QTest::qWaitFor([&] { got += port_.Input().toLatin1(); return got.size() > 400; }, 3000));
        // Neither the data prompt nor a sensor report appears: the key is received but never
        // answered.
        QVERIFY(!got.contains("DAT>"));
        QVERIFY(!got.contains("Sens=OFF"));
        QCOMPARE(sim_.received(), QByteArray("D"));
    }

    void receiveLogWithTimes()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("rx.log"));
        QVERIFY(sim_.setLogFile(file));
        exchange("D");
        // The 20 ms pause should show as at least 15 ms between the two logged times.
        QTest::qWait(20);
        exchange("\x1b");
        const auto &log = sim_.receiveLog();
        QCOMPARE(log.size(), 2);
        QCOMPARE(log[0].byte, 'D');
        QCOMPARE(log[1].byte, '\x1b');
        QVERIFY(log[1].ms - log[0].ms >= 15);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Two logged bytes, one line each, plus the empty piece after the last line end.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith(" 0x44 'D'"));
        QVERIFY(lines[1].endsWith(" 0x1B ESC"));
    }

    // On a thread of its own the unit reads a key, answers it at the line's
    // pace and fires its shots while the thread that made it (the program's,
    // in the tests) is held and runs no event loop at all.
    void goesOnWhileItsMakerIsHeld()
    {
        // The program's port is closed first; the test opens the slave side itself below, so no
        // event loop is needed to read it.
        port_.setPortOpen(false);
        QVERIFY(sim_.waitForPeer(false));
        sim_.runOnOwnThread();
        QVERIFY(sim_.onOwnThread());
        // O_NOCTTY keeps the pty from becoming this process's terminal. O_NONBLOCK makes the read
        // loop below stop once the line is empty.
        const int fd = ::open(QFile::encodeName(sim_.portName()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        QVERIFY(fd >= 0);
        const auto closeFd = qScopeGuard([fd] { ::close(fd); });
        QVERIFY(sim_.waitForPeer(true));
        sim_.options().pacing = true;
        sim_.options().everyMs = 100;
        sim_.options().shotsToFire = 4;
        sim_.unit().armed = true;
        // What this thread changed is the unit's again once its loop has run.
        QTest::qWait(1);
        QCOMPARE(::write(fd, "Q", 1), ssize_t(1));
        // The status answer (about 250 characters, half a second at 4800
        // baud) and four shots of some 60 characters: about a second of line.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        const QByteArray sent = sim_.sent();
        QVERIFY2(sent.contains(Kt4Sim::identification()), sent.constData());
        QCOMPARE(sent.count("CAP:"), 4);
        QVERIFY(sim_.isIdle());
        QByteArray got;
        char buf[512];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
            got.append(buf, n);
        // What the unit logged as sent is exactly what reached the slave side.
        QCOMPARE(got, sent);
        QCOMPARE(sim_.received(), QByteArray("Q"));

        // Back on this thread it answers as before.
        sim_.runOnOwnThread(false);
        QVERIFY(!sim_.onOwnThread());
        sim_.clearSent();
        QCOMPARE(::write(fd, "D", 1), ssize_t(1));
        // Back on this thread, the unit answers only while the event loop runs, as it does inside
        // waitForSent.
        QVERIFY(sim_.waitForSent("DAT>"));
    }

    // Pacing keeps the line's time by the unit's clock: when the thread that
    // sends comes late, what fell due meanwhile goes at once, and the line
    // has carried as much as it would have on time.
    void lateSendingCostsTheLineNoTime()
    {
        sim_.options().pacing = true;
        sim_.unit().armed = true;
        for (int i = 0; i < 4; ++i)
            sim_.fireShot(300.0 + i);
        // Four shots at around 60 characters each: more than 200 characters, about half a second
        // of line at 4800 baud.
        const qsizetype all = sim_.queued();
        QVERIFY(all > 200);   // about 0.5 s of line at 4800 baud
        // The unit is on this thread, and the sleep runs no event loop, so nothing is pumped
        // meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // One short pass must send it all: by the unit's clock the whole queue fell due during the
        // sleep.
        QTest::qWait(5);
        QCOMPARE(sim_.sent().count("CAP:"), 4);
        QVERIFY(sim_.isIdle());
    }

    void programPrintsPathAndRuns()
    {
        // VANTRELL_SIM_BIN overrides the binary built beside the tests.
        const QString bin = qEnvironmentVariable("VANTRELL_SIM_BIN", QStringLiteral(VT_BINARY_DIR "/vantrell-sim"));
        QProcess help;
        help.start(bin, {QStringLiteral("--help")});
        QVERIFY(help.waitForFinished(120000));
        const QByteArray usage = help.readAllStandardOutput();
        // The help text must name every command-line switch.
        for (const char *sw : {"--armed", "--shots", "--every", "--line-end", "--log", "--silent", "--chunks",
                               "--delay", "--wrong-prompt", "--never-stop", "--total-shots", "--two-digit-shots",
                               "--cal-fail", "--backspace", "--no-pacing", "--mute", "--z-from", "--key-delay"})
            QVERIFY2(usage.contains(sw), sw);

        QTemporaryDir dir;
        const QString logFile = dir.filePath(QStringLiteral("sim.log"));
        QProcess p;
        // Armed, two shots 30 ms apart, CR line ends, a byte log, and no pacing.
        p.start(bin, {QStringLiteral("--armed"), QStringLiteral("--shots"), QStringLiteral("2"), QStringLiteral("--every"),
                      QStringLiteral("30"), QStringLiteral("--line-end"), QStringLiteral("cr"), QStringLiteral("--log"),
                      logFile, QStringLiteral("--no-pacing")});
        QVERIFY(p.waitForReadyRead(5000));
        // The program prints its pty path as its first line of output; the port is opened on that
        // path.
        const QString path = QString::fromLocal8Bit(p.readLine()).trimmed();
        QVERIFY(path.startsWith(QLatin1String("/dev/")));
        port_.setPortOpen(false);
        qputenv("VANTRELL_COM1", path.toLocal8Bit());
        port_.setPortOpen(true);
        QByteArray got;
        QVERIFY(QTest::qWaitFor([&] { got += port_.Input().toLatin1(); return got.count("CAP:") == 2; }, 3000));
        port_.setOutput(QStringLiteral("Z"));
        QVERIFY(QTest::qWaitFor([&] { got += port_.Input().toLatin1(); return got.endsWith("\rDAT>"); }, 3000));
        // With CR line ends no '\n' may appear anywhere in the text.
        QVERIFY(!got.contains('\n'));
        // The unit was armed, so the "Z" report ends the capture with CAP=OFF on the sensor line.
        QVERIFY(got.contains("Sens=OFF CAP=OFF\r"));
        // The log is read again until it holds the line for the received 'Z' (0x5A).
        QVERIFY(QTest::qWaitFor([&] { QFile f(logFile); return f.open(QIODevice::ReadOnly) && f.readAll().contains("0x5A 'Z'"); }, 2000));
        // The program is stopped with kill once its output has been checked.
        p.kill();
        p.waitForFinished(2000);
    }
};

// Runs the tests under a QCoreApplication, whose event loop drives the simulator on this thread.
// The moc include below supplies the meta-object code for the Q_OBJECT class in this file.
QTEST_GUILESS_MAIN(TestKt4Sim)
#include "tst_kt4sim.moc"
