/*
 * Wires the File menu's commands to the CFile operations and provides the gate a new CFile must
 * pass. Each handler looks for the active CFile first and, when there is none, shows a notice and
 * stops. New and Open go through one shared gate: it can refuse a further CFile, and it cascades
 * the windows once. The operations that add, close or rename a CFile then refresh the remote view.
 * wireDocumentCommands connects each action through guarded, and it adds the hidden recent-file
 * items above Exit, which showMRU then fills.
 */
#include "editor/modDocCommands.h"

#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "editor/modMRU.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "shell/frmMDI.h"
#include "shell/modErrMsgs.h"
#include "shell/modFileOperations.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStartNbrs.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>

namespace vt {

namespace {

const QString kJotrix = QStringLiteral("Jotrix");

void noCFile(const QString &text) { shoMsgBox(text, kJotrix, true); }

// New and Open share their gate: a further CFile may be refused, and the
// first one made after start-up beside the start-up CFile cascades them.
void newOrOpen(void (*make)())
{
    // The gate applies only while a CFile is active; the first CFile is made without the question
    // or the cascade.
    if (ActiveForm()) {
        if (!okNewCFile())
            return;
        // FirstFileCmd is cleared after one cascade, so later New or Open commands leave the
        // windows where they are.
        if (FirstFileCmd) {
            if (frmMDI *mdi = frmMDI::instance())
                mdi->mdiArea->cascadeSubWindows();
            FirstFileCmd = false;
        }
    }
    // make runs only when the gate passed or nothing was open; the refresh follows whatever make
    // did.
    make();
    nbrRemote().RefreshCFile();
}

} // namespace

bool okNewCFile()
{
    // With 99 open, 99 > 99 is false and a 100th may be made; with 100 open the note shows and the
    // 101st is refused.
    if (numOfCFIles() > 99) {
        nbrNotes().seeMsgNote(1, 0);
        return false;
    }
    // With ShowWarnKT set, only a Yes lets the new CFile be made.
    if (ShowWarnKT)
        return nbrNotes().askMsgNote(1, 0) == vbYes;
    return true;
}

void mnuFileNew_Click() { newOrOpen(&CreateNewCFile); }
void mnuFileOpen_Click() { newOrOpen(&OpenDocument); }

void mnuFileClose_Click()
{
    frmDocument *doc = ActiveForm();
    if (!doc) {
        noCFile(QStringLiteral("No Open CFile !"));
        return;
    }
    doc->unload(vbFormCode);
    nbrRemote().RefreshCFile();
}

void mnuFileCloseAll_Click()
{
    if (!ActiveForm()) {
        noCFile(QStringLiteral("No open CFiles!..."));
        return;
    }
    // Each CFile asks its own question; a Cancel keeps that one and the walk
    // goes on.
    const QList<frmDocument *> docs = openCFiles();
    // The list is taken before the walk, so unloading a CFile does not shift the entries still to
    // visit.
    for (qsizetype i = docs.size() - 1; i >= 0; --i)
        docs[i]->unload(vbFormCode);
    nbrRemote().RefreshCFile();
}

void mnuFileSave_Click()
{
    if (frmDocument *doc = ActiveForm())
        SaveCFile(doc);
    else
        noCFile(QStringLiteral("No Open CFile !"));
}

void mnuFileSaveAs_Click()
{
    frmDocument *doc = ActiveForm();
    if (!doc) {
        noCFile(QStringLiteral("No Open CFiles !"));
        return;
    }
    SaveAs(doc);
    nbrRemote().RefreshCFile();
}

void mnuFileSaveAll_Click()
{
    if (ActiveForm())
        SaveAll();
    else
        noCFile(QStringLiteral("No Open CFile !"));
}

void mnuFileSaveSelectionAs_Click()
{
    if (ActiveForm())
        SaveSelectionAs();
    else
        noCFile(QStringLiteral("No Open CFile !"));
}

void mnuFileRevert_Click()
{
    if (ActiveForm())
        RevertDocument();
    else
        noCFile(QStringLiteral("No Open CFile !"));
}

void mnuFileMRUItem_Click(int index)
{
    Err.Clear();
    if (!trapErrors([index] {
            // value() gives an empty string for an index beyond the list, which is then reported
            // like a missing file.
            const QString path = MRUFiles().value(index);
            if (path.isEmpty() || !filExist(path)) {
                shoMsgBox(QStringLiteral("File doesn't exists!"), kJotrix + QStringLiteral(" - MRUItem"), true);
                return;
            }
            CreateNewCFile();
            if (frmDocument *doc = ActiveForm())
                loadCFile(doc, path, rtfTypeOfName(path));
        })) {
        // Any error raised inside is located under the main window's name and cleared, so the menu
        // command ends quietly.
        errLoc(QStringLiteral("frmMDI\\mnuFileMRUItem_Click"));
        Err.Clear();
    }
}

void mnuFileExit_Click()
{
    // The main window is unloaded only when closeAfterTask answers false.
    if (frmMDI *mdi = frmMDI::instance(); mdi && !mdi->closeAfterTask(vbFormCode))
        mdi->unload(vbFormCode);
}

void mnuCFileReSeq_Click()
{
    if (!ActiveForm()) {
        // With no CFile active, the number is reset without asking.
        CFileSeqNum = 0;
        return;
    }
    const QString crlf = QStringLiteral("\r\n");
    // The next CFile would take CFileSeqNum + 1; No is the default button, so a stray Enter keeps
    // the number.
    const int answer = MsgBox(QStringLiteral("Current sequence number is ") + QString::number(CFileSeqNum + 1) + crlf
                                  + crlf + QStringLiteral("There are active CFiles present.!") + crlf
                                  + QStringLiteral("Reset Sequence Number Anyway...?  "),
                              vbYesNo | vbDefaultButton2 | vbSystemModal | vbMsgBoxSetForeground);
    if (answer == vbYes)
        CFileSeqNum = 0;
}

void wireDocumentCommands(frmMDI *mdi)
{
    if (!mdi)
        return;
    auto wire = [mdi](QAction *item, void (*handler)()) {
        if (!item)
            return;
        // The label built from the action's objectName is what guarded reports an error under; an
        // action missing from the form is skipped.
        const QString where = QStringLiteral("frmMDI/") + item->objectName() + QStringLiteral("_Click");
        QObject::connect(item, &QAction::triggered, mdi, [handler, where] { guarded(where, handler); });
    };
    wire(mdi->mnuFileNew, &mnuFileNew_Click);
    wire(mdi->mnuFileOpen, &mnuFileOpen_Click);
    wire(mdi->mnuFileClose, &mnuFileClose_Click);
    wire(mdi->mnuFileCloseAll, &mnuFileCloseAll_Click);
    wire(mdi->mnuFileSave, &mnuFileSave_Click);
    wire(mdi->mnuFileSaveAs, &mnuFileSaveAs_Click);
    wire(mdi->mnuFileSaveAll, &mnuFileSaveAll_Click);
    wire(mdi->mnuFileSaveSelectionAs, &mnuFileSaveSelectionAs_Click);
    wire(mdi->mnuFileRevert, &mnuFileRevert_Click);
    wire(mdi->mnuFileExit, &mnuFileExit_Click);
    wire(mdi->mnuCFileReSeq, &mnuCFileReSeq_Click);

    // The recent files stand above Exit.
    QAction *before = mdi->mnuFileExit;
    // kMRUCount items share one object name and are told apart by their Index; they start hidden
    // until showMRU shows the ones that have files.
    for (int i = 0; i < kMRUCount; ++i) {
        auto *item = new QAction(mdi->mnuFile);
        item->setObjectName(QStringLiteral("mnuFileMRUItem"));
        item->setProperty("Index", i);
        item->setVisible(false);
        mdi->mnuFile->insertAction(before, item);
        QObject::connect(item, &QAction::triggered, mdi, [i] {
            guarded(QStringLiteral("frmMDI/mnuFileMRUItem_Click"), [i] { mnuFileMRUItem_Click(i); });
        });
    }
    // The separator goes in after the recent-file items, so it stands between them and Exit.
    mdi->mnuFile->insertSeparator(before);
    showMRU();
}

} // namespace vt
