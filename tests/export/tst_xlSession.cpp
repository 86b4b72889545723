// The workbook shared with the user: view options read from the iSetup sheet,
// the double-click on "Capture", the close guard seen from the spreadsheet
// window, and saving and closing the program's workbook.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "chrono/modCroCox.h"
#include "export/modExpExc.h"
#include "export/modExpNbr.h"
#include "export/modExpRdr.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "sheet/spreadsheet_window.h"
#include "serial/modRxEngine.h"
#include "shell/frmMDI.h"
#include "shell/modShared.h"
#include "shell/modStartNbrs.h"
#include "common/filesizelimit.h"
#include "common/xlfixture.h"

#include <unistd.h>

using namespace vt;
using namespace vt::xl;
using namespace vttest;
using vt::test::FileSizeLimit;

namespace {

// Records the note numbers passed to each call and answers askMsgNote with reply. init assigns a
// fresh Notes, so each slot starts with empty lists and reply 6.
struct Notes : NotesNbr {
    QList<int> seen, asked;
    int16_t reply = 6;
    void seeMsgNote(int16_t number, int16_t) override { seen << number; }
    int16_t askMsgNote(int16_t number, int16_t) override
    {
        asked << number;
        return reply;
    }
};

// An edit counts as started when the grid's viewport holds a visible QLineEdit child.
bool editing(QTableView *v)
{
    const auto *ed = v->viewport()->findChild<QLineEdit *>();
    return ed && ed->isVisible();
}

SheetPtr setupSheet() { return xlApp->Workbooks(1)->Worksheets(QStringLiteral("iSetup")); }

// The four option sets as "UUU NNN FFF III" with 1 for true.
QString options()
{
    // QString::number turns each bool into 0 or 1, so {true, true, false} gives "110".
    const auto bits = [](const bool (&a)[3]) {
        return QString::number(a[0]) + QString::number(a[1]) + QString::number(a[2]);
    };
    return bits(XlSes.ExpExcUHed) + u' ' + bits(XlSes.ExpExcNHed) + u' ' + bits(XlSes.ExpExcFSts) + u' '
           + bits(XlSes.ExpExcIPos);
}

// Each array holds three bools, so a + 3 ends it, and all twelve options are set.
void setOptions(bool on)
{
    for (bool *a : {XlSes.ExpExcUHed, XlSes.ExpExcNHed, XlSes.ExpExcFSts, XlSes.ExpExcIPos})
        std::fill(a, a + 3, on);
}

// Counts the rows from 5 to 59 whose column L reads "Pause Notes:", which serves as the count of
// block beginnings on Capture.
int beginRows(const SheetPtr &ws)
{
    int n = 0;
    for (int r = 5; r < 60; ++r)
        if (ws->Cells(r, 12)->Value().toString() == QLatin1String("Pause Notes:"))
            ++n;
    return n;
}

// QVERIFY inside a void helper returns only from the helper, so the calling slot goes on after a
// failed write.
void shot(int n)
{
    CapExport.excLine = shotLines(1, n).trimmed();
    prsCapLine();
    QVERIFY(putCapLine(2, 5));
}

} // namespace

// The notes object is installed once and reassigned in init, never reinstalled, so the installed
// pointer stays the same for the whole run. work holds the files that the save slots write.
class TestXlSession : public QObject {
    Q_OBJECT
    Notes notes;
    QTemporaryDir work;

    // The window is refreshed before it is returned, so its grid shows the sheet that is active
    // now.
    SpreadsheetWindow *window()
    {
        xlApp->setVisible(true);
        auto *w = qobject_cast<SpreadsheetWindow *>(xlApp->window());
        w->refreshNow();
        return w;
    }
    // Double-clicks cell B7 of the named sheet in the spreadsheet window.
    QTableView *doubleClick(const QString &sheet)
    {
        xlApp->Workbooks(1)->Worksheets(sheet)->Activate();
        SpreadsheetWindow *w = window();
        QTableView *grid = w->grid();
        // Model index (6, 1) is zero-based, which is cell B7. Emitting the signal runs the
        // connected handlers without a mouse event.
        emit grid->doubleClicked(grid->model()->index(6, 1));
        return grid;
    }

private slots:
    void initTestCase()
    {
        // The main window is shown here because later slots check whether it is minimised.
        installNotes(&notes);
        installExportSubsystem();
        frmMDI::get()->show();
    }
    void cleanupTestCase()
    {
        resetExport();
        installNotes(nullptr);
    }
    void init()
    {
        // Each slot gets a fresh export state and a workbook from excOpen(0, 1). The main window
        // is set back to normal so the checks for minimising start clean.
        resetExport();
        seedTemplate();
        answers::reset();
        notes = Notes();
        frmMDI::get()->setWindowState(Qt::WindowNoState);
        QCOMPARE(int(excOpen(0, 1)), 0);
    }

    // The template's own table for CFile: units YES YES NO, names YES NO NO.
    void iSetupTemplateTable()
    {
        // All options start false, so "110 100 111 111" can only come from the template's CFile
        // table, which also turns statistics and positions all on.
        setOptions(false);
        int16_t t = 4;
        QVERIFY(syncISetup(t));
        QCOMPARE(options(), QStringLiteral("110 100 111 111"));
    }

    void iSetupCellValues_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        // Read from the rows: text is trimmed and compared without regard to case. yes sets the
        // option; no, none and YES/NO clear it; empty or numeric text leaves it unchanged.
        QTest::newRow("yes with blanks") << " yes " << false << true;
        QTest::newRow("no in lower case") << "no" << true << false;
        QTest::newRow("both words") << "YES/NO" << true << false;
        QTest::newRow("both words, was off") << "YES/NO" << false << false;
        QTest::newRow("none counts as no") << "none" << true << false;
        QTest::newRow("empty leaves it, on") << "" << true << true;
        QTest::newRow("empty leaves it, off") << "" << false << false;
        QTest::newRow("a number leaves it") << "17" << true << true;
    }
    void iSetupCellValues()
    {
        QFETCH(QString, cell);
        QFETCH(bool, before);
        QFETCH(bool, after);
        // Capture (type 5): rows 21 and 22, blocks at columns 3 and 7. The
        // lower row's third column of the second block is ExpExcIPos(2),
        // which no layout uses but the synchronisation sets all the same.
        SheetPtr ws = setupSheet();
        // The index row is type + 1, so R6 belongs to Capture and holds 21, its first option row.
        // Cell (22, 9) is the lower row, in the second block's third column: 7 + 2.
        QCOMPARE(ws->Cells(6, 18)->Value().toDouble(), 21.0);
        ws->Cells(22, 9)->setFormula(cell);
        // Every other option starts opposite to before, and IPos[2] starts at before, so a cell
        // that leaves the option unchanged can be told apart from one that sets it.
        setOptions(!before);
        XlSes.ExpExcIPos[2] = before;
        int16_t t = 5;
        QVERIFY(syncISetup(t));
        QCOMPARE(XlSes.ExpExcIPos[2], after);
        // The first fourteen characters cover every option except IPos[2]. They match the
        // template's table whatever their start values were.
        QCOMPARE(options().left(14), QStringLiteral("110 100 111 11"));
    }

    // The index table is read for every sheet type before any option.
    void iSetupFailingIndexTable_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("value");
        QTest::newRow("CFile's row number empty") << "R5" << "";
        QTest::newRow("CFile's column number zero") << "N5" << "0";
        QTest::newRow("another type's row is text") << "S3" << "row";
        QTest::newRow("unused column T is text") << "T2" << "x";
        QTest::newRow("row beyond the sheet") << "R5" << "2000000";
    }
    // One bad cell in the index table, for any type or in column T, makes syncISetup return false
    // before it changes any option, so all twelve stay at 0. R5 and N5 belong to CFile, and S3
    // belongs to Folder.
    void iSetupFailingIndexTable()
    {
        QFETCH(QString, cell);
        QFETCH(QString, value);
        setupSheet()->Range(cell)->setFormula(value);
        setOptions(false);
        int16_t t = 4;
        QVERIFY(!syncISetup(t));
        QCOMPARE(options(), QStringLiteral("000 000 000 000"));
    }

    void iSetupWithoutTheSheet()
    {
        setupSheet()->setName(QStringLiteral("Setup"));
        int16_t t = 1;
        // The setup sheet is found by its name, so after the rename syncISetup returns false.
        QVERIFY(!syncISetup(t));
    }

    // An export with the workbook's options takes them from the sheet.
    void exportReadsTheSheet()
    {
        // ExpExcXSet makes the export take the options from iSetup. The eDisk reader is replaced
        // so that it only records the sheet type it receives.
        XlSes.ExpExcXSet = true;
        setOptions(true);
        setupSheet()->Range(QStringLiteral("C13"))->setValue(QStringLiteral("no"));   // Folder: names on top
        int16_t got = -1;
        expParts.expEDisk = [&](int16_t &, int16_t &sheetType) {
            got = sheetType;
            return int16_t(0);
        };
        // A sink that drops the lines, so the export's log goes nowhere.
        setCFileLog({[] { return true; }, [](const QString &) {}});
        expExcel(3, 1, 2, 4);
        setCFileLog({});
        QCOMPARE(got, int16_t(2));
        // Folder's table is the template's one except for C13, which turns the first name option
        // off: 100 becomes 000.
        QCOMPARE(options(), QStringLiteral("110 000 111 111"));
    }

    void doubleClickOnCapture_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<int>("begins");
        QTest::newRow("Yes") << 6 << 2;
        QTest::newRow("No") << 7 << 1;
    }
    // Two shots make one block beginning. The double-click on Capture asks note 6, starts no edit
    // and minimises the main window. The row labels pair reply 6 with Yes, after which the third
    // shot opens a second block, and 7 with No, after which it does not.
    void doubleClickOnCapture()
    {
        QFETCH(int, reply);
        QFETCH(int, begins);
        SheetPtr cap = xlApp->Workbooks(1)->Worksheets(QStringLiteral("Capture"));
        cap->Activate();
        // The shot record is reset so that the shots written here start a new sequence.
        rstShotRec();
        shot(1);
        shot(2);
        QCOMPARE(beginRows(cap), 1);

        notes.reply = int16_t(reply);
        QTableView *grid = doubleClick(QStringLiteral("Capture"));
        QCOMPARE(notes.asked, QList<int>({6}));
        QVERIFY(!editing(grid));
        QVERIFY(frmMDI::get()->windowState().testFlag(Qt::WindowMinimized));

        cap->Activate();
        shot(3);
        QCOMPARE(beginRows(cap), begins);
    }

    void doubleClickElsewhereEdits()
    {
        QTableView *grid = doubleClick(QStringLiteral("String"));
        QVERIFY(notes.asked.isEmpty());
        QVERIFY(editing(grid));
        // A double-click on another sheet leaves no block pending.
        QVERIFY(!CapExport.capBlkPend);
        // The main window goes down for any sheet.
        QVERIFY(frmMDI::get()->windowState().testFlag(Qt::WindowMinimized));
    }

    // Closing from the spreadsheet window: the program's workbook stays,
    // another one closes.
    void closeFromTheSpreadsheetWindow()
    {
        // The added workbook is unsaved, so the keyed "save" answer No is used when it closes. It
        // closes without showing any note.
        BookPtr other = xlApp->Workbooks()->Add();
        other->Activate();
        answers::queueKeyed(QStringLiteral("save"), QStringLiteral("No"));
        SpreadsheetWindow *w = window();
        w->closeAction()->trigger();
        QVERIFY(other->isClosed());
        QVERIFY(notes.seen.isEmpty());

        // The main window is minimised first, so the last check shows that the refused close
        // restores it.
        frmMDI::get()->setWindowState(Qt::WindowMinimized);
        xlApp->Workbooks(1)->Activate();
        // The refresh makes the window act on the program's workbook, which was just activated.
        w->refreshNow();
        w->closeAction()->trigger();
        // Closing the program's workbook is refused: note 10 is shown, one workbook remains, and
        // xlBookOk stays true.
        QCOMPARE(notes.seen, QList<int>({10}));
        QCOMPARE(xlApp->Workbooks()->Count(), 1);
        QCOMPARE(frmMDI::get()->windowState(), Qt::WindowNoState);
        QVERIFY(xlBookOk);
    }

    void closeSavedWorkbook()
    {
        xlApp->Workbooks(1)->setSaved(true);
        clsXlBook();
        QVERIFY(answers::asked().isEmpty());
        QCOMPARE(xlApp->Workbooks()->Count(), 0);
        // A saved workbook closes without a question. xlBookOk drops, xlClosing is false again,
        // and the connection stays.
        QVERIFY(!xlBookOk && !xlClosing && xlConnected);
        QCOMPARE(frmMDI::get()->windowState(), Qt::WindowNoState);
        QVERIFY(notes.seen.isEmpty());
    }

    void closeAndSave()
    {
        const QString path = QDir(work.path()).filePath(QStringLiteral("shots.xls"));
        xlApp->Workbooks(1)->Worksheets(QStringLiteral("String"))->Range(QStringLiteral("E5"))->setValue(301.5);
        // The single queued answer is the file name for the "save" question.
        answers::queue(path);
        clsXlBook();
        QCOMPARE(answers::asked().size(), 1);
        QCOMPARE(answers::asked()[0].question.kind, QStringLiteral("save"));
        QCOMPARE(xlApp->Workbooks()->Count(), 0);
        QVERIFY(!xlBookOk);
        BookPtr back = xlApp->Workbooks()->Open(path);
        QCOMPARE(back->Worksheets(QStringLiteral("String"))->Range(QStringLiteral("E5"))->Value().toDouble(), 301.5);
        // The connection stays: a new workbook needs no new start.
        xlClosing = true;
        back->Close(false);
        xlClosing = false;
        QCOMPARE(int(excOpen(0, 1)), 0);
    }

    void cancelledSaveKeepsTheWorkbook()
    {
        xlApp->Workbooks(1)->setSaved(false);
        // Cancel at the save question keeps the workbook open, the guard armed and the application
        // visible.
        answers::queue("Cancel");
        clsXlBook();
        QCOMPARE(xlApp->Workbooks()->Count(), 1);
        QVERIFY(xlBookOk && !xlClosing);
        QVERIFY(xlApp->Visible());
        // Still guarded and still usable.
        QVERIFY(!xlApp->Workbooks(1)->Close(false));
        QCOMPARE(notes.seen, QList<int>({10}));
    }

    // A save that fails (a read-only folder for a user, a disk that takes
    // no more for root as well) leaves the workbook open and prepared.
    void failedSaveKeepsTheWorkbook_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder") << true;
        QTest::newRow("disk full") << false;
    }
    void failedSaveKeepsTheWorkbook()
    {
        QFETCH(bool, readOnlyFolder);
        // The read-only case is skipped when running as root.
        if (readOnlyFolder && geteuid() == 0)
            QSKIP("a read-only folder does not stop root");
        const QString folder = QDir(work.path()).filePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        xlApp->Workbooks(1)->setSaved(false);
        answers::queue(QDir(folder).filePath(QStringLiteral("shots.xls")));
        if (readOnlyFolder) {
            // Write permission is removed only for the close and restored right after, so the
            // temporary folder can still be removed.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            clsXlBook();
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        } else {
            // The limit lasts only for this scope, so the save runs into it and later code does
            // not.
            FileSizeLimit limit(1024);
            clsXlBook();
        }
        QCOMPARE(xlApp->Workbooks()->Count(), 1);
        QVERIFY(!xlApp->Workbooks(1)->isClosed());
        QVERIFY(xlBookOk && !xlClosing);
        QVERIFY(xlApp->Visible());
        // Two questions are asked: the file name and then the failure message. No file is left in
        // the folder.
        QCOMPARE(answers::asked().size(), 2);
        QVERIFY(answers::asked()[1].question.text.startsWith(QStringLiteral("Failed to save the workbook as\r\n")));
        QVERIFY(answers::asked()[1].question.text.endsWith(QStringLiteral("The workbook stays open.")));
        QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("shots.xls"))));
    }

    void programEndQuitsTheSpreadsheet()
    {
        AppPtr app = xlApp;
        // The spreadsheet program asks about its unsaved workbook itself.
        answers::queue(QStringLiteral("No"));
        // The spreadsheet program asks its own question about the unsaved workbook, and the queued
        // No answers it.
        extExcel();
        QCOMPARE(answers::asked().size(), 1);
        QCOMPARE(answers::asked()[0].answer, QStringLiteral("No"));
        QVERIFY(!xlConnected && xlClosing);
        QVERIFY(!xlApp);
        // The kept pointer raises error 462 once the program has quit. Err and xlClosing are reset
        // so that cleanup can run.
        QVERIFY(!trapErrors([&] { app->Workbooks()->Count(); }));
        QCOMPARE(Err.Number, 462);
        Err.Clear();
        xlClosing = false;
    }
};

QTEST_MAIN(TestXlSession)
#include "tst_xlSession.moc"
