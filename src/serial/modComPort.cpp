// The link port: its settings, opening and closing with the checks against
// the other running copies, the drain at exit, and typed keys.
#include "serial/modComPort.h"

#include "platform/conversions.h"
#include "platform/copies.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/serialport.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "platform/waiting.h"
#include "serial/frmTerminal.h"
#include "serial/keyLedger.h"
#include "serial/modCapLog.h"
#include "serial/modLinkNbr.h"
#include "serial/modRxEngine.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStatus.h"

#include <QAction>
#include <QLabel>
#include <QStringList>

namespace vt {

namespace {

const QString kComSet = QStringLiteral("frmComSet");
const QString kPemdora = QStringLiteral("Pemdora");
const QString kDefSettings = QStringLiteral("4800,n,8,1");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kNotice = vbOKOnly | vbSystemModal | vbMsgBoxSetForeground;

} // namespace

// Shows the settings string the control holds now, so after a refused value it shows what the
// control kept, not what was asked for.
void frmTerminal::showSettings()
{
    sbSettings->setText(QStringLiteral("Set: ") + MSComm1->Settings());
}

// Clears the received lines and the export queue, and cuts any half-gathered line, before the
// stored settings are applied; each setting is read under the key that savPrtDef writes.
void frmTerminal::lodTerminal()
{
    zapRxData();
    cutRxLine();
    nbrLink().wireLiveLinkTick();
    // The terminal shows the link's text from the start; the remote-control
    // panel's load sets the same routes again.
    RxRoute[0] = true;
    // A stored value the control refuses leaves its default in place, so a
    // damaged settings file cannot keep the program from starting.
    ResumeNext next;
    next([this] { MSComm1->setSettings(GetSetting(AppTitle, kComSet, QStringLiteral("Settings"), kDefSettings)); });
    next([this] { MSComm1->setCommPort(CInt(Val(GetSetting(AppTitle, kComSet, QStringLiteral("CommPort"), QStringLiteral("1"))))); });
    next([this] { MSComm1->setHandshaking(CLng(Val(GetSetting(AppTitle, kComSet, QStringLiteral("Handshaking"), QStringLiteral("0"))))); });
    // Clears any error a refused stored value left behind, so it does not reach a later error
    // check.
    Err.Clear();
    // The port number is read back from the control, so it is whatever the control accepted.
    ComPort[0] = int16_t(MSComm1->CommPort());
    showSettings();
}

// The gathered text is delivered first, so it goes down the routes as part of the line before the
// cut; cutting first would leave it to join whatever comes after.
void frmTerminal::cutRxLine()
{
    // What the link is gathering came before the cut.
    MSComm1->deliverGathered();
    lineRoute().cut();
}

// Only the settings string and handshaking go back to their defaults; the port number stays as it
// is.
void frmTerminal::setPrtDef()
{
    MSComm1->setSettings(kDefSettings);
    MSComm1->setHandshaking(commNoHandshake);
}

void frmTerminal::savPrtDef()
{
    SaveSetting(AppTitle, kComSet, QStringLiteral("Settings"), MSComm1->Settings());
    SaveSetting(AppTitle, kComSet, QStringLiteral("CommPort"), QString::number(MSComm1->CommPort()));
    SaveSetting(AppTitle, kComSet, QStringLiteral("Handshaking"), QString::number(MSComm1->Handshaking()));
}

// An open port returns at once with TrmOpen true. After a failure TrmOpen is false and sending is
// disabled, whichever message was shown. On success this copy's port is recorded as AppPrt, which
// chkTwinPort in another copy compares.
void frmTerminal::subOpenPort()
{
    TrmPort = int16_t(MSComm1->CommPort());
    // The notices name the link's port from here, whatever becomes of the open.
    ComPort[0] = TrmPort;
    TrmOpen = MSComm1->PortOpen();
    if (TrmOpen)
        return;

    // Cleared so the error number read after a failed open belongs to the open itself.
    Err.Clear();
    cutRxLine();
    if (!trapErrors([this] { MSComm1->setPortOpen(true); })) {
        const int errNo = Err.Number;
        // Only a port in use can be held by a twin; any other failure is the
        // port's own, whatever an old record of a twin says.
        const int16_t k = errNo == 8005 ? chkTwinPort() : int16_t(-1);
        if (k == -1) {
            seeComErr(errNo);
            TrmOpen = false;
        } else if (ShowWarn) {
            const QString port = QString::number(TrmPort);
            const QStringList lines = {
                QStringLiteral("Port COM") + port + QStringLiteral(" is already used by my twin ''Vantrell")
                    + QString::number(k) + QStringLiteral("'' for Chrono-") + port + QStringLiteral(","),
                QStringLiteral("Please find another COM port. Use <Interface>/<Setup> menu  "),
                QStringLiteral("to locate another Chrono - If there is one."),
            };
            MsgBox(portWarningText(lines), kNotice);
        }
        TrmOpen = false;
        mnuSendText->setEnabled(false);
        Err.Clear();
        return;
    }

    TrmOpen = true;
    // The menu follows the control's real state, not TrmOpen.
    mnuSendText->setEnabled(MSComm1->PortOpen());
    showSettings();
    SaveSetting(AppTitle, kPemdora, QStringLiteral("AppPrt"), QString::number(TrmPort));
    updAllSta();
    strtConTime();
}

void frmTerminal::subClosePort()
{
    // TrmOpen is read back from the control afterwards, so it stays true if the close failed.
    TrmPort = int16_t(MSComm1->CommPort());
    ComPort[0] = TrmPort;
    cutRxLine();
    if (!trapErrors([this] { MSComm1->setPortOpen(false); })) {
        MsgBox(Err.Description, kNotice);
        Err.Clear();
    }
    TrmOpen = MSComm1->PortOpen();
    mnuSendText->setEnabled(TrmOpen);
    showSettings();
    stopConTime();
    updAllSta();
}

// Checks copy numbers 0 to 3, skipping this one, and returns the first live copy whose AppRun
// names itself and whose AppPrt equals this port, or -1. For example, live copy 2 with AppRun
// "Vantrell2" and AppPrt "3", with this port at 3, gives 2.
int16_t frmTerminal::chkTwinPort()
{
    // A copy counts only while it lives: the record of a copy that was
    // killed still says it runs and holds its port.
    const QList<int> alive = copies::others();
    for (int16_t i = 0; i <= 3; ++i) {
        if (i == AppNum || !alive.contains(i))
            continue;
        const QString title = QStringLiteral("Vantrell") + QString::number(i);
        if (GetSetting(title, kPemdora, QStringLiteral("AppRun"), QString()) != title)
            continue;
        if (Val(GetSetting(title, kPemdora, QStringLiteral("AppPrt"), QStringLiteral("0"))) == MSComm1->CommPort())
            return i;
    }
    return -1;
}

// Sending is disabled even for error 0, which shows no message.
void frmTerminal::seeComErr(int errNo)
{
    mnuSendText->setEnabled(false);
    if (errNo == 0)
        return;
    QString reason;
    switch (errNo) {
    case 8002: reason = QStringLiteral("does not exist."); break;
    case 8005: reason = QStringLiteral("is already in use."); break;
    default: reason = QStringLiteral("unknown error."); break;
    }
    MsgBox(QStringLiteral("Port COM") + QString::number(MSComm1->CommPort()) + u' ' + reason + kCrLf
               + QStringLiteral("Try another port number..."),
           kNotice);
}

// Polls every 20 ms, up to exitDrainMs, until the output buffer is empty or the port has closed.
// Abort sets cancel and leaves the port open. Retry waits again. Ignore closes the port with the
// data unsent.
void frmTerminal::modExitPort(bool &cancel)
{
    if (MSComm1->PortOpen()) {
        // A monotonic deadline: the wall clock may jump, or pass midnight.
        const auto drained = [this] { return !(MSComm1->PortOpen() && MSComm1->OutBufferCount() != 0); };
        while (waiting::until({.done = drained, .boundMs = exitDrainMs, .lookMs = 20}) != waiting::End::Done) {
            const int r = MsgBox(QStringLiteral("Unable to send Data..."),
                                 vbAbortRetryIgnore | vbSystemModal | vbMsgBoxSetForeground);
            if (r == vbAbort) {
                cancel = true;
                return;
            }
            if (r == vbRetry)
                continue;
            break; // Ignore
        }
        // A failed close at exit is cleared without a message.
        if (!trapErrors([this] { MSComm1->setPortOpen(false); }))
            Err.Clear();
        TrmOpen = MSComm1->PortOpen();
    }
    // The capture log is closed whether or not the port was open.
    if (cLogFile != 0)
        mnuCloseLog_Click();
}

void frmTerminal::extTerminal(int cancel)
{
    (void)cancel;
    bool abort = false;
    modExitPort(abort);
    // After an Abort in modExitPort the port is still open, and it is closed here through the
    // normal close path.
    if (MSComm1->PortOpen())
        subClosePort();
    if (cLogFile != 0)
        cLogClose();
}

// Returns false and sends nothing when the port is closed. KeyAscii is in and out: it is set to 0
// when Echo is off.
bool frmTerminal::putTrmChr(int16_t &KeyAscii)
{
    if (!MSComm1->PortOpen())
        return false;
    MSComm1->setOutput(QString(QChar(char16_t(KeyAscii))));
    // The ledger counts this as a user key, so its answer goes where Shoot mode sends it and it
    // marks earlier program keys as unheard.
    keyLedger().userKeySent();
    ++TxBytes;
    // Lines sent are counted by line feed (10), not by carriage return.
    if (KeyAscii == 10)
        ++TxLines;
    if (!Echo)
        KeyAscii = 0;
    return true;
}

void frmTerminal::PutCLogCaption(const QString &text)
{
    setWindowTitle(QStringLiteral("zEzede") + strAppNum() + u'(' + text + u')');
}

void frmTerminal::zapCroTmrs()
{
    nbrLink().stopLinkTimers();
}


void frmTerminal::mnuOpenPortOnOff_Click()
{
    int16_t mode = 0;
    modComTogShow(mode);
}

// A monotonic start time for the connection; -1 means no connection is being timed.
void frmTerminal::strtConTime()
{
    conStartMs_ = monoMs();
}

void frmTerminal::stopConTime()
{
    conStartMs_ = -1;
}

// The fixed header, with its empty strings as blank lines, comes before the body, and every line
// is joined with CR LF.
QString portWarningText(const QStringList &body)
{
    const QStringList head = {
        QStringLiteral("These warning messages can be turned off from rUvuzu menu.   "),
        QStringLiteral("Click on <View>/<rUvuzu>..[Option] and clear [System Warnings]."),
        QString(),
        QStringLiteral("This is a message from ''") + AppTitle + QStringLiteral("'' ...!"),
        QString(),
    };
    return (head + body).join(kCrLf);
}

// Only mode 0 toggles the port; the status update runs for any mode. Opening also turns off route
// 1, so received text does not go to the Shoot mode CFile.
void modComTogShow(int16_t &mode)
{
    if (mode == 0) {
        frmTerminal *term = frmTerminal::get();
        if (term->MSComm1->PortOpen()) {
            term->subClosePort();
        } else {
            term->subOpenPort();
            RxRoute[1] = false;
        }
    }
    updAllSta();
}

} // namespace vt
