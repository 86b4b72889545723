/*
 * Sets up, resets and ends the simulated link that the tests drive through the program's own
 * terminal window. startSimLine points COM1 at the simulator and opens the port with openSimLine;
 * reopenSimLine does the same after a reset. Between cases, freshTerminal or freshLinkCase
 * (quietSimLine, then resetLinkRecords) write the program's shared globals back to their start
 * values: routes, title, error, link records. drainSimLine and fireShotsEvery steer the simulated
 * unit, and endLinkCase and closeSimLine undo the setup at the end.
 */
#include "common/simline.h"

#include "chrono/modChronoNbr.h"
#include "chrono/modCroCox.h"
#include "chrono/modCroLnk.h"
#include "chrono/modCroTmr.h"
#include "common/cfilefixture.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "serial/frmTerminal.h"
#include "serial/modSerialNbr.h"
#include "shell/modBusy.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "sim/kt4sim.h"

#include <QTest>

namespace vttest {

bool openSimLine(vt::sim::Kt4Sim &sim, vt::frmTerminal *&term)
{
    vt::installSerialSubsystem();
    vt::installChronoLink();
    term = vt::frmTerminal::get();
    term->lodTerminal();
    term->subOpenPort();
    // Both sides must hold; when the port did not open, && skips the wait for the peer.
    return term->MSComm1->PortOpen() && sim.waitForPeer(true);
}

bool startSimLine(vt::sim::Kt4Sim &sim, vt::frmTerminal *&term, QString *why)
{
    if (!sim.start(false, why))
        return false;
    // COM1 has to name the simulator before the terminal opens its port, so this comes before
    // openSimLine.
    qputenv("VANTRELL_COM1", sim.portName().toLocal8Bit());
    vt::answers::reset();
    vt::DeleteSetting(vt::AppTitle);
    if (openSimLine(sim, term))
        return true;
    *why = QStringLiteral("The link port did not open on the simulator.");
    return false;
}

bool reopenSimLine(vt::sim::Kt4Sim &sim, vt::frmTerminal *&term)
{
    sim.reset();
    sim.options().pacing = false;
    return openSimLine(sim, term);
}

void freshTerminal(vt::sim::Kt4Sim &sim, vt::frmTerminal *term)
{
    vt::answers::reset();
    vt::Err.Clear();
    vt::AppNum = 0;
    vt::AppTitle = QStringLiteral("Vantrell0");
    vt::RxRoute[0] = true;
    vt::RxRoute[1] = vt::RxRoute[2] = false;
    // The port is closed before its settings are deleted and the terminal loaded again.
    if (term->MSComm1->PortOpen())
        term->subClosePort();
    vt::DeleteSetting(vt::AppTitle);
    term->lodTerminal();
    term->txtTerm->SetText(QString());
    sim.reset();
    sim.options().pacing = false;
    sim.clearReceived();
    // All 256 byte values go into silentKeys, so the unit takes every key and answers none.
    for (int b = 0; b < 256; ++b)
        sim.options().silentKeys.append(char(b));
    // Reset once more, so nothing the reload above left in the answering seam carries into the
    // case.
    vt::answers::reset();
}

void closeSimLine(vt::frmTerminal *term)
{
    if (term->MSComm1->PortOpen())
        term->subClosePort();
    vt::installSerial(nullptr);
    vt::unloadLinkTimers();
}

void freshLinkCase(vt::sim::Kt4Sim &sim)
{
    quietSimLine(sim);
    resetLinkRecords();
}

void resetLinkRecords()
{
    vt::unloadLinkTimers();
    // Each record is reset by assigning a default-constructed value.
    vt::CroLnk = vt::CroLink{};
    vt::CroSta = vt::CroStatus{};
    vt::AppSta = vt::AppStaRec{};
    vt::abortTask = vt::croAbortReq = false;
    vt::croOpAborted = vt::croReCal = false;
    vt::croTimesHook = nullptr;
    vt::croLimitHook = nullptr;
    vt::Err.Clear();
}

void endLinkCase(vt::frmTerminal *term)
{
    vt::RxRoute[1] = false;
    if (term->MSComm1->PortOpen())
        term->subClosePort();
    stopEditor();
    vt::installChrono(nullptr);
}

void quietSimLine(vt::sim::Kt4Sim &sim)
{
    sim.reset();
    sim.options().pacing = false;
    // Drained by what happened, not by a time a busy machine may stretch:
    // whatever the program still had to send has left its port, and the loop
    // has run several passes (at least 20 ms) for the bytes already on their
    // way each side to be read. The simulator's answers to them are dropped
    // by the second reset.
    vt::frmTerminal *term = vt::frmTerminal::instance();
    QVERIFY2(QTest::qWaitFor(
                 [term] { return !term || !term->MSComm1->PortOpen() || term->MSComm1->OutBufferCount() == 0; }, 30000),
             "The program's port kept text to send for 30 s.");
    for (int i = 0; i < 5; ++i)
        QTest::qWait(4);
    sim.reset();
    sim.options().pacing = false;
    sim.clearReceived();
    sim.clearSent();
}

void drainSimLine(vt::sim::Kt4Sim &sim, vt::frmTerminal *term)
{
    // Firing stops first; otherwise the unit's queue would keep growing and never drain.
    sim.options().shotsToFire = 0;
    QVERIFY2(sim.waitDrained(), qPrintable(QStringLiteral("the line carried nothing for 20 s with %1 characters to send")
                                               .arg(sim.queued())));
    // The last 20 characters the unit sent (all of them if fewer); the terminal box ending with
    // them shows that everything sent has been shown.
    const QString tail = QString::fromLatin1(sim.sent().right(20));
    QVERIFY(QTest::qWaitFor([&] { return term->txtTerm->Text().endsWith(tail); }, 10000));
}

void fireShotsEvery(vt::sim::Kt4Sim &sim, int everyMs)
{
    sim.options().everyMs = everyMs;
    // 1 << 30 shots is 1073741824: at 10 ms apart, that is over 120 days of firing.
    sim.options().shotsToFire = 1 << 30;
    sim.unit().armed = true;
}

} // namespace vttest
