// The workbook layout: which columns and rows the view options show on each
// sheet type, the width of column A, the source line and the import counter.
#include <QTest>

#include "chrono/modCroCox.h"
#include "export/modExpExc.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "serial/modRxEngine.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "common/xlfixture.h"

using namespace vt;
using namespace vt::xl;
using namespace vttest;

// Each slot drives the export functions through the global XlSes session and the workbook that
// initTestCase opens. init puts every view option back to true before each slot and each data row,
// so they all start from the same baseline.
class TestXlLayout : public QObject {
    Q_OBJECT

    static SheetPtr sheet(int16_t type) { return xlApp->Workbooks(1)->Worksheets(XlSes.xlSheetName[type - 1]); }
    // The type is 1-based and indexes xlSheetName. The sheet is made active before it is returned,
    // so the active sheet matches the type under test.
    static SheetPtr activate(int16_t type)
    {
        SheetPtr ws = sheet(type);
        ws->Activate();
        return ws;
    }
    // Collects the letters from B to U whose columns are hidden, in that order, so a whole layout
    // compares as one string. For example, hidden G and K give "GK". Column A and the columns past
    // U are not checked.
    static QString hiddenColumns(const SheetPtr &ws)
    {
        QString out;
        for (QChar c : QStringLiteral("BCDEFGHIJKLMNOPQRSTU"))
            if (ws->Columns(QString(c))->Hidden())
                out += c;
        return out;
    }

private slots:
    // Recorded answers are cleared before excOpen(0, 1). That call must return 0, because every
    // slot works on xlApp's first workbook.
    void initTestCase()
    {
        resetExport();
        seedTemplate();
        answers::reset();
        QCOMPARE(int(excOpen(0, 1)), 0);
    }
    void cleanupTestCase() { resetExport(); }
    // Only the options that the slots change are reset here. Answers and Err are cleared as well,
    // so a failed slot leaves no error behind for the next one.
    void init()
    {
        XlSes.ExpExcNHed[0] = XlSes.ExpExcNHed[1] = true;
        XlSes.ExpExcUHed[0] = XlSes.ExpExcUHed[1] = XlSes.ExpExcUHed[2] = true;
        for (int i = 0; i < 3; ++i)
            XlSes.ExpExcFSts[i] = XlSes.ExpExcIPos[i] = true;
        answers::reset();
        Err.Clear();
    }

    // init sets all options to true first, so the false entries in NHed[1] and UHed[2] show that
    // setExpDefs clears them, while FSts and IPos stay all on.
    void defaults()
    {
        setExpDefs();
        QCOMPARE(QList<bool>({XlSes.ExpExcNHed[0], XlSes.ExpExcNHed[1]}), QList<bool>({true, false}));
        QCOMPARE(QList<bool>({XlSes.ExpExcUHed[0], XlSes.ExpExcUHed[1], XlSes.ExpExcUHed[2]}),
                 QList<bool>({true, true, false}));
        for (int i = 0; i < 3; ++i)
            QVERIFY(XlSes.ExpExcFSts[i] && XlSes.ExpExcIPos[i]);
    }

    void tables()
    {
        // A new connection starts the tables and the readers afresh.
        XlSession keep = XlSes;
        // Stale values are seeded into the name table, a last-row slot and the readers' flags, so
        // the checks below show that iniExpExc overwrote them. The session is copied first and
        // restored afterwards, so later slots see it as excOpen left it.
        XlSes.xlLastRow[2] = 99;
        XlSes.xlSheetName[6].clear();
        EDiskPrs.prsError = true;
        EDiskPrs.prsFol = 4;
        CapExport.capBlkPend = true;
        iniExpExc();
        QCOMPARE(QStringList(std::begin(XlSes.xlSheetName), std::end(XlSes.xlSheetName)),
                 QStringList({"String", "Folder", "eDisk", "CFile", "Capture", "iSetup", "zOvu"}));
        // The seeded 99 in the eDisk slot, index 2, is replaced by 5.
        QCOMPARE(XlSes.xlLastRow[2], 5);
        QVERIFY(!EDiskPrs.prsError && EDiskPrs.prsFol == 0 && !CapExport.capBlkPend);
        XlSes = keep;

        // Indices 0 to 3 map to the four tags. Index 4 is one past them, and trapErrors returns
        // false with Err.Number set to 9. setXlCols(8) and setXlBlkHdrs(0) are also outside the
        // accepted types and raise the same number.
        QCOMPARE(QStringList({getSrcTag(0), getSrcTag(1), getSrcTag(2), getSrcTag(3)}),
                 QStringList({"LGR", "MMR", "CAP", "TXT"}));
        QVERIFY(!trapErrors([] { getSrcTag(4); }));
        QCOMPARE(Err.Number, 9);
        QVERIFY(!trapErrors([] { setXlCols(8); }));
        QCOMPARE(Err.Number, 9);
        QVERIFY(!trapErrors([] { setXlBlkHdrs(0); }));
        QCOMPARE(Err.Number, 9);
    }

    // The type follows the name table: 1 String, 2 Folder, 3 eDisk, 4 CFile, 5 Capture. The first
    // two rows differ only in hBefore, giving "GK" and "GHK", so with all options on, column H
    // keeps the state it had before.
    void columns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("unitCols"); // ExpExcUHed(2)
        QTest::addColumn<bool>("deviation"); // ExpExcFSts(0)
        QTest::addColumn<bool>("ballistics"); // ExpExcFSts(2)
        QTest::addColumn<bool>("folder");   // ExpExcIPos(0)
        QTest::addColumn<bool>("string");   // ExpExcIPos(1)
        QTest::addColumn<bool>("hBefore");  // H hidden before
        QTest::addColumn<QString>("hidden");
        QTest::newRow("String, all on, H was shown") << 1 << true << true << true << true << true << false << "GK";
        QTest::newRow("String, all on, H was hidden") << 1 << true << true << true << true << true << true << "GHK";
        QTest::newRow("Folder, no unit columns") << 2 << false << true << true << true << true << false << "FGHJK";
        QTest::newRow("eDisk, no statistics") << 3 << true << false << false << true << true << false << "GKPQRSTU";
        QTest::newRow("CFile, all on") << 4 << true << true << true << true << true << true << "";
        // With unit columns and folder both off, CFile hides B, F, H and J. With all options on,
        // it hides nothing.
        QTest::newRow("CFile, no folder") << 4 << false << true << true << false << true << false << "BFHJ";
        QTest::newRow("Capture, no string, no ballistics") << 5 << true << true << false << true << false << true << "CRSTU";
    }
    void columns()
    {
        QFETCH(int, type);
        QFETCH(bool, unitCols);
        QFETCH(bool, deviation);
        QFETCH(bool, ballistics);
        QFETCH(bool, folder);
        QFETCH(bool, string);
        QFETCH(bool, hBefore);
        QFETCH(QString, hidden);
        SheetPtr ws = activate(int16_t(type));
        // B:U is unhidden first and H is then set from hBefore, so only setXlCols and H's prior
        // state decide the result.
        ws->Range("B:U")->EntireColumn()->setHidden(false);
        ws->Range("H:H")->EntireColumn()->setHidden(hBefore);
        XlSes.ExpExcUHed[2] = unitCols;
        XlSes.ExpExcFSts[0] = deviation;
        XlSes.ExpExcFSts[2] = ballistics;
        XlSes.ExpExcIPos[0] = folder;
        XlSes.ExpExcIPos[1] = string;
        setXlCols(int16_t(type));
        QCOMPARE(hiddenColumns(ws), hidden);
    }

    void columnAWidth()
    {
        // The expected widths come from template sizes 4, 5 and 6 in xlTplSizes.
        SheetPtr ws = activate(1);
        const double a = XlSes.xlTplSizes[4], b = XlSes.xlTplSizes[5], c = XlSes.xlTplSizes[6];
        // With both position options off, column A takes the sum a + b + c, checked within 0.1.
        // The failure message prints the actual width.
        XlSes.ExpExcIPos[0] = XlSes.ExpExcIPos[1] = false;
        setXlCols(1);
        QVERIFY2(qAbs(ws->Columns(QStringLiteral("A"))->ColumnWidth() - (a + b + c)) < 0.1,
                 qPrintable(QString::number(ws->Columns(QStringLiteral("A"))->ColumnWidth())));
        // With both options on again, A shrinks back to size a alone, within 0.01.
        XlSes.ExpExcIPos[0] = XlSes.ExpExcIPos[1] = true;
        setXlCols(1);
        QVERIFY(qAbs(ws->Columns(QStringLiteral("A"))->ColumnWidth() - a) < 0.01);
    }

    void headerRows()
    {
        // On the Folder sheet, UHed[0] drives row 4 and NHed[0] drives row 3. Each option is set
        // opposite to the other twice, which shows each row follows its own option: false hides
        // the row and true shows it.
        SheetPtr ws = activate(2);
        XlSes.ExpExcUHed[0] = false;
        XlSes.ExpExcNHed[0] = true;
        setXlHdrs(2);
        QVERIFY(ws->Rows(4)->Hidden());
        QVERIFY(!ws->Rows(3)->Hidden());
        XlSes.ExpExcUHed[0] = true;
        XlSes.ExpExcNHed[0] = false;
        setXlHdrs(2);
        QVERIFY(!ws->Rows(4)->Hidden());
        QVERIFY(ws->Rows(3)->Hidden());
    }

    void blockHeaderRows()
    {
        // Seven texts go into A6:A12 of CFile, with blanks and case varied on "Sequence", and only
        // row 8 is hidden beforehand.
        SheetPtr ws = sheet(4);
        const QStringList a = {" Sequence ", "sequence", "(Shots)", "Total", "other", "(Shot #)", "Total"};
        for (int k = 0; k < a.size(); ++k) {
            ws->Cells(6 + k, 1)->setValue(a[k]);
            ws->Rows(6 + k)->setHidden(k == 2);
        }
        XlSes.xlLastRow[3] = 11; // row 12 lies beyond the next row
        XlSes.ExpExcNHed[1] = false;
        XlSes.ExpExcUHed[1] = true;
        XlSes.ExpExcNHed[0] = false;
        activate(1); // the refresh finds its sheet itself
        apyXlSetup(4);
        QCOMPARE(xlApp->ActiveSheet()->Name(), QStringLiteral("CFile"));
        QList<bool> got;
        for (int r = 6; r <= 12; ++r)
            got << ws->Rows(r)->Hidden();
        // Traced row by row. Row 6 " Sequence " is hidden because NHed[1] is false, while row 7
        // "sequence" stays shown, so the match trims blanks but tells case apart. Row 8 "(Shots)"
        // is shown again because UHed[1] is true. Row 9 "Total" is hidden. Row 12 "Total" stays
        // shown because it lies past last row 11.
        QCOMPARE(got, QList<bool>({true, false, false, true, false, false, false}));
        QVERIFY(ws->Rows(3)->Hidden()); // the header row follows its own option
        // A sheet whose next row is 5 or less is not touched.
        XlSes.xlLastRow[3] = 5;
        XlSes.ExpExcNHed[1] = true;
        apyXlSetup(4);
        // Row 6 keeps the hidden state from the first call even though NHed[1] is now true, and no
        // question is asked.
        QVERIFY(ws->Rows(6)->Hidden());
        QVERIFY(answers::asked().isEmpty());
    }

    void refreshWithoutWorkbookShowsTheError()
    {
        // xlApp is kept here and restored at the end, so later slots still have the connection.
        AppPtr app = xlApp;
        xlApp.reset();
        apyXlSetup(1);
        QCOMPARE(answers::asked().size(), 1);
        QCOMPARE(answers::last().question.kind, QStringLiteral("box"));
        // The refresh reports through exactly one "box" question and leaves Err at 0.
        QCOMPARE(Err.Number, 0);
        xlApp = app;
    }

    void sourceLineAndImportCounter()
    {
        SheetPtr ws = activate(3);
        // Device selects the device name in the E1 text and is set back to 0 at the end.
        Device = 0;
        putXlSource(1, 3);
        // On a fresh template, Q1 is empty, so this first import counts 1, and both xlImpCount and
        // Q1 hold it.
        QCOMPARE(ws->Range("E1")->Value().toString(), QStringLiteral("Source Of This Data: eDisk from KT4 Pulsidar"));
        QCOMPARE(XlSes.xlImpCount, 1);
        QCOMPARE(ws->Range("Q1")->Value(), Variant(1.0));
        putXlSource(1, 3);
        QCOMPARE(XlSes.xlImpCount, 2);
        // The E1 text names the sheet by its type, not by what is active.
        Device = 1;
        putXlSource(1, 1);
        QCOMPARE(ws->Range("E1")->Value().toString(), QStringLiteral("Source Of This Data: String from Shooting Tarvek"));
        QCOMPARE(XlSes.xlImpCount, 3);
        // A Q1 without a number leaves the counter as it was, then counts on.
        ws->Range("Q1")->setValue(QStringLiteral("many"));
        putXlSource(1, 3);
        QCOMPARE(XlSes.xlImpCount, 4);
        // The text in Q1 is overwritten by the new count.
        QCOMPARE(ws->Range("Q1")->Value(), Variant(4.0));
        Device = 0;
    }

    void rowTheSheetRefusesIsReportedAndTheRestWritten()
    {
        // A unit text that the sheet takes for a formula and cannot parse:
        // the sheet refuses the row at that cell.
        QStringList log;
        // The log hook is a pair: a check that returns true, and a sink that collects each line
        // into the local list. It is cleared with {} after the write so that nothing keeps the
        // reference to the local list once the slot ends.
        setCFileLog({[] { return true; }, [&log](const QString &t) { log << t; }});
        SheetPtr ws = sheet(1);
        // With xlLastRow[0] and xlBlkFirst both at 40, the shot goes to row 40 of String, and the
        // last row moves on to 41 afterwards.
        XlSes.xlLastRow[0] = 40;
        XlSes.xlBlkFirst = 40;
        XlShot shot;
        shot.str = 2;
        shot.shot = 3;
        shot.vel = 295.5f;
        shot.tmp = 70;
        shot.number = 3;
        // The sheet takes this unit text for a formula and cannot parse it.
        shot.velUnit = QStringLiteral("=(");
        shot.timUnit = QStringLiteral("sec");
        shot.tmpUnit = QStringLiteral("fah");
        XlTarget to = xlTarget(ws);
        putXlShot(to, 1, shot);
        setCFileLog({});

        QCOMPARE(Err.Number, 1004);
        QCOMPARE(log.size(), 1);
        QVERIFY2(log[0].startsWith(QStringLiteral("REM: Err(1004)->Row 40 not written whole: ")), qPrintable(log[0]));
        QCOMPARE(ws->Cells(40, 5)->Value(), Variant(295.5));        // before the refused cell
        QVERIFY(ws->Cells(40, 6)->Value().isEmpty());                // the refused cell
        QCOMPARE(ws->Cells(40, 8)->Value(), Variant("sec"));         // after it
        QCOMPARE(ws->Cells(40, 10)->Value(), Variant("fah"));
        QCOMPARE(ws->Cells(40, 12)->Formula(), QStringLiteral("=MIN(E40:E40)"));
        QCOMPARE(ws->Cells(40, 9)->Value(), Variant(70.0));
        QVERIFY(ws->Cells(40, 9)->Font()->Bold());
        QCOMPARE(XlSes.xlLastRow[0], 41);
    }
};

QTEST_MAIN(TestXlLayout)
#include "tst_xlLayout.moc"
