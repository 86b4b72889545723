/*
 * Connects the remote subsystem's RemoteNbr interface to the remote-control panel window through
 * one RemoteLink object, which installRemoteSubsystem hands to installRemote. Most calls first
 * check whether the panel is loaded. When it is not, they do nothing or fall back to the RemoteNbr
 * base behaviour, so they never bring the panel into being. frmRemCtr() and seeZOvuFra go through
 * frmRemCtr::get() instead of that check. Progress text that arrives before the panel exists is
 * held in frmRemCtr::heldPrgrs. A load request made before then only records the panel state and
 * sets startDeferred.
 */
#include "remote/modRemoteNbr.h"

#include "remote/frmCroSetup.h"
#include "remote/frmKeyPad.h"
#include "remote/frmRemCtr.h"
#include "remote/frmSnsState.h"
#include "platform/ctlcolor.h"
#include "platform/timerctl.h"
#include "shell/modCrsFrms.h"
#include "shell/modNeighbours.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vt {

namespace {
// Returns null unless the panel is already loaded; the forwards below use it so that a call never
// has to build the panel.
frmRemCtr *panel() { return vt::frmRemCtr::isLoaded() ? vt::frmRemCtr::instance() : nullptr; }

class RemoteLink : public RemoteNbr {
public:
    Form *frmRemCtr() override { return vt::frmRemCtr::get(); }
    Form *frmRemCtrIfLoaded() override { return panel(); }
    // Building the panel is a good part of start-up: it waits until first used.
    void lodRemCtr() override
    {
        // A loaded panel loads itself now; otherwise only its state is read, and startDeferred
        // flags the rest for later.
        if (auto *p = panel()) {
            p->lodRemCtr();
            return;
        }
        vt::frmRemCtr::lodRemCtrState();
        vt::frmRemCtr::startDeferred = true;
    }
    void extRemCtr(int cancel) override
    {
        if (auto *p = panel())
            p->extRemCtr(cancel);
    }
    void setKeyBackColor(const QString &key, uint32_t colour) override
    {
        if (auto *p = panel())
            if (auto *b = p->findChild<QPushButton *>(key))
                SetBackColor(b, colour);
    }
    void shoCroSetup() override { vt::shoCroSetup(); }
    void shoSnsState() override { vt::shoSnsState(); }
    void seeSnsState() override { vt::seeSnsState(); }
    // A panel not loaded has nothing to show: it is not loaded for that.
    void setLinkBox(int16_t index, bool ticked) override
    {
        if (auto *p = panel())
            p->setLinkBox(index, ticked);
    }
    void RefreshCFile() override
    {
        if (auto *p = panel())
            p->RefreshCFile();
    }
    void seeZOvuFra(int16_t pane) override
    {
        // Unlike most forwards, this one uses get() with no loaded check. It then brings the
        // window back from minimized, shows and raises it, and only after that updates the keypad
        // button.
        vt::frmRemCtr *p = vt::frmRemCtr::get();
        p->seeZOvuFra(pane);
        if (p->isMinimized())
            p->showNormal();
        p->show();
        p->raise();
        updKeypadBtn();
    }
    void soxMore() override
    {
        if (auto *p = panel())
            p->soxMore();
    }
    void addPrgrsText(const QString &text) override
    {
        if (auto *p = panel()) {
            p->PLog2Prgrs(text);
            return;
        }
        // Without a panel, text accumulates here, capped at its last 4000 characters: 3990 held
        // plus 20 new is 4010, so the first 10 are dropped.
        QString &held = vt::frmRemCtr::heldPrgrs;
        held += text;
        if (held.size() > 4000)
            held = held.right(4000);
    }
    void seeKeyPadLcd() override
    {
        if (vt::frmKeyPad::isLoaded() && keyPadOn)
            vt::frmKeyPad::instance()->seeKeyPadLcd();
    }
    void showKeyPad() override { vt::frmKeyPad::get()->showKeyPad(); }
    QString hwrCLogBuf() override
    {
        auto *p = panel();
        // An empty buffer box is returned as it is, whereas path and file below fall back to the
        // base values when their box is empty.
        return p ? p->txtHwrCLogBuf->text() : RemoteNbr::hwrCLogBuf();
    }
    QString hwrCLogPath() override
    {
        auto *p = panel();
        return p && !p->txtHwrCLogPath->text().isEmpty() ? p->txtHwrCLogPath->text() : RemoteNbr::hwrCLogPath();
    }
    QString hwrCLogFile() override
    {
        auto *p = panel();
        return p && !p->txtHwrCLogFile->text().isEmpty() ? p->txtHwrCLogFile->text() : RemoteNbr::hwrCLogFile();
    }
    void setHwrCLogName(const QString &path, const QString &file) override
    {
        // The base class keeps the name even with no panel; a loaded panel's boxes are then
        // updated to match.
        RemoteNbr::setHwrCLogName(path, file);
        if (auto *p = panel()) {
            p->txtHwrCLogPath->setText(path);
            p->txtHwrCLogFile->setText(file);
        }
    }
    void fixCLogCmds() override
    {
        if (auto *p = panel())
            p->fixCLogCmds();
    }
    void resetPrgrsBar() override
    {
        if (auto *p = panel()) {
            p->prgRemCtr->setRange(0, 100);
            p->prgRemCtr->setValue(0);
        }
    }
    void showPrgrs(int barValue, const QString &percent) override
    {
        if (auto *p = panel()) {
            p->prgRemCtr->setValue(barValue);
            p->labPrgrsVal->setText(percent);
        }
    }
    void setPCycleTag(const QString &tag) override
    {
        if (auto *p = panel())
            p->tmrPCycle->Tag = tag;
    }
};
} // namespace

void installRemoteSubsystem()
{
    // A function-local static, so the link lives until program exit and repeated calls install the
    // same object.
    static RemoteLink link;
    installRemote(&link);
}

} // namespace vt
