/*
 * Unit-tests the chronograph key protocol helpers as plain functions, with no link or window: how
 * a key is put on the wire, which reply class it falls into, what timing it gets, whether a reply
 * text is complete and what it says, and when a finished reply counts as a failure. Each case is
 * data-driven, a _data slot building rows that the matching slot reads back with QFETCH or checks
 * by column name with QTEST. The reply rows are run once per line-end convention through
 * withLineEnds, so the parser may not rely on CR LF. croTestReply also takes a stage reached on an
 * earlier pass, which lets a reply whose head was dropped still complete.
 */
#include <QTest>

#include "chrono/modCroProt.h"

using namespace vt;

// Registers CroSensors with Qt's meta-type system so it can serve as a QTest data column and be
// compared through QTEST in replies.
Q_DECLARE_METATYPE(vt::CroSensors)

namespace {

// The same answer with the unit's other line ends.
QString withLineEnds(const QString &crlf, const char *ends)
{
    // A copy, as QString::replace changes its string in place and crlf is const.
    QString s = crlf;
    // Each CR LF pair becomes the wanted ending, e.g. "\r\nDAT>" with "\r" gives "\rDAT>".
    return s.replace(QStringLiteral("\r\n"), QString::fromLatin1(ends));
}

} // namespace

// Holds no state: every case calls the protocol functions directly, so cases don't depend on each
// other's order.
class TestCroProt : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs keys with the bytes expected when sent as control keys: clearing bit 6 (0x40)
    // of 'M' (0x4D) gives 0x0D, of '[' (0x5B) gives 0x1B, of '^' (0x5E) gives 0x1E.
    void controlKeysClearBit6_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("enter, escape") << "M[" << QByteArray("\x0D\x1B");
        QTest::newRow("arrows") << "UDLR" << QByteArray("\x15\x04\x0C\x12");
        QTest::newRow("pages") << "OK" << QByteArray("\x0F\x0B");
        QTest::newRow("delete") << "^_A" << QByteArray("\x1E\x1F\x01");
        QTest::newRow("undelete") << "\\]B" << QByteArray("\x1C\x1D\x02");
    }
    void controlKeysClearBit6()
    {
        QFETCH(QString, keys);
        QFETCH(QByteArray, wire);
        // keys and wire have the same length in every row, so index i walks both together.
        for (int i = 0; i < keys.size(); ++i) {
            // The byte goes through uchar so a value above 0x7F would not sign-extend when widened
            // to char16_t.
            QCOMPARE(croWireChar(true, keys[i]).unicode(), char16_t(uchar(wire[i])));
            // Without ctrl the key goes out unchanged.
            QCOMPARE(croWireChar(false, keys[i]), keys[i]);
        }
    }

    // Ctrl keys not listed share class 90 with ESC, as do unlisted plain keys, which is why the
    // replies rows for ctrl T and plain X are judged like ESC.
    void keyClasses_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("cls");
        QTest::newRow("ctrl M") << true << "M" << 70;
        QTest::newRow("ctrl moves") << true << "UDLROK" << 80;
        QTest::newRow("ctrl deletes") << true << "^\\_]AB" << 81;
        QTest::newRow("ctrl ESC and unlisted") << true << "[TQZ1" << 90;
        QTest::newRow("dumps") << false << "12" << 0;
        QTest::newRow("eDisk dump") << false << "3" << 1;
        QTest::newRow("sides") << false << "DSTU" << 11;
        QTest::newRow("status") << false << "Q" << 12;
        QTest::newRow("sensors") << false << "Z" << 13;
        QTest::newRow("menu") << false << "M" << 20;
        QTest::newRow("actions") << false << "AFWJKL" << 30;
        QTest::newRow("power") << false << "P9" << 40;
        QTest::newRow("calibrate") << false << "C" << 50;
        // Lower-case q lands in 90 while plain Q is status (12): the class lookup is
        // case-sensitive.
        QTest::newRow("plain unlisted") << false << "[XBq" << 90;
    }
    void keyClasses()
    {
        QFETCH(bool, ctrl);
        QFETCH(QString, keys);
        QFETCH(int, cls);
        // Every character of a row must fall in the same class.
        for (const QChar k : keys)
            QCOMPARE(int(croReplyClass(ctrl, k)), cls);
    }

    // A gap of zero or below falls back to 250 ms; keys 3 and C override any gap, 3 with 250 and C
    // with 5000. The whole time grows with the dump: 4000 for 1, 6000 for 2, 10000 for 3 and C,
    // 2000 otherwise.
    void keyTimes_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("gapIn");
        QTest::addColumn<int>("gap");
        QTest::addColumn<int>("whole");
        QTest::addColumn<bool>("longOp");
        QTest::addColumn<int>("gPeriod");
        QTest::addColumn<bool>("dump");
        QTest::newRow("default gap") << false << "D" << 0 << 250 << 2000 << false << 60 << false;
        QTest::newRow("negative gap") << true << "U" << -5 << 250 << 2000 << false << 60 << false;
        QTest::newRow("caller's gap") << true << "^" << 400 << 400 << 2000 << false << 60 << false;
        QTest::newRow("1") << false << "1" << 300 << 300 << 4000 << false << 60 << true;
        QTest::newRow("2") << false << "2" << 0 << 250 << 6000 << true << 60 << true;
        QTest::newRow("3 ignores gap") << false << "3" << 900 << 250 << 10000 << true << 90 << true;
        QTest::newRow("C ignores gap") << false << "C" << 900 << 5000 << 10000 << true << 90 << false;
        // Ctrl C is class 90, not calibration, so it gets the default times and keySent stays
        // false.
        QTest::newRow("ctrl C is no calibration") << true << "C" << 0 << 250 << 2000 << false << 60 << false;
    }
    void keyTimes()
    {
        QFETCH(bool, ctrl);
        QFETCH(QString, key);
        QFETCH(int, gapIn);
        // Only the first character of key is used.
        const CroKeyTimes t = croKeyTimes(ctrl, key[0], gapIn);
        QTEST(t.gapMs, "gap");
        QTEST(t.wholeMs, "whole");
        QTEST(t.longOp, "longOp");
        QTEST(int(t.gPeriodSec), "gPeriod");
        QTEST(t.dumpWatch, "dump");
        // keySent is expected only for plain C, so it is derived here rather than given as a
        // column.
        QCOMPARE(t.keySent, !ctrl && key == QLatin1String("C"));
    }

    // Keys x answers, each answer with CR LF, LF CR and lone CR line ends.
    void replies_data()
    {
        // code is the completion code (0 while unfinished), prm the prompt kind (1 data, 2 stats),
        // men the menu level (1 data menu, 2 stats menu), sns the capture state read from the
        // reply and pwr whether power-on was seen.
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("prm");
        QTest::addColumn<int>("men");
        QTest::addColumn<CroSensors>("sns");
        QTest::addColumn<bool>("pwr");
        // Short names keep each row on one line; U means the reply says nothing about capture.
        const auto U = CroSensors::Unchanged, ARM = CroSensors::Armed, OFF = CroSensors::Disarmed;
        const QString id = croIdText;
        // Returns the row by reference so the << chain fills its columns in order.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        // For ctrl M, codes 1 to 4 tell data prompt, stats prompt, data menu and stats menu apart.
        row("^M data prompt") << true << "M" << "\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("^M stats prompt") << true << "M" << "\r\nSTS>" << 2 << 2 << 0 << U << false;
        row("^M data menu") << true << "M" << "\r\nSens=ON\r\nMEN><DAT> 00?" << 3 << 0 << 1 << U << false;
        row("^M stats menu, early") << true << "M" << "\r\nMEN><STS>" << 4 << 0 << 2 << U << false;
        // A prompt cut mid-word leaves code 0.
        row("^M prompt unfinished") << true << "M" << "\r\nDA" << 0 << 0 << 0 << U << false;
        row("^U review line") << true << "U" << "\r\nFol=01 Str=02 Sho=03\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("^D stats") << true << "D" << "\r\nSTS>" << 2 << 2 << 0 << U << false;
        row("^L menu cell") << true << "L" << "\r\nArc=OFF\r\nMEN><DAT> 01?" << 3 << 0 << 1 << U << false;
        row("^K stats cell") << true << "K" << "\r\nMEN><STS> 25?" << 4 << 0 << 2 << U << false;
        row("^R cell half there") << true << "R" << "\r\nMEN><STS> 2" << 0 << 0 << 0 << U << false;
        // A menu prompt counts only after a line end.
        row("^R menu without line end") << true << "R" << "MEN><STS> 25?" << 0 << 0 << 0 << U << false;
        row("^^ ends capture") << true << "^" << "\r\nCAP:01234 <End> CAP=OFF\r\nDAT>" << 1 << 1 << 0 << OFF << false;
        row("^B stats") << true << "B" << "\r\nSTS>" << 2 << 2 << 0 << U << false;
        row("^_ CAP=OFF before prompt") << true << "_" << "\r\nCAP=OFF\r\n" << 0 << 0 << 0 << OFF << false;
        row("ESC armed data") << true << "[" << "\r\n<End>\r\nDAT>" << 1 << 1 << 0 << ARM << false;
        row("ESC armed stats") << true << "[" << "\r\n<End>\r\nSTS>" << 2 << 2 << 0 << ARM << false;
        row("ESC CAP=OFF data") << true << "[" << "\r\n<End> CAP=OFF\r\nDAT>" << 1 << 1 << 0 << OFF << false;
        row("ESC CAP=OFF stats") << true << "[" << "\r\n<End> CAP=OFF\r\nSTS>" << 2 << 2 << 0 << OFF << false;
        row("ESC data menu") << true << "[" << "\r\n<End>\r\nMEN><DAT> 12?" << 3 << 0 << 1 << U << false;
        row("ESC stats menu") << true << "[" << "\r\n<End>\r\nMEN><STS> 00?" << 4 << 0 << 2 << U << false;
        row("ESC menu digits pending") << true << "[" << "\r\n<End>\r\nMEN><DAT> 1" << 0 << 0 << 0 << U << false;
        // Power ON followed by the data menu at cell 00 gives code 5; at cell 01, or before the
        // menu arrives, the code stays 0 though pwr is already set.
        row("ESC power on") << true << "[" << "\r\nPower ON\r\nMEN><DAT> 00?" << 5 << 0 << 1 << U << true;
        row("ESC power on, menu pending") << true << "[" << "\r\nPower ON\r\n" << 0 << 0 << 0 << U << true;
        row("ESC power on, other cell") << true << "[" << "\r\nPower ON\r\nMEN><DAT> 01?" << 0 << 0 << 0 << U << true;
        row("ESC no line end before prompt") << true << "[" << "<End>DAT>" << 0 << 0 << 0 << U << false;
        row("ctrl T takes ESC's class") << true << "T" << "\r\n<End>\r\nDAT>" << 1 << 1 << 0 << ARM << false;
        row("plain X takes ESC's class") << false << "X" << "\r\n<End> CAP=OFF\r\nSTS>" << 2 << 2 << 0 << OFF << false;
        row("1 dump") << false << "1"
                      << "\r\nMMR:<Begin> Fol=01 Str=02 Siz=02\r\nMMR:01:02:001 0812 fps\r\n"
                         "MMR:01:02:002 0815 fps\r\nMMR:<End> Fol=01 Str=02\r\nMMR:<End>\r\nDAT>"
                      << 1 << 1 << 0 << U << false;
        // Dump 2 ended with CAP=OFF gives code 2 with the data prompt kind and a disarmed unit.
        row("2 dump, CAP=OFF") << false << "2" << "\r\nMMR:<End> Fol=01 Str=02\r\nMMR:<End> CAP=OFF\r\nDAT>"
                               << 2 << 1 << 0 << OFF << false;
        // A folder and string end line alone does not finish a dump: the bare MMR:<End> line must
        // come before the data prompt, and a stats prompt does not end it either.
        row("2 dump, string end is no end") << false << "2" << "\r\nMMR:<End> Fol=01 Str=02\r\nDAT>"
                                            << 0 << 0 << 0 << U << false;
        row("1 dump, stats prompt is no end") << false << "1" << "\r\nMMR:<End>\r\nSTS>" << 0 << 0 << 0 << U << false;
        // Dump 3 finishes only once the end line for folder 10 comes before the prompt; Fol=01
        // with Str=10, or folder 10's line after the prompt, leaves code 0.
        row("3 early end") << false << "3" << "\r\nMMR:<End> Fol=01 Str=10\r\nMMR:<End>\r\nDAT>"
                           << 0 << 0 << 0 << U << false;
        row("3 early end, then folder 10") << false << "3"
                                           << "\r\nMMR:<End>\r\nDAT>\r\nMMR:<End> Fol=10 Str=10\r\n"
                                           << 0 << 0 << 0 << U << false;
        row("3 whole eDisk") << false << "3" << "\r\nMMR:<End> Fol=10 Str=10\r\nMMR:<End>\r\nDAT>"
                             << 1 << 1 << 0 << U << false;
        row("3 whole eDisk, CAP=OFF") << false << "3"
                                      << "\r\nMMR:<End> Fol=10 Str=03\r\nMMR:<End> CAP=OFF\r\nDAT>"
                                      << 2 << 1 << 0 << OFF << false;
        row("D") << false << "D" << "\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("D answered by stats") << false << "D" << "\r\nSTS>" << 2 << 2 << 0 << U << false;
        // A prompt needs a line end before it; a trailing blank marks the text as still arriving.
        row("T prompt without line end") << false << "T" << "DAT>" << 0 << 0 << 0 << U << false;
        row("U prompt, trailing blank") << false << "U" << "\r\nDAT> " << 0 << 0 << 0 << U << false;
        // The unit's shots come right behind the prompt that ends its
        // answer; a shot line under way (its last word followed by a blank)
        // does not hide the answer, and an unfinished menu prompt stays so.
        row("D prompt, a shot under way") << false << "D" << "\r\nDAT>CAP:01237 295.3 " << 1 << 1 << 0 << U << false;
        row("ESC prompt, a shot line and one under way")
            << true << "[" << "\r\n<End>\r\nDAT>CAP:01237 295.3 f/s\r\nCAP:01238 " << 1 << 1 << 0 << ARM << false;
        row("1 dump end, a shot under way") << false << "1"
                                            << "\r\nMMR:<End> Fol=01 Str=02\r\nMMR:<End>\r\nDAT>CAP:01237 295.3 f/s "
                                            << 1 << 1 << 0 << U << false;
        // Plain M has its own codes: 1 for the data menu, 2 for the stats menu, even with a shot
        // line under way.
        row("M menu prompt, a shot under way") << false << "M" << "\r\nMEN><STS> 32?CAP:01237 " << 2 << 0 << 2 << U << false;
        row("^U menu prompt unfinished") << true << "U" << "\r\nMEN><DAT> " << 0 << 0 << 0 << U << false;
        row("1 dump line under way") << false << "1" << "\r\nMMR:<End> Fol=01 Str=02\r\nMMR:<End> " << 0 << 0 << 0 << U << false;
        // Status needs, in order, croIdText, a Ready line matched case-sensitively, then a prompt;
        // the ReaDY and prompt-first rows below stay at 0.
        row("Q status") << false << "Q"
                        << (id + ", KT4P:V23S\r\nReady\r\nSYS:01234 Bat=8.95V Tmp=22.5 \r\nDAT>")
                        << 1 << 1 << 0 << U << false;
        row("Q status, CAP=OFF, stats") << false << "Q" << (id + "\r\nReady CAP=OFF\r\nSTS>")
                                        << 2 << 2 << 0 << OFF << false;
        row("Q without identification") << false << "Q" << "XXXXXXXXXXX\r\nReady\r\nDAT>"
                                        << 0 << 0 << 0 << U << false;
        row("Q without Ready") << false << "Q" << (id + "\r\nReaDY\r\nDAT>") << 0 << 0 << 0 << U << false;
        row("Q prompt before Ready") << false << "Q" << ("\r\nDAT>" + id + "\r\nReady\r\n")
                                     << 0 << 0 << 0 << U << false;
        // Z must report Sens=OFF; Sens=ON keeps code 0 even after a prompt.
        row("Z data") << false << "Z" << "\r\nSLev=50% Arc=OFF Sens=OFF\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("Z stats menu") << false << "Z" << "\r\nSLev=50% Arc=OFF Sens=OFF\r\nMEN><STS> 00?"
                            << 4 << 0 << 2 << U << false;
        row("Z data menu") << false << "Z" << "\r\nSLev=5% Arc=ON Sens=OFF\r\nMEN><DAT> 00?"
                           << 3 << 0 << 1 << U << false;
        row("Z sensors still on") << false << "Z" << "\r\nSLev=50% Arc=OFF Sens=ON\r\nDAT>"
                                  << 0 << 0 << 0 << U << false;
        row("M data menu") << false << "M" << "\r\nSens=ON\r\nMEN><DAT> 00?" << 1 << 0 << 1 << U << false;
        row("M stats menu") << false << "M" << "\r\nMEN><STS> 32?" << 2 << 0 << 2 << U << false;
        row("M cursor pending") << false << "M" << "\r\nMEN><DAT> 0" << 0 << 0 << 0 << U << false;
        row("A") << false << "A" << "\r\nArc=ON\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("W stats") << false << "W" << "\r\nFol=01 Str=02 Siz=10 Sho=03 Att=01\r\nSTS>" << 2 << 2 << 0 << U << false;
        // Power off completes with code 1 and no prompt kind, as no prompt follows.
        row("P power off") << false << "P" << "\r\nSYS:01234 Power OFF\r\n" << 1 << 0 << 0 << U << false;
        row("9 half") << false << "9" << "\r\nSYS:01234" << 0 << 0 << 0 << U << false;
        row("C calibrated") << false << "C" << "\r\nCAL:1234\r\nDAT>" << 1 << 1 << 0 << U << false;
        row("C stats") << false << "C" << "\r\nCAL:1234\r\nSTS>" << 2 << 2 << 0 << U << false;
        row("C menu") << false << "C" << "\r\nCAL:1234\r\nMEN><DAT> 00?" << 3 << 0 << 1 << U << false;
        // ERR=Cal instead of CAL: keeps code 0 despite the prompt.
        row("C failed") << false << "C" << "\r\nERR=Cal\r\nDAT>" << 0 << 0 << 0 << U << false;
    }
    void replies()
    {
        QFETCH(bool, ctrl);
        QFETCH(QString, key);
        QFETCH(QString, reply);
        // Each row is tried with CR LF, LF CR and a lone CR.
        for (const char *ends : {"\r\n", "\n\r", "\r"}) {
            const QString text = withLineEnds(reply, ends);
            // One key per row, so only key[0] is sent.
            const CroReply r = croTestKeyReply(ctrl, key[0], text);
            // Text that ends in a blank is unfinished from its last line on.
            if (!text.endsWith(u' '))
                QVERIFY2(r.tested, ends);
            // All three line-end variants must give the same fields.
            QTEST(int(r.code), "code");
            QTEST(int(r.prmKind), "prm");
            QTEST(int(r.menLev), "men");
            QTEST(r.sensors, "sns");
            QTEST(r.powerOn, "pwr");
        }
    }

    void emptyAndUnknownClassNeverComplete()
    {
        // Empty text never completes, even for a known class.
        QVERIFY(!croTestReply(clsSide, QString()).tested);
        // Class 55 is in no table row; even a whole data prompt gives code 0.
        const CroReply r = croTestReply(55, QStringLiteral("\r\nDAT>"));
        QCOMPARE(r.code, int16_t(0));
    }

    // The reply buffer drops its head on long answers: a stage reached on an
    // earlier pass still counts.
    void knownStageSurvivesALostHead()
    {
        // The end of a disk dump whose begin lines were dropped.
        const QString tail = QStringLiteral("MMR:09:03:001 0812 fps\r\nMMR:<End>\r\nDAT>");
        // Without an earlier stage the tail alone can't finish.
        QCOMPARE(croTestReply(clsDiskDump, tail).code, int16_t(0));
        // The third argument is the stage reached earlier; from 1 the same tail finishes with code
        // 1 and the data prompt kind.
        CroReply r = croTestReply(clsDiskDump, tail, 1);
        QCOMPARE(r.code, int16_t(1));
        QCOMPARE(r.prmKind, int16_t(1));

        // Stage 3 for escape stands for power-on seen on an earlier pass: the menu alone now gives
        // code 5 and sets powerOn.
        r = croTestReply(clsEscape, QStringLiteral("\r\nMEN><DAT> 00?"), 3);
        QCOMPARE(r.code, int16_t(5));
        QVERIFY(r.powerOn);

        // A stage seen again from the start is no worse than the known one.
        r = croTestReply(clsStatus, croIdText + QStringLiteral("Ready\r\n"), 1);
        // Identification and Ready lift the stage to 2; with no prompt yet the code stays 0.
        QCOMPARE(r.stage, int16_t(2));
        QCOMPARE(r.code, int16_t(0));
    }

    // expect 0 flags only codes of 100 and above; 1 wants prm 1, 11 wants men 1 and 12 wants men
    // 2, so any other prompt or menu fails.
    void failureFlag_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("expect");
        QTest::addColumn<int>("prm");
        QTest::addColumn<int>("men");
        QTest::addColumn<bool>("fails");
        QTest::newRow("no check") << 2 << 0 << 2 << 0 << false;
        QTest::newRow("quiet gap") << 100 << 0 << 0 << 0 << true;
        QTest::newRow("stalled dump") << 103 << 1 << 1 << 0 << true;
        QTest::newRow("data as expected") << 1 << 1 << 1 << 0 << false;
        QTest::newRow("stats where data expected") << 2 << 1 << 2 << 0 << true;
        QTest::newRow("menu where data expected") << 3 << 1 << 0 << 1 << true;
        QTest::newRow("data menu expected, data prompt") << 1 << 11 << 1 << 0 << true;
        QTest::newRow("data menu as expected") << 3 << 11 << 0 << 1 << false;
        QTest::newRow("stats menu expected, data menu") << 3 << 12 << 0 << 1 << true;
        QTest::newRow("stats menu as expected") << 4 << 12 << 0 << 2 << false;
        QTest::newRow("nothing yet, no check") << 0 << 0 << 0 << 0 << false;
    }
    void failureFlag()
    {
        QFETCH(int, code);
        QFETCH(int, expect);
        QFETCH(int, prm);
        QFETCH(int, men);
        // The bool result is compared with the fails column.
        QTEST(croReplyFails(code, expect, prm, men), "fails");
    }
};

// Runs without a GUI application, as only plain functions are called.
QTEST_GUILESS_MAIN(TestCroProt)
#include "tst_croprot.moc"
