// The panel's Download: which part of the eDisk to pull and where it goes.

#include "remote/frmRemCtr.h"

#include "chrono/modCroCox.h"
#include "chrono/modCroDnl.h"
#include "chrono/modCroLnk.h"
#include "chrono/modCroStatus.h"
#include "editor/frmDocument.h"
#include "editor/modCapFmt.h"
#include "editor/modDocument.h"
#include "platform/controls.h"
#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "sheet/spreadsheet.h"
#include "platform/timers.h"
#include "serial/rxLineRoute.h"
#include "shell/modBusy.h"
#include "shell/modNeighbours.h"
#include "shell/modQuitSig.h"
#include "shell/modStartNbrs.h"
#include "shell/modStatus.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace vt {

// A choice between a new CFile and an open one, as the download and the
// live link both offer it: two radio buttons of one group, side by side.
static void cfileChoice(QWidget *parent, QGridLayout *grid, int row, const QString &stem, QRadioButton *&toNew,
                 QRadioButton *&toOpen, const std::function<void()> &onNew, const std::function<void()> &onOpen)
{
    const QString where = QStringLiteral("frmRemCtr-");
    auto *group = new QButtonGroup(parent);
    toNew = controls::make<QRadioButton>(parent, {stem + QStringLiteral("New"), QStringLiteral("New CFile"), onNew}, where);
    toOpen = controls::make<QRadioButton>(parent, {stem + QStringLiteral("Sel"), QStringLiteral("Open CFile"), onOpen}, where);
    group->addButton(toNew);
    group->addButton(toOpen);
    grid->addWidget(toNew, row, 0);
    grid->addWidget(toOpen, row, 1);
}

QGroupBox *frmRemCtr::buildDwn()
{
    auto *fra = controls::named(new QGroupBox(QStringLiteral("Download"), this), QStringLiteral("fraDwn"));
    auto *grid = new QGridLayout(fra);
    const QString where = QStringLiteral("frmRemCtr-");

    auto *src = new QButtonGroup(fra);
    auto *dst = new QButtonGroup(fra);
    const QStringList sources = {QStringLiteral("String"), QStringLiteral("Folder"), QStringLiteral("eDisk")};
    const QStringList dests = {QStringLiteral("Buffer"), QStringLiteral("CFile"), QStringLiteral("Excel")};
    for (int i = 0; i < 3; ++i) {
        optDwnSrc[i] = controls::make<QRadioButton>(fra, {QStringLiteral("optDwnSrc") + QString::number(i), sources[i]}, where);
        src->addButton(optDwnSrc[i]);
        grid->addWidget(optDwnSrc[i], 0, i);
        optDwnDes[i] = controls::make<QRadioButton>(
            fra, {QStringLiteral("optDwnDes") + QString::number(i), dests[i], [this, i] { optDwnDes_Click(i); }}, where);
        dst->addButton(optDwnDes[i]);
        grid->addWidget(optDwnDes[i], 1, i);
    }
    optDwnSrc[2]->setChecked(true);
    optDwnDes[0]->setChecked(true);

    cfileChoice(fra, grid, 2, QStringLiteral("optDwnDesCFile"), optDwnDesCFileNew, optDwnDesCFileSel,
                [this] { optDwnDesCFileNew_Click(); }, [this] { optDwnDesCFileSel_Click(); });
    optDwnDesCFileNew->setChecked(true);
    txtDwnDesCFile = controls::named(new QLineEdit(fra), QStringLiteral("txtDwnDesCFile"), QStringLiteral("New CFile name"));
    grid->addWidget(txtDwnDesCFile, 3, 0, 1, 3);
    grid->addWidget(deferList(lstDwnDesCFile, fra, QStringLiteral("lstDwnDesCFile"), QStringLiteral("Open CFiles"), 80,
                              [this, where](QListWidget *l) {
                                  l->addItem(QStringLiteral("No Active CFiles"));
                                  controls::onSignal(l, &QListWidget::itemClicked,
                                                     where + QStringLiteral("lstDwnDesCFile_Click"),
                                                     [this] { lstDwnDesCFile_Click(); });
                              }),
                    4, 0, 1, 3);

    fraDwnDesSee = controls::named(new QGroupBox(fra), QStringLiteral("fraDwnDesSee"));
    txtDwnDesSee = controls::named(new QLineEdit(fraDwnDesSee), QStringLiteral("txtDwnDesSee"), QStringLiteral("Destination"));
    txtDwnDesSee->setReadOnly(true);
    (new QVBoxLayout(fraDwnDesSee))->addWidget(txtDwnDesSee);
    grid->addWidget(fraDwnDesSee, 5, 0, 1, 3);

    cmdDownload = controls::make<QPushButton>(
        fra, {QStringLiteral("cmdDownload"), QStringLiteral("Download"), [this] { cmdDownload_Click(); }}, where);
    grid->addWidget(cmdDownload, 6, 0);
    fraWPrgrs = controls::named(new QLabel(QStringLiteral("Please wait..."), fra), QStringLiteral("fraWPrgrs"));
    fraWPrgrs->hide();
    grid->addWidget(fraWPrgrs, 6, 1, 1, 2);

    // The string size of the unit (shots a string): the label shows how many
    // strings fit into the 40-shot memory of a folder at that size.
    auto *strRow = new QHBoxLayout;
    QWidget *sizes = deferList(lstSetHwrStr, fra, QStringLiteral("lstSetHwrStr"), QStringLiteral("String size"), 80,
                               [this, where](QListWidget *l) {
                                   for (int n : {0, 1, 2, 4, 5, 8, 10, 20, 40})
                                       l->addItem(QString::number(n));
                                   controls::onSignal(l, &QListWidget::itemClicked,
                                                      where + QStringLiteral("lstSetHwrStr_Click"),
                                                      [this] { lstSetHwrStr_Click(); });
                               });
    labSetHwrStrSiz = controls::named(new QLabel(QStringLiteral("0"), fra), QStringLiteral("labSetHwrStrSiz"));
    strRow->addWidget(sizes, 1);
    strRow->addWidget(labSetHwrStrSiz);
    grid->addLayout(strRow, 7, 0, 1, 3);

    seeDwnDesCFile();
    seeDwnDes();
    return fra;
}

void frmRemCtr::onnWPrgrs() { fraWPrgrs->show(); }
void frmRemCtr::offWPrgrs() { fraWPrgrs->hide(); }

void frmRemCtr::cmdDownload_Click()
{
    // The selection keys mean a dump only to the KT4.
    if (Device != 0) {
        nbrNotes().seeMsgNote(8, 1);
        return;
    }
    CroTaskGuard task;
    if (task.refused() || earlierDumpComing())
        return;
    const int style = vbOKOnly | vbSystemModal | vbMsgBoxSetForeground;
    int source = -1;
    for (int i = 0; i < 3; ++i)
        if (optDwnSrc[i]->isChecked())
            source = i;
    if (source < 0) {
        MsgBox(QStringLiteral("You Must Select Source."), style);
        return;
    }
    int destination = -1;
    for (int i = 0; i < 3; ++i)
        if (optDwnDes[i]->isChecked())
            destination = i;
    if (destination < 0) {
        MsgBox(QStringLiteral("You must Select Destination"), style);
        return;
    }
    // The CFile chosen from the list, checked before anything is sent so that
    // no dump arrives with nowhere to go.
    // Held weakly: the user may close it while the unit sends.
    QPointer<frmDocument> target;
    if (destination == 1 && optDwnDesCFileSel->isChecked()) {
        const QListWidgetItem *it = lstDwnDesCFile->currentItem();
        const int row = it ? it->data(Qt::UserRole).toInt() : -1;
        target = row >= 0 ? openCFiles().value(row) : nullptr;
        if (!target) {
            MsgBox(QStringLiteral("You must Select a CFile"), style);
            return;
        }
    }
    updAllSta();
    onnWPrgrs();
    const QPointer<frmRemCtr> self(this);
    // The dump goes where the user sent it, never into the CFile that takes
    // Shoot mode's shots: Shoot mode's route is off for the exchange, and the
    // line router sorts the unit's answer out from the shots it sends
    // meanwhile, which go on into the session's CFile as they come; the
    // terminal shows everything as it came.
    const bool shoot = RxRoute[1];
    if (shoot && !shotCFile())
        setShotCFile(ActiveForm());
    bool whole = false;
    bool lineFull = false;
    croDump.clear(); // what this download receives, nothing of an earlier one
    {
        RxExchange exchange(shoot);
        if (shoot)
            flushCFileFeed();
        RxRoute[1] = false;
        // A key given up on a line full of the unit's shots: that is what
        // the user is told, as Start and Stop tell it.
        sndCroKey(0, QStringLiteral("["), 0, 0);
        lineFull = CroLnk.croLinkErr == croLineFull;
        sndCroKey(0, QStringLiteral("D"), 1, 0);
        lineFull = lineFull || CroLnk.croLinkErr == croLineFull;
        if (!CroLnk.croErr) {
            whole = croDumpKey(int16_t(source + 1));
            lineFull = lineFull || CroLnk.croLinkErr == croLineFull;
        }
        RxRoute[1] = shoot;
    }
    // The program may have been told to end while the unit sent: the panel
    // may be gone, and what came is in the terminal and the recovery copies.
    if (!self)
        return;
    // A download that failed part-way keeps what arrived of the dump in the
    // CFile it was meant for, marked as incomplete, and says why: the link
    // went away, or the unit stopped sending. The rest of a dump that may
    // still come goes to the terminal only; should the link go away before
    // it ends, the CFile says so then.
    const bool lost = !whole && !nbrSerial().linkPortOpen();
    const bool partial = !whole && croDump.contains(QLatin1String("MMR:"));
    const bool keep = partial && destination == 1;
    const QString lostText = QStringLiteral("REM: Download incomplete - the link to the chronograph was lost.\r\n");
    // The end of the session aborts the wait for the rest of the dump: the
    // unit did not stop, the program was ended.
    const bool ended = endedBySignal();
    const QString cutText = ended ? QStringLiteral("REM: Download incomplete - the program was ended before the end of the dump.\r\n")
                                  : QStringLiteral("REM: Download incomplete - the chronograph stopped sending before the "
                                                   "end of the dump.\r\n");
    offWPrgrs();
    if (keep) {
        if (!target)
            target = createCFile();
        if (target) {
            const bool lineEnded = croDump.endsWith(u'\n') || croDump.endsWith(u'\r');
            appendToCFile(target, croDump + (lineEnded ? QString() : QStringLiteral("\r\n")) + (lost ? lostText : cutText));
            if (!lost && !ended && lineRoute().dumpUnderWay())
                lineRoute().onDumpCut([target, lostText] {
                    if (target)
                        appendToCFile(target, lostText);
                });
        }
        RefreshCFile();
    }
    const QString kept = keep ? QStringLiteral("\r\nThe lines received are kept in the CFile, marked as incomplete.")
                              : QStringLiteral("\r\nThe lines received are in the terminal.");
    if (lost)
        MsgBox(QStringLiteral("Download Failed") + QStringLiteral("\r\nThe link to the chronograph was lost.") + kept, style);
    else if (partial)
        MsgBox(QStringLiteral("Download Failed")
                   + (ended ? QStringLiteral("\r\nThe program was ended before the end of the dump.")
                            : QStringLiteral("\r\nThe chronograph stopped sending before the end of the dump."))
                   + kept,
               style);
    else if (!whole && lineFull)
        MsgBox(QStringLiteral("Download Failed\r\n") + lineFullText(), style);
    else if (!whole)
        MsgBox(QStringLiteral("Download Failed") +
                   QStringLiteral("\r\nChronograph did not respond.\r\nCheck your setup or connections."),
               style);
    if (!whole) {
        croDump.clear(); // no export takes a dump that did not come whole
        return;
    }
    if (destination == 1) {
        // The CFile made for the dump is the one it goes into, whichever
        // window is active now.
        if (!target)
            target = createCFile();
        if (target)
            appendToCFile(target, croDump);
        RefreshCFile();
    } else if (destination == 2) {
        // The export reads the geometry and units of the dump from the status.
        getCroStatus();
        if (!nbrExport().expXlDump(int16_t(source)))
            MsgBox(QStringLiteral("The export to Excel is not available; the dump is in the terminal."), style);
    }
}

void frmRemCtr::optDwnDes_Click(int index)
{
    (void)index;
    seeDwnDesCFile();
    seeDwnDes();
}

void frmRemCtr::seeDwnDes()
{
    QString what = QStringLiteral("Error");
    if (optDwnDes[0]->isChecked())
        what = QStringLiteral("Buffer");
    else if (optDwnDes[1]->isChecked())
        what = QStringLiteral("CFile - Vantrell");
    else if (optDwnDes[2]->isChecked())
        what = QStringLiteral("Excel Spreadsheet");
    fraDwnDesSee->setTitle(QStringLiteral("Destination = ") + what);
}

void frmRemCtr::seeDwnDesCFile()
{
    const bool toCFile = optDwnDes[1]->isChecked();
    optDwnDesCFileNew->setEnabled(toCFile);
    optDwnDesCFileSel->setEnabled(toCFile);
    txtDwnDesCFile->setEnabled(toCFile && optDwnDesCFileNew->isChecked());
    // A list not made yet has no pick: it shows its state once made.
    QListWidget *list = lstDwnDesCFile.ifMade();
    if (list)
        list->setEnabled(toCFile && optDwnDesCFileSel->isChecked());
    QString see;
    if (toCFile) {
        if (optDwnDesCFileNew->isChecked())
            see = txtDwnDesCFile->text();
        else if (QListWidgetItem *it = list ? list->currentItem() : nullptr)
            see = it->text();
    }
    txtDwnDesSee->setText(see);
}

void frmRemCtr::optDwnDesCFileNew_Click() { seeDwnDesCFile(); }
void frmRemCtr::optDwnDesCFileSel_Click() { seeDwnDesCFile(); }

void frmRemCtr::lstDwnDesCFile_Click()
{
    if (optDwnDesCFileSel->isChecked())
        selCurCFile();
    seeDwnDesCFile();
}

void frmRemCtr::selCurCFile()
{
    const QString mark = QStringLiteral("(Current)");
    for (int i = 0; i < lstDwnDesCFile->count(); ++i) {
        QListWidgetItem *it = lstDwnDesCFile->item(i);
        const qsizetype at = it->text().indexOf(mark);
        if (at >= 0)
            it->setText(it->text().left(at));
    }
    if (QListWidgetItem *it = lstDwnDesCFile->currentItem())
        it->setText(it->text() + mark);
}

void frmRemCtr::lstSetHwrStr_Click()
{
    QListWidgetItem *it = lstSetHwrStr->currentItem();
    if (!it)
        return;
    int n = static_cast<int>(Val(it->text()));
    // Half to even, as the rest of the program rounds.
    if (n != 0)
        n = CInt(40.0 / n);
    labSetHwrStrSiz->setText(QString::number(n));
}

QWidget *frmRemCtr::buildHwrDes(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    const QString where = QStringLiteral("frmRemCtr-");

    // Shots to a CFile: the list's choice takes Shoot mode's shots (and
    // becomes the active CFile); the list marks the CFile taking them.
    fraHwrDesCFile = controls::named(new QGroupBox(QStringLiteral("Shots to CFile"), box), QStringLiteral("fraHwrDesCFile"));
    auto *cf = new QGridLayout(fraHwrDesCFile);
    cfileChoice(fraHwrDesCFile, cf, 0, QStringLiteral("optHwrDesCFile"), optHwrDesCFileNew, optHwrDesCFileSel,
                [this] { optHwrDesCFileNew_Click(); }, [this] { optHwrDesCFileSel_Click(); });
    optHwrDesCFileSel->setChecked(true);
    txtHwrDesCFile = controls::named(new QLineEdit(fraHwrDesCFile), QStringLiteral("txtHwrDesCFile"),
                                     QStringLiteral("New CFile name"));
    txtHwrDesCFile->setReadOnly(true);
    cf->addWidget(txtHwrDesCFile, 1, 0, 1, 2);
    QWidget *shotsList = deferList(lstHwrDesCFile, fraHwrDesCFile, QStringLiteral("lstHwrDesCFile"),
                                   QStringLiteral("Open CFiles for shots"), 70, [this, where](QListWidget *l) {
        controls::onSignal(l, &QListWidget::itemClicked, where + QStringLiteral("lstHwrDesCFile_Click"), [this, l] {
            QListWidgetItem *it = l->currentItem();
            const int row = it ? it->data(Qt::UserRole).toInt() : -1;
            const QList<frmDocument *> docs = openCFiles();
            if (row >= 0 && row < docs.size()) {
                // The pick takes the shots of a running session at once; in
                // Edit mode the next session begins in it.
                if (RxRoute[1])
                    setShotCFile(docs[row]);
                if (QMdiSubWindow *w = docs[row]->subWindow(); w && w->mdiArea())
                    w->mdiArea()->setActiveSubWindow(w);
            }
            RefreshCFile();
        });
    });
    cf->addWidget(shotsList, 2, 0, 1, 2);
    rows->addWidget(fraHwrDesCFile);

    // Shots to the workbook: the live link's next cell, read from the export.
    fraHwrDesExc = controls::named(new QGroupBox(QStringLiteral("Shots to Excel"), box), QStringLiteral("fraHwrDesExc"));
    auto *xg = new QGridLayout(fraHwrDesExc);
    optHwrDesExcNew = controls::make<QRadioButton>(
        fraHwrDesExc, {QStringLiteral("optHwrDesExcNew"), QStringLiteral("Capture sheet"), [this] { optHwrDesExcNew_Click(); }},
        where);
    optHwrDesExcNew->setAutoExclusive(false);
    optHwrDesExcNew->setChecked(true);
    xg->addWidget(optHwrDesExcNew, 0, 0, 1, 2);
    struct Field { QLabel *frmRemCtr::*lab; QLineEdit *frmRemCtr::*edit; const char *labName, *editName, *caption; };
    static const Field fields[] = {
        {&frmRemCtr::labHwrDesExcFile, &frmRemCtr::txtHwrDesExc, "labHwrDesExcFile", "txtHwrDesExc", "Workbook"},
        {&frmRemCtr::labHwrDesExcSheet, &frmRemCtr::txtHwrDesExcSheet, "labHwrDesExcSheet", "txtHwrDesExcSheet", "Sheet"},
        {&frmRemCtr::labHwrDesExcRow, &frmRemCtr::txtHwrDesExcRow, "labHwrDesExcRow", "txtHwrDesExcRow", "Row"},
        {&frmRemCtr::labHwrDesExcCol, &frmRemCtr::txtHwrDesExcCol, "labHwrDesExcCol", "txtHwrDesExcCol", "Column"},
    };
    int row = 1;
    for (const Field &fld : fields) {
        const QString caption = QString::fromLatin1(fld.caption);
        QLabel *lab = controls::named(new QLabel(caption, fraHwrDesExc), QString::fromLatin1(fld.labName));
        QLineEdit *edit = controls::named(new QLineEdit(fraHwrDesExc), QString::fromLatin1(fld.editName), caption);
        edit->setReadOnly(true);
        lab->setBuddy(edit);
        this->*fld.lab = lab;
        this->*fld.edit = edit;
        xg->addWidget(lab, row, 0);
        xg->addWidget(edit, row++, 1);
    }
    labHwrDesExcCell = controls::named(new QLabel(fraHwrDesExc), QStringLiteral("labHwrDesExcCell"));
    xg->addWidget(labHwrDesExcCell, 5, 0, 1, 2);
    chkHwrDesExcAdd = controls::make<QCheckBox>(fraHwrDesExc, {QStringLiteral("chkHwrDesExcAdd"), QStringLiteral("Add rows below")},
                                                where);
    chkHwrDesExcAdd->setChecked(true);
    chkHwrDesExcAdd->setEnabled(false); // the link always appends below the last row
    xg->addWidget(chkHwrDesExcAdd, 6, 0, 1, 2);
    rows->addWidget(fraHwrDesExc);

    seeHwrDesCFile();
    seeHwrDesExc();
    return box;
}

void frmRemCtr::optHwrDesCFileNew_Click() { seeHwrDesCFile(); }
void frmRemCtr::optHwrDesCFileSel_Click() { seeHwrDesCFile(); }
void frmRemCtr::optHwrDesExcNew_Click() { seeHwrDesExc(); }

void frmRemCtr::seeHwrDesCFile()
{
    if (!fraHwrDesCFile)
        return;
    const bool toNew = optHwrDesCFileNew->isChecked();
    txtHwrDesCFile->setEnabled(toNew);
    if (QListWidget *l = lstHwrDesCFile.ifMade())
        l->setEnabled(!toNew);
    // A new CFile for the shots is the one File > New makes next.
    txtHwrDesCFile->setText(toNew ? QStringLiteral("(File > New)") : QString());
}

void frmRemCtr::seeHwrDesExc()
{
    if (!fraHwrDesExc)
        return;
    // The link cannot be pointed elsewhere: the boxes show where it writes.
    if (!optHwrDesExcNew->isChecked())
        optHwrDesExcNew->setChecked(true);
    const ExportNbr::LinkTarget t = nbrExport().xlLinkTarget();
    txtHwrDesExc->setText(t.book.isEmpty() ? QStringLiteral("(no workbook open)") : t.book);
    txtHwrDesExcSheet->setText(t.sheet);
    txtHwrDesExcRow->setText(t.row > 0 ? QString::number(t.row) : QString());
    txtHwrDesExcCol->setText(t.row > 0 ? QStringLiteral("1") : QString());
    labHwrDesExcCell->setText(t.row > 0 ? QStringLiteral("Next cell: ") + xl::columnLetters(1) + QString::number(t.row)
                                        : QStringLiteral("Next cell: -"));
}

QString frmRemCtr::entDbgText(const QString &entry)
{
    return entry.mid(0, 1) + u':' + entry.mid(3, 1) + u'-' + entry.mid(6, 1);
}

void frmRemCtr::seeEntDbg(const QString &entry) { MsgBox(entDbgText(entry), vbOKOnly); }

} // namespace vt
