/*
 * Connects the shell's serial interface to the terminal and setup windows: SerialLink overrides
 * each SerialNbr call by forwarding it to one of the two windows, and installSerialSubsystem hands
 * a single instance to installSerial. Most calls reach a window through get(), so they may create
 * it first. The calls that close a window or update one check isLoaded and do nothing when it is
 * not open.
 */
#include "serial/modSerialNbr.h"

#include "platform/richtext.h"
#include "platform/serialport.h"
#include "serial/frmProperties.h"
#include "serial/frmTerminal.h"
#include "serial/keyLedger.h"
#include "serial/modComPort.h"
#include "serial/modRxEngine.h"
#include "shell/modNeighbours.h"

#include <QAction>
#include <QPushButton>

namespace vt {

namespace {

// Holds no state of its own. Every answer comes from the window it forwards to, so its results
// follow that window's current state.
class SerialLink : public SerialNbr {
public:
    Form *frmTerminal() override { return vt::frmTerminal::get(); }
    Form *frmProperties() override { return vt::frmProperties::get(); }

    // Reading the link control loads the terminal window, as the shell expects.
    int16_t linkCommPort() override { return int16_t(term()->MSComm1->CommPort()); }
    bool linkPortOpen() override { return term()->MSComm1->PortOpen(); }
    void linkOutput(const QString &text) override
    {
        if (term()->MSComm1->PortOpen())
            term()->MSComm1->setOutput(text);
    }
    // Unlike linkOutput, this also tells the key ledger that the user sent a key. When the port is
    // closed, nothing is written and nothing is recorded, so the ledger only counts keys that
    // actually went out.
    void linkUserOutput(const QString &text) override
    {
        if (!term()->MSComm1->PortOpen())
            return;
        term()->MSComm1->setOutput(text);
        keyLedger().userKeySent();
    }

    // Without a loaded terminal window there is nothing gathered to hand on. The call then does
    // nothing, rather than loading the window just to flush it.
    void takeArrivedLink() override
    {
        if (vt::frmTerminal::isLoaded())
            takeArrivedLinkText();
    }

    void lodTerminal() override { term()->lodTerminal(); }
    // Closing checks isLoaded first, so shutting down never creates a terminal window only to
    // close it again.
    void extTerminal(int cancel) override
    {
        if (vt::frmTerminal::isLoaded())
            vt::frmTerminal::instance()->extTerminal(cancel);
    }
    void subOpenPort() override { term()->subOpenPort(); }
    void PutCLogCaption(const QString &name) override { term()->PutCLogCaption(name); }
    void zapCroTmrs() override { term()->zapCroTmrs(); }
    void setPortMenuCaption(const QString &caption) override { term()->showPortState(caption); }
    void updCurCro() override
    {
        if (vt::frmProperties::isLoaded())
            vt::frmProperties::instance()->updCurCro();
    }
    QString termText() override { return term()->txtTerm->Text(); }
    int64_t termCut() override { return term()->TermCut; }
    bool putTrmChr(int16_t &KeyAscii) override { return term()->putTrmChr(KeyAscii); }
    void modComTogShow(int16_t &mode) override { vt::modComTogShow(mode); }

    void lodProperties() override { vt::frmProperties::get()->lodProperties(); }
    void extProperties(int cancel) override
    {
        if (vt::frmProperties::isLoaded())
            vt::frmProperties::instance()->extProperties(cancel);
    }
    void GetPrtSetUp() override { props()->GetPrtSetUp(); }
    void GetFrmSet() override { props()->GetFrmSet(); }
    void SaveFrmSet() override { props()->SaveFrmSet(); }
    void offSetup() override { props()->offSetup(); }
    void onnSetup() override { props()->onnSetup(); }
    void onnSelect() override { props()->onnSelect(); }
    void offSelect() override { props()->offSelect(); }
    void croDetect() override { props()->croDetect(); }
    // The setup window reports its result through an out-parameter. Starting from false means the
    // caller gets false unless selCroFirst sets found.
    bool selCroFirst(int16_t device) override
    {
        bool found = false;
        props()->selCroFirst(device, found);
        return found;
    }
    QString triedDevices() override { return props()->triedDevices(); }
    void SetApply() override { props()->SetApply(); }
    void setDirty(int16_t mode) override { props()->setDirty(mode); }
    void vewCom2Cro() override { props()->vewCom2Cro(); }
    void ShowPLog(const QString &text, int16_t kind, bool flag) override { props()->ShowPLog(text, kind, flag); }
    void SetNorm() override { props()->SetNorm(); }
    void FixPLog(int16_t mode) override { props()->FixPLog(mode); }
    void SeePrtSetup() override { props()->SeePrtSetup(); }
    // The caption goes on the first tab button, and only while the setup window is open. When it
    // is closed, the caption is not kept for later.
    void setCroTabCaption(const QString &caption) override
    {
        if (vt::frmProperties::isLoaded())
            vt::frmProperties::instance()->cmdCroTab[0]->setText(caption);
    }

private:
    // These use get(), unlike the isLoaded checks above, so every call routed through them may
    // load the window.
    static vt::frmTerminal *term() { return vt::frmTerminal::get(); }
    static vt::frmProperties *props() { return vt::frmProperties::get(); }
};

} // namespace

void installSerialSubsystem()
{
    // The function-local static lives for the whole program. The pointer handed to installSerial
    // therefore stays valid, and repeated calls pass the same instance.
    static SerialLink link;
    installSerial(&link);
}

} // namespace vt
