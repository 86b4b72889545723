// Finding the chronograph: the probe exchange on the terminal's second port,
// the port scan and detection of the setup window with simulated units on
// several ports, the link services of the probe module, the setup window's
// Apply and Close, and the terminal window shown and hidden from the main
// window.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "chrono/modChronoNbr.h"
#include "chrono/modCroProbe.h"
#include "chrono/modCroTmr.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/msgbox.h"
#include "platform/portmap.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "serial/frmProperties.h"
#include "serial/frmTerminal.h"
#include "serial/modRxEngine.h"
#include "serial/modSerialNbr.h"
#include "shell/frmMDI.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "sim/kt4sim.h"
#include "common/portholder.h"
#include "common/timing.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace vt;
using vt::test::excuseAttempt;
using vt::test::untilConclusive;

namespace {

// Points COMn's environment variable at a path that cannot exist, so the port is absent; init does
// this for all sixteen ports, and each test then brings back only the ports it needs with putPort.
void noPort(int n)
{
    qputenv(QByteArray("VANTRELL_COM") + QByteArray::number(n), QByteArray("/nonexistent/vantrell-com") + QByteArray::number(n));
}

// Maps COMn to a real device path through the same variable, replacing whatever init or an earlier
// call put there.
void putPort(int n, const QString &device)
{
    qputenv(QByteArray("VANTRELL_COM") + QByteArray::number(n), device.toLocal8Bit());
}

// A pseudo-terminal whose far end the test writes itself.
struct RawPty {
    // Stays -1 when posix_openpt fails, so the destructor closes nothing.
    int master = -1;
    QString slave;
    // If any of posix_openpt, grantpt or unlockpt fails, slave stays empty; every test checks that
    // before it uses the pty.
    RawPty()
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    // Closes only the master; the slave side belongs to whatever port the code under test opened
    // on it.
    ~RawPty()
    {
        if (master >= 0)
            ::close(master);
    }
    // Bytes written to the master arrive as input on the slave, as a device's reply would; a short
    // or failed write is neither retried nor reported.
    void write(const QByteArray &b) const { (void)!::write(master, b.constData(), size_t(b.size())); }
};

// Collects the row texts in order, so a whole list can be checked in one comparison.
QStringList listLines(QListWidget *l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Reads the packed code kept under Qt::UserRole; the row must exist, because item() gives null
// past the end.
int codeOf(QListWidget *l, int row) { return l->item(row)->data(Qt::UserRole).toInt(); }

} // namespace

// All slots share the two simulators and the two windows; init puts settings, ports and simulators
// back before each slot.
class TestPortScan : public QObject {
    Q_OBJECT
    sim::Kt4Sim kt4;   // the chronograph
    sim::Kt4Sim other; // a second unit, made silent or chatty by a test
    frmTerminal *term = nullptr;
    // Both pointers are set once in initTestCase and used by every slot.
    frmProperties *props = nullptr;

    // The setup window's probe log, which tests search with contains because it holds more lines
    // than they check.
    QString plog() const { return props->txtPLog->toPlainText(); }

private slots:
    // Both subsystems are installed before the windows are fetched, and both simulated units start
    // once and run for the whole test case.
    void initTestCase()
    {
        installSerialSubsystem();
        installChronoSubsystem();
        QVERIFY(kt4.start());
        QVERIFY(other.start());
        term = frmTerminal::get();
        props = frmProperties::get();
        frmMDI::get();
    }
    // Detaches both subsystems by installing null.
    void cleanupTestCase()
    {
        installSerial(nullptr);
        installChrono(nullptr);
    }

    void init()
    {
        answers::reset();
        Err.Clear();
        // Every slot runs as copy 0, and its stored settings are wiped, so values that an earlier
        // Apply or scan saved cannot leak into the next slot.
        AppNum = 0;
        AppTitle = QStringLiteral("Vantrell0");
        DeleteSetting(AppTitle);
        // Sixteen ports, the same count the port combo and the list of tried devices show.
        for (int n = 1; n <= 16; ++n)
            noPort(n);
        // Closes either link left open by an earlier slot before the terminal settings are
        // reloaded.
        for (CommControl *c : {term->MSComm1, term->MSComm2})
            if (c->PortOpen())
                c->setPortOpen(false);
        // Reloads the terminal from the now empty settings, so its port and line settings start
        // from their defaults.
        term->lodTerminal();
        stpLinkTimers();
        props->txtPLog->clear();
        props->lstCom2Cro->clear();
        // Starts clean, so the checks on Apply being enabled measure only the current test's
        // changes.
        SetupDirty = false;
        for (sim::Kt4Sim *s : {&kt4, &other}) {
            s->reset();
            // Tests that want a mute, chatty or late-answering unit set its options after this
            // reset.
            s->options().pacing = false;
            s->clearReceived();
        }
    }

    // --- the probe exchange ---------------------------------------------

    void probePrompts_data()
    {
        // A data prompt after a line break gives 1 whatever the CR/LF order, a statistics prompt
        // 2, a menu at 00 gives 3 or 4, and everything else gives 100; a later DAT> beats an
        // earlier statistics menu.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");
        QTest::newRow("CR LF data") << QByteArray("\r\nSens=OFF\r\nDAT>") << 1;
        QTest::newRow("LF CR data") << QByteArray("\n\rSens=OFF\n\rDAT>") << 1;
        QTest::newRow("CR data") << QByteArray("\rDAT>") << 1;
        QTest::newRow("LF statistics") << QByteArray("\nSTS>") << 2;
        QTest::newRow("data menu") << QByteArray("\r\nMEN><DAT> 00?") << 3;
        QTest::newRow("statistics menu") << QByteArray("\r\nMEN><STS> 00?") << 4;
        QTest::newRow("data before menu wins") << QByteArray("\r\nMEN><STS> 00?\r\nDAT>") << 1;
        QTest::newRow("prompt not at a line start") << QByteArray("DAT>") << 100;
        QTest::newRow("menu elsewhere than 00") << QByteArray("\r\nMEN><DAT> 12?") << 100;
        QTest::newRow("nothing") << QByteArray() << 100;
    }
    void probePrompts()
    {
        QFETCH(QByteArray, reply);
        RawPty pty;
        QVERIFY(!pty.slave.isEmpty());
        putPort(5, pty.slave);
        // Runs after putPort, so the port states it reads include the pty now named for COM5.
        getPortStates();
        opnCroPort(5);
        // Zero means the probe port opened on the pty.
        QCOMPARE(ComErr, 0);
        // The reply goes out once the probe has sent its key.
        QTimer::singleShot(0, [&] { pty.write(reply); });
        // The second argument is the wait passed to the probe; QTEST compares the result with the
        // row's code column.
        QTEST(int(croWaitMen(QStringLiteral("Z"), 125)), "code");
        // The waiting flag is cleared on return in every row, the no-reply row included.
        QVERIFY(!croWaiting);
        // Closes the terminal's second port, as the next line checks.
        rstTermPort();
        QVERIFY(!term->MSComm2->PortOpen());
    }

    // Besides the unit's own talk, text comes every 10 ms from the
    // simulator's own thread, so that a late event loop here cannot make the
    // line look quiet; an attempt in which that thread paused as long as the
    // tail gap proves nothing and starts over.
    void neverQuietDeviceEndsWithinItsBound()
    {
        // Serves both as the longest pause the talk may show and as the stall that may excuse a
        // slow attempt.
        constexpr int tailGapMs = 50;
        other.options().neverStops = true;
        putPort(2, other.portName());
        getPortStates();
        opnCroPort(2);
        QVERIFY(other.waitForPeer(true));
        // Repeats attempts until one sets conclusive; an excused attempt returns early and is run
        // again.
        untilConclusive([this](bool &conclusive) {
            // Every attempt starts as the first: no tail gap left running.
            stpLinkTimers();
            // Taken from the simulator's clock, the same clock that stamps the talk's writes, so
            // the pause check compares like with like.
            const qint64 startAt = other.msNow();
            QVERIFY(other.startTalk("talk ", 300, 10));
            // Built here so it measures stalls only during the two exchanges.
            const vt::test::StallMeter programStalls;
            // Without the bound the second exchange would wait for ever for the
            // first one's tail gap, which the talk keeps restarting.
            const int first = croWaitMen(QStringLiteral("Z"), 125);
            const int second = croWaitMen(QStringLiteral("Z"), 100);
            const qint64 doneAt = other.msNow();
            // The writes the talk made, with their times, used for both checks below.
            const QVector<sim::Kt4Sim::Write> w = other.finishTalk();
            // Steady talk from the start of the first exchange to the end of
            // the second, or the attempt proves nothing.
            if (const QString pause = sim::Kt4Sim::talkPause(w, startAt, doneAt, tailGapMs); !pause.isEmpty()) {
                excuseAttempt(pause);
                return;
            }
            // The exchanges outlasted the talk: only the machine holding
            // this thread back excuses that.
            if (w.last().before < doneAt && programStalls.stalledPast(tailGapMs)) {
                excuseAttempt(QStringLiteral("the exchanges took %1 ms, past the talk, while this thread stalled "
                                             "%2 ms (margin %3 ms)")
                                  .arg(doneAt - startAt)
                                  .arg(programStalls.longestMs())
                                  .arg(tailGapMs));
                return;
            }
            // Each exchange must end at its bound, not at a prompt code, since the unit never
            // shows one.
            QCOMPARE(first, int(probeWholeTime));
            QCOMPARE(second, int(probeWholeTime));
            conclusive = true;
        });
        rstTermPort();
    }

    // --- port scan and detection -------------------------------------------

    void kt4OnCom3Alone_data()
    {
        // The enum is kept as an int in the column and cast back in the test.
        QTest::addColumn<int>("lineEnd");
        QTest::newRow("CR LF") << int(sim::LineEnd::CrLf);
        QTest::newRow("LF CR") << int(sim::LineEnd::LfCr);
        QTest::newRow("CR") << int(sim::LineEnd::Cr);
    }
    void kt4OnCom3Alone()
    {
        QFETCH(int, lineEnd);
        kt4.options().lineEnd = sim::LineEnd(lineEnd);
        putPort(3, kt4.portName());
        props->croDetect();
        QCOMPARE(listLines(props->lstCom2Cro), QStringList{QStringLiteral("COM3    Chrono-3 {KT-4}")});
        // The low byte is 3, the COM3 of the listed line.
        QCOMPARE(codeOf(props->lstCom2Cro, 0), 1 * 4096 + 3 * 256 + 3);
        // A single Z: the unit answered the first probe key, where a silent port gets two.
        QCOMPARE(kt4.received(), QByteArray("Z"));
        QCOMPARE(props->KT4Found, int16_t(1));
        QVERIFY(plog().contains(QStringLiteral("Number of {KT4} chronos found ( 1 )")));
        // The scan leaves the probe port closed.
        QVERIFY(!term->MSComm2->PortOpen());
        bool found = false;
        // Device type 0 finds the KT-4 row and makes it current.
        props->selCroFirst(0, found);
        QVERIFY(found);
        QCOMPARE(props->lstCom2Cro->currentRow(), 0);
    }

    // The Test button on a port with a KT4: found, and its status report.
    void testShowsTheStatusReport()
    {
        // A known count, so the status report line below can be matched exactly.
        kt4.unit().totalShots = 40000;
        putPort(3, kt4.portName());
        props->croDetect();
        // Selected first, because Test acts on the current row.
        props->lstCom2Cro->setCurrentRow(0);
        // Cleared so only the Test button's output is checked.
        props->txtPLog->clear();
        props->cmdTest_Click();
        const QString log = plog();
        QVERIFY2(log.contains(QStringLiteral("Found-> ***KT4***")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("\nModel: KT4P\n")), qPrintable(log));
        QVERIFY(log.contains(QStringLiteral("\nTotal Shots Up to Date: 40000\n")));
        QVERIFY(log.contains(QStringLiteral("End of KT4 Test..!")));
        QVERIFY(CroSta.croStaOk);
        QVERIFY(!term->MSComm2->PortOpen());
    }

    void silentPortCostsTwoTries()
    {
        // Nothing answers, so the scan spends its second try and then lists the port as unknown.
        other.options().mute = true;
        putPort(4, other.portName());
        props->croDetect();
        QCOMPARE(listLines(props->lstCom2Cro), QStringList{QStringLiteral("COM4    Chrono-4 {unknown}")});
        QCOMPARE(other.received(), QByteArray("ZZ"));
        QCOMPARE(props->UnkFound, int16_t(1));
        QVERIFY(plog().contains(QStringLiteral("Found-> ...Nothing...")));
        QVERIFY(plog().contains(QStringLiteral("There are no KT4 chronos present...")));
        QVERIFY(plog().contains(QStringLiteral("Number of {Uknown} chronos found  ( 1 )")));
        bool found = false;
        props->selCroFirst(0, found);
        QVERIFY(!found);
        props->selCroFirst(1, found); // another device type takes any free port
        QVERIFY(found);
    }

    void answerFromSecondTry()
    {
        // The unit ignores the first Z, so only the retry finds it; two keys arrive.
        kt4.options().answerZFrom = 2;
        putPort(1, kt4.portName());
        props->croDetect();
        QCOMPARE(listLines(props->lstCom2Cro), QStringList{QStringLiteral("COM1    Chrono-1 {KT-4}")});
        QCOMPARE(kt4.received(), QByteArray("ZZ"));
    }

    void portInUseIsNeverProbed()
    {
        putPort(2, other.portName());
        // Keeps the device open elsewhere for the rest of the test, so the scan sees the port as
        // taken.
        vttest::PortHolder holder(other.portName());
        QVERIFY(holder.held);
        other.clearReceived();
        props->croDetect();
        QCOMPARE(listLines(props->lstCom2Cro), QStringList{QStringLiteral("COM2    {Port In Use}")});
        // Low byte 2 for COM2, with 4 in the next byte on this in-use line.
        QCOMPARE(codeOf(props->lstCom2Cro, 0), 4 * 256 + 2);
        QVERIFY(plog().contains(QStringLiteral("Testing-> COM2    {Port In Use}")));
        QVERIFY(plog().contains(QStringLiteral("There are no chronogaphs present...")));
        bool found = false;
        props->selCroFirst(1, found);
        QVERIFY(!found);
    }

    void noFreePort()
    {
        // init left every port pointing nowhere, so nothing is tried.
        props->croDetect();
        QCOMPARE(props->lstCom2Cro->count(), 0);
        QVERIFY(plog().contains(QStringLiteral("There are no free COM ports..!")));
        QVERIFY(!plog().contains(QStringLiteral("Testing->")));
        // Starts true so the test sees selCroFirst set it false, not merely leave it.
        bool found = true;
        props->selCroFirst(1, found);
        QVERIFY(!found);
    }

    void kt4BesideChattyAndLinkGivenBack()
    {
        // The link holds COM1 with the chronograph; COM2 never stops talking.
        putPort(1, kt4.portName());
        other.options().neverStops = true;
        putPort(2, other.portName());
        term->MSComm1->setCommPort(1);
        term->subOpenPort();
        QVERIFY(term->MSComm1->PortOpen());
        // The link records its port in ComPort[0].
        QCOMPARE(ComPort[0], int16_t(1));
        // Lists ports without probing, so the link's unit is still unknown and its code has no
        // device field yet.
        props->prtScan();
        QCOMPARE(props->lstCurCro->item(0)->text(), QStringLiteral("Chrono-1 My {unknown}"));
        QCOMPARE(codeOf(props->lstCom2Cro, 0), 1 * 256 + 1);
        QVERIFY(term->MSComm1->PortOpen()); // listed without being opened again
        // Probes every line, COM1 included, while the link stays open on COM1, as the checks below
        // show.
        props->croScan();
        QCOMPARE(listLines(props->lstCom2Cro),
                 (QStringList{QStringLiteral("COM1    Chrono-1 My {KT-4}"), QStringLiteral("COM2    Chrono-2 {unknown}")}));
        // Every probed line ends as a free port.
        QCOMPARE(codeOf(props->lstCom2Cro, 0), 1 * 4096 + 3 * 256 + 1);
        // The chatty unit on COM2 gets no KT-4 tag and no device field in its code.
        QCOMPARE(codeOf(props->lstCom2Cro, 1), 3 * 256 + 2);
        QVERIFY(term->MSComm1->PortOpen());
        QCOMPARE(term->MSComm1->CommPort(), 1);
        QVERIFY(!term->MSComm2->PortOpen());
    }

    void packedCodes()
    {
        // Three fields are packed; getItemData gives them back by index in argument order, and
        // index 3 gives 0.
        const int code = frmProperties::mkItemData(12, 4, 1);
        QCOMPARE(frmProperties::getItemData(0, code), 12);
        QCOMPARE(frmProperties::getItemData(1, code), 4);
        QCOMPARE(frmProperties::getItemData(2, code), 1);
        QCOMPARE(frmProperties::getItemData(3, code), 0);
    }

    // --- link services -----------------------------------------------------

    void keyCodesAndStrings()
    {
        putPort(1, kt4.portName());
        // Mute, so received holds only what this test sends.
        kt4.options().mute = true;
        term->MSComm1->setCommPort(1);
        term->subOpenPort();
        int16_t code = 'M';
        // The key is sent as its control code: 'M' becomes 13, which is also written back into
        // code and is the "\r" below.
        sndKeyCode(code, 1);
        QCOMPARE(code, int16_t(13));
        sndCroStr(QStringLiteral("R12"), 1);
        QVERIFY(kt4.waitForReceived(4));
        // Four bytes from both calls: "\r" for the M key, 0x12 for the R (0x52 masked to its
        // control code), then "12" as typed.
        QCOMPARE(kt4.received(), QByteArray("\r\x12" "12"));
        // On an open port it succeeds and leaves the port open.
        QVERIFY(rstComPort());
        QVERIFY(term->MSComm1->PortOpen());

        term->subClosePort();
        answers::reset();
        code = 'Q';
        sndKeyCode(code, 0);
        QCOMPARE(answers::last().question.text, QStringLiteral("Port COM1 is not opened !\r\nPlease check port settings."));
        // With nothing behind COM7 the reset fails.
        term->MSComm1->setCommPort(7); // nothing behind it
        QVERIFY(!rstComPort());
    }

    void waitSettings()
    {
        // The comma is accepted as a thousands mark; with the 200 ms step, 2000 ms gives 10 polls.
        setCroTmOut(QStringLiteral("2,000"));
        QCOMPARE(croWaitTot, 2000);
        QCOMPARE(croPollCnt, int16_t(10));
        setCroTmOut(QStringLiteral("1500"));
        QCOMPARE(croWaitTot, 16000);
        QCOMPARE(croPollCnt, int16_t(80));
        // Only the last setCroWait call counts; level 1 gives the same total and poll count as the
        // string 1500 above.
        setCroWait(0);
        setCroWait(2);
        QCOMPARE(croWaitTot, 32750);
        QCOMPARE(croPollCnt, int16_t(328));
        setCroWait(1);
        QCOMPARE(croWaitTot, 16000);
        QCOMPARE(croPollCnt, int16_t(80));
        QCOMPARE(croPollStep, int16_t(200));
    }

    // --- the setup window and the terminal from the main window ------------

    void applySwitchesPortAndDevice()
    {
        // Two candidates: the chatty unit on COM1, where the link starts, and the KT-4 on COM3.
        putPort(1, other.portName());
        putPort(3, kt4.portName());
        term->MSComm1->setCommPort(1);
        term->subOpenPort();
        // Loads the current setup into the window before the scan fills the list.
        props->GetPrtSetUp();
        props->croDetect();
        QCOMPARE(props->lstCom2Cro->count(), 2);
        props->onnSelect();
        props->lstCom2Cro->setCurrentRow(1); // COM3, the KT4
        // Index 3 is what Device reads after Apply.
        props->cboDevice->setCurrentIndex(3);
        QVERIFY(SetupDirty);
        QVERIFY(props->cmdApply->isEnabled());
        // Apply moves the link to COM3, saves port and device under frmComSet, clears the dirty
        // flag and asks nothing.
        props->cmdApply->click();
        QVERIFY(term->MSComm1->PortOpen());
        QCOMPARE(term->MSComm1->CommPort(), 3);
        QCOMPARE(Device, int16_t(3));
        QCOMPARE(ComPort[0], int16_t(3));
        const QString com = QStringLiteral("frmComSet");
        QCOMPARE(GetSetting(AppTitle, com, QStringLiteral("CommPort"), QString()), QStringLiteral("3"));
        QCOMPARE(GetSetting(AppTitle, com, QStringLiteral("Device"), QString()), QStringLiteral("3"));
        QVERIFY(!SetupDirty);
        QVERIFY(!props->cmdApply->isEnabled());
        QVERIFY(answers::asked().isEmpty());
    }

    // A device the fixed table does not name is chosen on screen for a COM
    // port, kept in the copy's settings, opened by Apply and tried by the
    // scan; the environment still wins.
    void deviceOfAPortChosenOnScreen()
    {
        QTemporaryDir dev;
        // Puts /dev back as the device folder when the test ends, even when a failed check returns
        // early.
        struct Back {
            ~Back() { setDeviceFolder(QStringLiteral("/dev")); }
        } back;
        QDir d(dev.path());
        QVERIFY(d.mkpath(QStringLiteral("serial/by-id")));
        // tty0 and random are left out of the combo; the rest come in the order of want below,
        // ttyUSB sorted by number so 2 precedes 10.
        for (const char *n : {"ttyUSB0", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS1", "ttyS0", "tty0", "random"}) {
            QFile f(d.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A relative link, as by-id entries are, pointing two levels up to ttyUSB0.
        QVERIFY(QFile::link(QStringLiteral("../../ttyUSB0"), d.filePath(QStringLiteral("serial/by-id/usb-Maker_KT4-if00"))));
        setDeviceFolder(dev.path());

        putPort(1, other.portName());
        // With no variable, COM2 shows its standard device and can be edited.
        qunsetenv("VANTRELL_COM2");
        term->MSComm1->setCommPort(1);
        term->subOpenPort();
        props->GetPrtSetUp();
        QStringList present;
        for (int i = 0; i < props->cboPortDev->count(); ++i)
            present << props->cboPortDev->itemText(i);
        QStringList want;
        for (const char *n : {"ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0", "serial/by-id/usb-Maker_KT4-if00", "ttyS0", "ttyS1"})
            want << d.filePath(QString::fromLatin1(n));
        QCOMPARE(present, want);
        // Each port shows its device; the link's, named by the environment,
        // cannot be changed here.
        QCOMPARE(props->cboComPort->count(), 16);
        QCOMPARE(props->cboComPort->currentText(), QStringLiteral("COM1    ") + other.portName());
        QCOMPARE(props->cboComPort->itemText(1), QStringLiteral("COM2    /dev/ttyUSB1"));
        // The link's COM1 is named by the environment, so its device cannot be changed here.
        QVERIFY(!props->cboPortDev->isEnabled());
        QVERIFY(props->labPortDev->text().startsWith(QStringLiteral("Set by VANTRELL_COM1")));

        props->cboComPort->setCurrentIndex(1);
        QVERIFY(props->cboPortDev->isEnabled());
        QCOMPARE(props->cboPortDev->currentText(), QStringLiteral("/dev/ttyUSB1"));
        QVERIFY(props->labPortDev->text().startsWith(QStringLiteral("Standard device")));
        // Typing a new device marks the setup changed, which enables Apply.
        props->cboPortDev->setEditText(kt4.portName());
        QVERIFY(props->cmdApply->isEnabled());
        props->cmdApply->click();
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("PortDevices"), QStringLiteral("COM2")), kt4.portName());
        QVERIFY(term->MSComm1->PortOpen());
        QCOMPARE(term->MSComm1->CommPort(), 2);
        QCOMPARE(props->cboComPort->itemText(1), QStringLiteral("COM2    ") + kt4.portName());
        QCOMPARE(props->labPortDev->text(), QStringLiteral("Chosen for this copy"));
        QVERIFY(answers::asked().isEmpty());

        // The scan tries the chosen device, and says what it tried.
        props->croDetect();
        // One line per port, sixteen in all, each naming the device tried and what was found
        // there.
        const QStringList tried = props->triedDevices().split(QStringLiteral("\r\n"));
        QCOMPARE(tried.size(), 16);
        QCOMPARE(tried[1], QStringLiteral("COM2 = ") + kt4.portName() + QStringLiteral(": KT4"));
        QCOMPARE(tried[3], QStringLiteral("COM4 = /nonexistent/vantrell-com4: not present"));

        // The environment wins over the stored device; the table's own
        // device, or none, removes the entry.
        putPort(2, QStringLiteral("/nonexistent/env"));
        QCOMPARE(portDevice(2), QStringLiteral("/nonexistent/env"));
        qunsetenv("VANTRELL_COM2");
        QCOMPARE(portDevice(2), kt4.portName());
        // Saving the standard device removes the stored entry, so the default "none" comes back.
        savePortDevice(2, QStringLiteral("/dev/ttyUSB1"));
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("PortDevices"), QStringLiteral("COM2"), QStringLiteral("none")),
                 QStringLiteral("none"));
        QCOMPARE(portDevice(2), QStringLiteral("/dev/ttyUSB1"));
    }

    void setupFromMenuAndClose()
    {
        frmMDI *mdi = frmMDI::get();
        mdi->show();
        mdi->setEnabled(true);
        AutoDetect = false;
        mdi->mnuLocalConnect->trigger();
        QVERIFY(props->isVisible());
        QVERIFY(mdi->isEnabled());
        QVERIFY(!toolButton(mdi->tbrStandard, QStringLiteral("Setup"))->isChecked());
        props->cmdClose->click();
        QVERIFY(!props->isVisible());
        QVERIFY(mdi->isEnabled());
        toolButton(mdi->tbrStandard, QStringLiteral("Setup"))->trigger();
        QVERIFY(props->isVisible());
        // The window only hides, so it stays loaded for later slots.
        props->close(); // the window's own close only hides it
        QVERIFY(frmProperties::isLoaded());
        QVERIFY(!props->isVisible());
    }

    void terminalShownAndHidden()
    {
        frmMDI *mdi = frmMDI::get();
        QAction *button = toolButton(mdi->tbrStandard, QStringLiteral("BTerminal"));
        // Hidden first, so the menu item shows the terminal from a known state.
        term->hide();
        mdi->mnuLocalPort->trigger();
        QVERIFY(term->isVisible());
        QVERIFY(button->isChecked());
        QVERIFY(mdi->mnuLocalPort->isChecked());
        button->trigger();
        QVERIFY(!term->isVisible());
        QVERIFY(!button->isChecked());
        QVERIFY(!mdi->mnuLocalPort->isChecked());
        mdi->mnuViewBuffer->trigger();
        QVERIFY(term->isVisible());
        // A minimized terminal comes back to its normal size and stays shown.
        term->showMinimized();
        mdi->mnuViewBuffer->trigger();
        QVERIFY(term->isVisible());
        QVERIFY(!(term->windowState() & Qt::WindowMinimized));
        QVERIFY(button->isChecked());
        // Its own close hides it, and the button follows.
        term->close();
        QVERIFY(!term->isVisible());
        QVERIFY(!button->isChecked());
    }

    void connectButtonTogglesPort()
    {
        frmMDI *mdi = frmMDI::get();
        putPort(1, kt4.portName());
        term->MSComm1->setCommPort(1);
        QAction *connectButton = toolButton(mdi->tbrStandard, QStringLiteral("Connect"));
        // The first trigger opens the link on COM1 and checks the button; the second closes it and
        // unchecks the button.
        connectButton->trigger();
        QVERIFY(term->MSComm1->PortOpen());
        QVERIFY(connectButton->isChecked());
        connectButton->trigger();
        QVERIFY(!term->MSComm1->PortOpen());
        QVERIFY(!connectButton->isChecked());
    }
};

// Creates the application and runs the slots in declaration order, with init before each; the moc
// include is needed because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestPortScan)
#include "tst_portscan.moc"
