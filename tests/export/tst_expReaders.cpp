// The export's readers: a capture line parsed field by field, a CFile's
// tagged lines turned into blocks of rows, and download dumps read into the
// download sheets with each of their result codes.
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "chrono/modCroDnl.h"
#include "common/cfilefixture.h"
#include "common/xlfixture.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "export/modExpExc.h"
#include "export/modExpRdr.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/richtext.h"
#include "platform/timers.h"
#include "serial/modRxEngine.h"
#include "shell/frmFPrgrs.h"
#include "shell/frmMDI.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"

using namespace vt;
using namespace vt::xl;
using namespace vttest;

namespace {

// One row of a sheet as the test sees it.
struct Row {
    // Chosen by blockRows from the cells: "End" when column 1 starts with "End ", "Begin" when
    // column 4 starts with "Pause(" or "Shots=", "Shot" when columns 1 and 11 both hold numbers. A
    // row matching none of these is left out of the list.
    QString kind; // "Begin", "Shot", "End"
    // The sheet row the cells came from, so sheetFull can check that the End row landed in row
    // MaxRows.
    int32_t row = 0;
    // Read from columns 1 to 5, 7 and 9 through num, so any cell that is not a number reads as -1.
    // The dump tests rely on that -1 for stars and for the time a dump lacks.
    double count = 0, fol = 0, str = 0, shot = 0, vel = 0, tim = 0, tmp = 0;
    // Unit texts from columns 6, 8 and 10, kept as the strings the reader wrote.
    QString velUnit, timUnit, tmpUnit;
};

// A blank or text cell gives -1 rather than 0, so a missing reading is never mistaken for a real
// zero.
double num(const Variant &v) { return v.isNumber() ? v.number() : -1; }

// The Begin, shot and End rows of a sheet, top to bottom.
QList<Row> blockRows(const SheetPtr &ws, int32_t last)
{
    // Scanning starts at row 5, so rows above it are never classified. Rows 5 through last
    // inclusive are read, and a last below 5 gives an empty list.
    QList<Row> out;
    for (int32_t r = 5; r <= last; ++r) {
        // Reads cell (r, c) afresh on each call. c is the 1-based column, as in the sheet.
        const auto cell = [&](int c) { return ws->Cells(int(r), c)->Value(); };
        const QString a = cell(1).toString(), d = cell(4).toString();
        Row row;
        row.row = r;
        // The End test runs first, so a row whose column 1 starts with "End " is never counted as
        // a Begin or a Shot, whatever its other cells hold.
        if (a.startsWith(QLatin1String("End ")))
            row.kind = QStringLiteral("End");
        else if (d.startsWith(QLatin1String("Pause(")) || d.startsWith(QLatin1String("Shots=")))
            row.kind = QStringLiteral("Begin");
        else if (cell(1).isNumber() && cell(11).isNumber())
            row.kind = QStringLiteral("Shot");
        else
            continue;
        // Every column is read for every kind, so Begin and End rows carry whatever their cells
        // give (often -1). The tests compare fields only on rows they pick out.
        row.count = num(cell(1));
        row.fol = num(cell(2));
        row.str = num(cell(3));
        row.shot = num(cell(4));
        row.vel = num(cell(5));
        row.velUnit = cell(6).toString();
        row.tim = num(cell(7));
        row.timUnit = cell(8).toString();
        row.tmp = num(cell(9));
        row.tmpUnit = cell(10).toString();
        out << row;
    }
    return out;
}

// Joins the kinds with single blanks: Begin, Shot, End gives "Begin Shot End", and an empty list
// gives an empty string, which dump_data expects when a result writes no rows.
QString kinds(const QList<Row> &rows)
{
    QStringList k;
    for (const Row &r : rows)
        k << r.kind;
    return k.join(u' ');
}

// A string of shots as the unit dumps it ("MMR:" lines, CR LF line ends).
QString dumpString(int fol, int str, const QStringList &shots, const QString &siz = {})
{
    // Pads to at least two digits: 3 gives "03" and 12 stays "12". rightJustified does not
    // truncate by default, so 101 stays "101".
    const auto two = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    // Siz is normally the shot count in two digits. Passing siz overrides it, so a test can send a
    // size that disagrees with the shot lines, such as "00" or "41".
    QString t = QStringLiteral("MMR:<Begin> Fol=") + two(fol) + QStringLiteral(" Str=") + two(str) + QStringLiteral(" Siz=")
                + (siz.isEmpty() ? two(int(shots.size())) : siz) + QStringLiteral("\r\n");
    int n = 0;
    for (const QString &s : shots)
        t += QStringLiteral("MMR:") + two(fol) + u':' + two(str) + u':' + QString::number(++n).rightJustified(3, u'0') + u' '
             + s + QStringLiteral("\r\n");
    // Closes the string with an End tag naming the same folder and string. dumpEnd is appended
    // separately once, after the last string.
    return t + QStringLiteral("MMR:<End> Fol=") + two(fol) + QStringLiteral(" Str=") + two(str) + QStringLiteral("\r\n");
}

// Ends every well-formed dump here. endLines shows this capture-off form being accepted with
// prsState 2.
const QString dumpEnd = QStringLiteral("MMR:<End> CAP=OFF\r\nDAT>");

// Counts the paint events a widget receives while `counting` is set.
class PaintCounter : public QObject {
public:
    // Set only around the reader call in longExport, so paints from setup and teardown are not
    // counted.
    bool counting = false;
    int paints = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (counting && e->type() == QEvent::Paint)
            ++paints;
        // Always passes the event on: the filter only counts paints and never swallows one.
        return QObject::eventFilter(o, e);
    }
};

} // namespace

// Each slot seeds the shared export globals it relies on (CapExport, EDiskPrs, CroSta, XlSes,
// croDump) before calling a reader, because the readers take their input from that shared state.
// openBook gives the dump tests a fresh book each time.
class TestExpReaders : public QObject {
    Q_OBJECT

    void openBook()
    {
        // Resets the export state and seeds the template before excOpen opens the book, then
        // installs the readers. If excOpen does not return 0, the QCOMPARE ends the calling test,
        // so nothing runs against a missing book.
        resetExport();
        seedTemplate();
        QCOMPARE(int(excOpen(0, 1)), 0);
        installExpReaders();
    }
    SheetPtr activate(int16_t type)
    {
        // type is 1-based while xlSheetName is indexed from 0. Type 4 therefore takes the fourth
        // name, which longExport opens directly as "CFile".
        SheetPtr ws = xlApp->Workbooks(1)->Worksheets(XlSes.xlSheetName[type - 1]);
        ws->Activate();
        return ws;
    }

private slots:
    void initTestCase() { answers::reset(); }
    void cleanupTestCase() { resetExport(); }

    // --- one capture line ---------------------------------------------------------

    void captureLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("outcome"); // shot, end or ignored
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("vel");
        QTest::addColumn<double>("tim");
        QTest::addColumn<double>("tmp");
        QTest::addColumn<int>("str");
        QTest::addColumn<int>("shot");
        QTest::addColumn<QString>("units"); // velocity, time, temperature after the line

        const QString earlier = QStringLiteral("m/s,sec,fah"); // the units an earlier line left
        // The full form: count 12, velocity, time, temperature, and the pair 01:05 read as string
        // 1, shot 5. The f/s on the line replaces the earlier m/s, while sec and fah stay.
        QTest::newRow("full shot") << "CAP:00012 295.5 f/s 1.234 sec 72 fah 01:05_Av 295.5" << "shot" << 12 << 295.5
                                   << 1.234 << 72.0 << 1 << 5 << "f/s,sec,fah";
        // Only a velocity and a trailing 0: time is 0, temperature reads 999, and string and shot
        // stay 0. The velocity unit is still taken from the line.
        QTest::newRow("velocity only") << "CAP:00012 295.5 m/s 0" << "shot" << 12 << 295.5 << 0.0 << 999.0 << 0 << 0
                                       << "m/s,sec,fah";
        // With no blank after the unit the line is ignored, yet the count 12 is kept. The count is
        // read before the line fails, and the units stay as before.
        QTest::newRow("no blank after the unit") << "CAP:00012 295.5 m/s" << "ignored" << 12 << 0.0 << 0.0 << 999.0 << 0
                                                 << 0 << earlier;
        // Four digits after the tag, or a blank before them, make the whole line ignored with
        // count 0.
        QTest::newRow("four-character count") << "CAP:0012 295.5 f/s 0" << "ignored" << 0 << 0.0 << 0.0 << 999.0 << 0
                                              << 0 << earlier;
        QTest::newRow("blank after the tag") << "CAP: 00012 295.5 f/s 0" << "ignored" << 0 << 0.0 << 0.0 << 999.0 << 0
                                             << 0 << earlier;
        // A block end is not a shot but sets capNewBlk. Its count is kept and the units are left
        // alone.
        QTest::newRow("block end") << "CAP:00012 <End>" << "end" << 12 << 0.0 << 0.0 << 999.0 << 0 << 0 << earlier;
        // A "#" line is read like a CAP: line without the tag, and it does change the velocity
        // unit.
        QTest::newRow("hash line") << "#00007 295.5 f/s 0" << "shot" << 7 << 295.5 << 0.0 << 999.0 << 0 << 0
                                   << "f/s,sec,fah";
        QTest::newRow("hash alone") << "#00007" << "ignored" << 0 << 0.0 << 0.0 << 999.0 << 0 << 0 << earlier;
        // A CAP: line that also holds a "#" is ignored entirely, even though it starts like a
        // valid shot.
        QTest::newRow("hash wins over CAP:") << "CAP:00012 295.5 f/s #1" << "ignored" << 0 << 0.0 << 0.0 << 999.0 << 0
                                             << 0 << earlier;
        // "*s*" is accepted as the time, with the time unit left at sec, and "cel" switches the
        // temperature unit. String 12 is kept but its shot number comes out 0, whereas string 10
        // below keeps shot 5.
        QTest::newRow("star time, Celsius, string 12")
            << "CAP:00012 295.5 f/s 1.234 *s* 72 cel 12:05_" << "shot" << 12 << 295.5 << 1.234 << 72.0 << 12 << 0
            << "f/s,sec,cel";
        QTest::newRow("string 10, the last there is")
            << "CAP:00012 295.5 f/s 1.234 sec 72 fah 10:05_" << "shot" << 12 << 295.5 << 1.234 << 72.0 << 10 << 5
            << "f/s,sec,fah";
        // A one-digit string "1:" fails the pair: the line still counts as a shot, with string and
        // shot 0.
        QTest::newRow("pair too short") << "CAP:00012 295.5 f/s 1.234 sec 72 fah 1:05_" << "shot" << 12 << 295.5
                                        << 1.234 << 72.0 << 0 << 0 << "f/s,sec,fah";
        // The five-digit count runs past 32767 in a long session.
        QTest::newRow("count past 16 bits") << "CAP:99999 295.5 f/s 0" << "shot" << 99999 << 295.5 << 0.0 << 999.0 << 0
                                            << 0 << "f/s,sec,fah";
        // Eleven digits do not fit the count, so the line is ignored with count 0 rather than
        // wrapping.
        QTest::newRow("count past 32 bits") << "CAP:99999999999 295.5 f/s 0" << "ignored" << 0 << 0.0 << 0.0 << 999.0
                                            << 0 << 0 << earlier;
        // No temperature before the pair: tmp reads 999 and the fah unit from before stays.
        QTest::newRow("pair without temperature") << "CAP:00031 1002.7 f/s 0.512 sec 03:09_Av 998.1" << "shot" << 31
                                                  << 1002.7 << 0.512 << 999.0 << 3 << 9 << "f/s,sec,fah";
        QTest::newRow("one-digit temperature") << "CAP:00013 301.0 m/s 0.250 sec 5 cel 02:01_Av 301.0" << "shot" << 13
                                               << 301.0 << 0.25 << 5.0 << 2 << 1 << "m/s,sec,cel";
    }
    void captureLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, outcome);
        QFETCH(int, count);
        QFETCH(double, vel);
        QFETCH(double, tim);
        QFETCH(double, tmp);
        QFETCH(int, str);
        QFETCH(int, shot);
        QFETCH(QString, units);

        // Clears the record, then seeds the three units so that ignored rows can show them
        // unchanged as "m/s,sec,fah".
        CapExport = CapExportRec();
        CapExport.capVelUnit = QStringLiteral("m/s");
        CapExport.capTimUnit = QStringLiteral("sec");
        CapExport.capTmpUnit = QStringLiteral("fah");
        CapExport.excLine = line;
        prsCapLine();
        const CapExportRec &c = CapExport;
        QCOMPARE(c.capShotOk, outcome == QLatin1String("shot"));
        QCOMPARE(c.capNewBlk, outcome == QLatin1String("end"));
        QCOMPARE(int(c.capShotCnt), count);
        // The record's numbers are compared after widening, so the expected doubles are first
        // narrowed to float. 1.234 as a double is not equal to 1.234f widened.
        QCOMPARE(double(c.capVel), double(float(vel)));
        QCOMPARE(double(c.capTim), double(float(tim)));
        QCOMPARE(double(c.capTmp), double(float(tmp)));
        QCOMPARE(int(c.capStrNum), str);
        QCOMPARE(int(c.capShotNum), shot);
        QCOMPARE(QStringList({c.capVelUnit, c.capTimUnit, c.capTmpUnit}).join(u','), units);

        if (outcome == QLatin1String("shot")) {
            // Folder 4 is planted first to show that cpyShotRec writes folder 0 rather than
            // leaving the old value.
            EDiskPrs.prsFol = 4;
            cpyShotRec();
            QCOMPARE(int(EDiskPrs.prsFol), 0);
            QCOMPARE(int(EDiskPrs.prsStr), str);
            QCOMPARE(int(EDiskPrs.prsShot), shot);
            // The shot count goes into the session record, and the temperature unit into CroSta,
            // not only into EDiskPrs.
            QCOMPARE(int(XlSes.xlShotCnt), count);
            QCOMPARE(EDiskPrs.prsVel, c.capVel);
            QCOMPARE(CroSta.croTmpUnits, c.capTmpUnit);
        }
    }

    // --- a CFile's tagged lines ---------------------------------------------------------

    void cfileBlocks()
    {
        startEditor();
        openBook();
        CreateNewCFile();
        // The form just created by CreateNewCFile; the test stops if there is none.
        frmDocument *doc = ActiveForm();
        QVERIFY(doc);
        // Two blocks: the unit's block end arms a second Begin row; a "#"
        // statistics line and a plain line give nothing; the last tagged line
        // has no line end and is not read.
        doc->rtfText->SetText(QStringLiteral("Range notes\r\n"
                                             "CAP:00101 295.5 f/s 0.100 sec 72 fah 01:01_Av 295.5\r\n"
                                             "  CAP:00102 297.5 f/s 0.900 sec 73 fah 01:02_Av 296.5\r\n"
                                             "# Str=01 N=02 Av=296.5 Hi=297.5 Lo=295.5 f/s\r\n"
                                             "CAP:00102 <End>\r\n"
                                             "wind picked up\r\n"
                                             "#00103 301.0 m/s 0\r\n"
                                             "CAP:00104 305.0 f/s 0.500 sec 70 fah 02:02_Av 303.0"));
        // Type 4 is the CFile sheet. Source 2 is the value passed with expCFile in every test
        // here, while downloads pass 1.
        SheetPtr ws = activate(4);
        int16_t source = 2, type = 4;
        QCOMPARE(int(expCFile(source, type)), 0);

        const QList<Row> rows = blockRows(ws, XlSes.xlLastRow[3]);
        // Traced: 101 and the indented 102 give the first Begin and two shots; "CAP:00102 <End>"
        // arms a block, so the "#00103" line opens the second Begin. The 104 line has no line end,
        // so only End follows.
        QCOMPARE(kinds(rows), QStringLiteral("Begin Shot Shot Begin Shot End"));
        QCOMPARE(rows[1].count, 101.0);
        QCOMPARE(rows[1].vel, 295.5);
        QCOMPARE(rows[1].velUnit, QStringLiteral("f/s"));
        QCOMPARE(rows[1].tim, 0.1);
        QCOMPARE(rows[1].tmp, 72.0);
        QCOMPARE(rows[1].str, 1.0);
        QCOMPARE(rows[1].shot, 1.0);
        QCOMPARE(rows[2].count, 102.0);
        QCOMPARE(rows[2].shot, 2.0);
        // rows[4] is the "#" line's shot. Its m/s comes from that line itself, not from the f/s of
        // the lines before.
        QCOMPARE(rows[4].count, 103.0);
        QCOMPARE(rows[4].vel, 301.0);
        QCOMPARE(rows[4].velUnit, QStringLiteral("m/s"));
        // The line read last stays selected.
        QCOMPARE(doc->rtfText->SelText(), QStringLiteral("#00103 301.0 m/s 0"));
        stopEditor();
    }

    // A sheet that runs out of rows: the shots that fit, an End row in the
    // sheet's last row, and a message with both counts.
    void sheetFull_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("exported");
        QTest::addColumn<int>("notExported");
        // Eight rows spare: the Begin row with its header copies, then shots
        // while one row stays for the End row (a download also keeps the
        // empty row that closes its string).
        QTest::newRow("CFile, a block end among the lines") << 4 << 4 << 6;
        QTest::newRow("download of three strings") << 2 << 4 << 14;
    }
    void sheetFull()
    {
        QFETCH(int, type);
        QFETCH(int, exported);
        QFETCH(int, notExported);
        startEditor();
        openBook();
        if (type == 4) {
            CreateNewCFile();
            ActiveForm()->rtfText->SetText(shotLines(5) + QStringLiteral("CAP:00005 <End>\r\n") + shotLines(5, 6));
        } else {
            CroSta.croVelUnits = QStringLiteral("f/s");
            CroSta.croTmpUnits = QStringLiteral("fah");
            const QStringList six(6, QStringLiteral("295.5 f/s 72 fah"));
            croDump = dumpString(1, 1, six) + dumpString(1, 2, six) + dumpString(1, 3, six) + dumpEnd;
        }
        SheetPtr ws = activate(int16_t(type));
        // Marks the sheet as filled up to MaxRows - 8, leaving eight free rows, so the test
        // reaches a full sheet without writing about a million rows.
        XlSes.xlLastRow[type - 1] = MaxRows - 8;
        int16_t source = type == 4 ? 2 : 1, sheetType = int16_t(type);
        const int16_t result = type == 4 ? expCFile(source, sheetType) : expEDisk(source, sheetType);
        // The reader reports expSheetFull rather than 0 even though some shots were written.
        QCOMPARE(int(result), int(expSheetFull));

        // Scans to the sheet's very end, since the End row is expected in row MaxRows itself.
        const QList<Row> rows = blockRows(ws, MaxRows);
        QCOMPARE(kinds(rows), QStringLiteral("Begin") + QStringLiteral(" Shot").repeated(exported) + QStringLiteral(" End"));
        QCOMPARE(rows.last().row, MaxRows);
        // Exactly one message box is expected, naming the sheet and both counts.
        QCOMPARE(boxTexts(), QStringList({QStringLiteral("The ") + XlSes.xlSheetName[type - 1]
                                          + QStringLiteral(" sheet is full: a sheet holds 1,048,576 rows.\r\n")
                                          + QString::number(exported) + QStringLiteral(" shots were exported, ")
                                          + QString::number(notExported) + QStringLiteral(" shots were not exported.")}));
        stopEditor();
    }

    // A long export through the driver: the progress window shows the share
    // read, the main window is painted meanwhile, and Abort stops it.
    void longExport_data()
    {
        QTest::addColumn<int>("abortAt"); // percent at which Abort is pressed; -1 never
        QTest::newRow("to the end") << -1;
        QTest::newRow("aborted") << 30;
    }
    void longExport()
    {
        QFETCH(int, abortAt);
        startEditor();
        resetExport();
        seedTemplate();
        installExpReaders();
        CreateNewCFile();
        frmDocument *doc = ActiveForm();
        QVERIFY(doc);
        // 400 shot lines give enough progress steps to reach 10 percent and the abort point with
        // room to spare.
        const int n = 400;
        doc->rtfText->SetText(shotLines(n));
        // A turn after every row, however fast the machine is.
        setPaintGapMs(0);
        // The filter on the main window counts its paint events only while the reader runs.
        frmMDI *mdi = frmMDI::get();
        PaintCounter painted;
        mdi->installEventFilter(&painted);
        QList<int> values;
        // The installed reader is kept to call it from the wrapper below and to put it back once
        // the export ends.
        const auto reader = expParts.expCFile;
        int16_t result = -1;
        // A button of another window that the user clicks during the export:
        // its handler must not run in the middle of the export.
        QPushButton other(QStringLiteral("Other"));
        other.resize(80, 30);
        other.show();
        int otherClicks = 0;
        // Any click that reaches the handler shows here. The test expects 0.
        connect(&other, &QPushButton::clicked, this, [&] { ++otherClicks; });
        // A click as the window system brings it: to the window, which hands
        // it to the widget under the pointer; it waits for the next turn.
        const auto userClick = [](QWidget *w) {
            QWindow *win = w->window()->windowHandle();
            QVERIFY(win);
            // The centre of the widget, in the coordinates of its top-level window, which receives
            // the posted events.
            const QPointF at = QPointF(w->mapTo(w->window(), QPoint(w->width() / 2, w->height() / 2)));
            // Press then release are posted, not sent, so they wait in the queue until the event
            // loop next runs.
            for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
                QCoreApplication::postEvent(win, new QMouseEvent(t, at, win->mapToGlobal(at), Qt::LeftButton,
                                                                 t == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                               : Qt::NoButton,
                                                                 Qt::NoModifier));
        };
        // Makes sure Abort is clicked once, even though later progress values also reach abortAt.
        bool abortClicked = false;
        // Wraps the reader so the progress window, which exists by the time the reader is called,
        // can be watched for the whole export.
        expParts.expCFile = [&](int16_t &source, int16_t &sheetType) {
            frmFPrgrs *prg = frmFPrgrs::instance();
            // Records each progress value and drives the simulated user from inside the export's
            // own steps.
            connect(prg->prgRemCtr, &QProgressBar::valueChanged, prg, [&, prg](int v) {
                values << v;
                mdi->update(); // the main window has something to repaint at every step
                // The "Other" button is clicked at 10 percent, in the middle of the export.
                if (v == 10)
                    userClick(&other);
                if (abortAt >= 0 && v >= abortAt && !abortClicked) {
                    // The user's own click, taken by the progress window in the next turn.
                    abortClicked = true;
                    userClick(prg->cmdSetPrgTab);
                }
            });
            // Counting is limited to the reader call itself, so paints shown during the export
            // prove the window was repainted while rows were being written.
            painted.counting = true;
            result = reader(source, sheetType);
            painted.counting = false;
            return result;
        };
        // Runs the export through the driver, which calls the wrapped reader in place of the
        // installed one.
        expExcel(3, 2, 4, 5);
        // Restores the reader and the paint gap so later tests see the normal setup.
        expParts.expCFile = reader;
        setPaintGapMs(-1);
        mdi->removeEventFilter(&painted);

        QVERIFY(painted.paints > 0);
        QCOMPARE(otherClicks, 0);
        QVERIFY(values.size() > 2);
        // Progress values must never fall back. With the earlier size check, the bar also moved
        // more than twice.
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        const QList<Row> rows = blockRows(xlApp->Workbooks(1)->Worksheets(QStringLiteral("CFile")), XlSes.xlLastRow[3]);
        // Subtracts the one Begin and one End row; 400 lines give one block, so every other row is
        // a shot.
        const qsizetype shots = rows.count() - 2;
        QCOMPARE(rows.last().kind, QStringLiteral("End"));
        if (abortAt < 0) {
            QCOMPARE(int(result), 0);
            QCOMPARE(values.last(), 100);
            QCOMPARE(shots, qsizetype(n));
        } else {
            QCOMPARE(int(result), int(expAborted));
            // The last value is exactly abortAt, so the Abort click is taken before the bar moves
            // again.
            QCOMPARE(values.last(), abortAt);
            QVERIFY(shots > 0 && shots < n);
            // An aborted export leaves this REM line in the document text.
            QVERIFY(doc->rtfText->Text().contains(QStringLiteral("REM: Err(107)->Failed to complete data export...!")));
        }
        // The progress window is unloaded whether the export finished or was aborted.
        QVERIFY(!frmFPrgrs::isLoaded());
        stopEditor();
    }

    // --- download dumps ------------------------------------------------------------------

    void dump_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QList<double>>("vel");
        QTest::addColumn<QList<double>>("tmp");

        const QStringList three = {"295.5 f/s 72 fah", "297.0 f/s 71 fah", "296.1 f/s 71 fah"};
        // Two strings give two Begin rows and a single End at the close.
        QTest::newRow("two strings") << QString(dumpString(1, 2, three) + dumpString(1, 3, {"300.0 f/s 70 fah"}) + dumpEnd)
                                     << 0 << "Begin Shot Shot Shot Begin Shot End" << QList<double>{295.5, 297.0, 296.1, 300.0}
                                     << QList<double>{72, 71, 71, 70};
        QString twoDigits = dumpString(1, 2, three);
        // Only shots 1 and 2 get two-digit numbers, and shot 3 keeps three digits. All three are
        // still accepted.
        twoDigits.replace(QStringLiteral(":001 "), QStringLiteral(":01 ")).replace(QStringLiteral(":002 "), QStringLiteral(":02 "));
        QTest::newRow("two-digit shot numbers") << QString(twoDigits + dumpEnd) << 0 << "Begin Shot Shot Shot End"
                                                << QList<double>{295.5, 297.0, 296.1} << QList<double>{72, 71, 71};
        // Siz=00 does not stop the string's one shot line from being read.
        QTest::newRow("Siz=00 with one shot line")
            << QString(dumpString(1, 2, {"310.2 f/s 65 fah"}, QStringLiteral("00")) + dumpEnd) << 0 << "Begin Shot End"
            << QList<double>{310.2} << QList<double>{65};
        // Stars give a cell that is not a number, which num reads as -1: first the velocity, then
        // the temperature.
        QTest::newRow("stars") << QString(dumpString(1, 2, {"******** f/s 70 fah", "301.0 f/s ******** fah"}) + dumpEnd) << 0
                               << "Begin Shot Shot End" << QList<double>{-1, 301.0} << QList<double>{70, -1};
        // A bare End tag followed by the prompt also closes the dump cleanly.
        QTest::newRow("armed end") << QString(dumpString(1, 2, {"301.0 f/s 70 fah"}) + "MMR:<End>\r\nDAT>") << 0
                                   << "Begin Shot End" << QList<double>{301.0} << QList<double>{70};
        // With no Begin tag the reader returns 101 and writes no rows.
        QTest::newRow("no Begin") << QStringLiteral("\r\nDAT>") << 101 << "" << QList<double>{} << QList<double>{};
        // Size 41 gives 102 before any row is written, not even a Begin.
        QTest::newRow("size 41") << QString(dumpString(1, 2, {"301.0 f/s 70 fah"}, QStringLiteral("41")) + dumpEnd) << 102
                                 << "" << QList<double>{} << QList<double>{};
        // An 11-character velocity stops the reader with 103 after the Begin row, while 10
        // characters still read as 301.
        QTest::newRow("velocity of 11 characters") << QString(dumpString(1, 2, {"0000000301. f/s 70 fah"}) + dumpEnd) << 103
                                                   << "Begin" << QList<double>{} << QList<double>{};
        QTest::newRow("velocity of 10 characters") << QString(dumpString(1, 2, {"000000301. f/s 70 fah"}) + dumpEnd) << 0
                                                   << "Begin Shot End" << QList<double>{301} << QList<double>{70};
        // The m/s on the shot line differs from CroSta's f/s, so the shot is refused with 103.
        QTest::newRow("unit differs from the status") << QString(dumpString(1, 2, {"91.4 m/s 70 fah"}) + dumpEnd) << 103
                                                      << "Begin" << QList<double>{} << QList<double>{};
        QString otherString = dumpString(1, 2, three);
        // The second shot line names string 3 inside string 2, so the reader stops with 103 after
        // the first shot.
        otherString.replace(QStringLiteral("MMR:01:02:002"), QStringLiteral("MMR:01:03:002"));
        QTest::newRow("shot line of another string") << QString(otherString + dumpEnd) << 103 << "Begin Shot"
                                                     << QList<double>{295.5} << QList<double>{72};
        QString otherFolder = dumpString(1, 2, three);
        otherFolder.replace(QStringLiteral("MMR:01:02:002"), QStringLiteral("MMR:05:02:002"));
        QTest::newRow("shot line of another folder") << QString(otherFolder + dumpEnd) << 103 << "Begin Shot"
                                                     << QList<double>{295.5} << QList<double>{72};
        // A one-digit shot number is refused with 103 before any shot row is written.
        QTest::newRow("one digit shot number") << QString(QString(dumpString(1, 2, {"301.0 f/s 70 fah"})).replace(":001 ", ":1 ") + dumpEnd)
                                               << 103 << "Begin" << QList<double>{} << QList<double>{};
        // The string's End is present, but "MMR:<Sth>" after it is no accepted continuation: 104,
        // with the shot kept and no End row.
        QTest::newRow("End without continuation") << QString(dumpString(1, 2, {"301.0 f/s 70 fah"}) + "MMR:<Sth>\r\n") << 104
                                                  << "Begin Shot" << QList<double>{301} << QList<double>{70};
        // chopped(2) drops the final CR LF of the End line, which also ends the dump with 104.
        QTest::newRow("End cut off") << QString(dumpString(1, 2, {"301.0 f/s 70 fah"}).chopped(2)) << 104 << "Begin Shot"
                                     << QList<double>{301} << QList<double>{70};
    }
    void dump()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        QFETCH(QString, rows);
        QFETCH(QList<double>, vel);
        QFETCH(QList<double>, tmp);

        openBook();
        CroSta.croVelUnits = QStringLiteral("f/s");
        CroSta.croTimUnits = QStringLiteral("sec");
        CroSta.croTmpUnits = QStringLiteral("fah");
        // The stale time shows that dump rows don't reuse it: each shot row's time must read -1.
        EDiskPrs.prsTim = 1.5f; // left by an earlier CFile export
        croDump = QStringLiteral("\r\n") + text;
        SheetPtr ws = activate(2);
        int16_t source = 1, type = 2;
        QCOMPARE(int(expEDisk(source, type)), result);

        // Scans two rows past xlLastRow[1], so a row written beyond the recorded last row would
        // show up in the kinds.
        const QList<Row> got = blockRows(ws, XlSes.xlLastRow[1] + 2);
        QCOMPARE(kinds(got), rows);
        QList<double> gotVel, gotTmp;
        int n = 0;
        for (const Row &r : got) {
            if (r.kind != QLatin1String("Shot"))
                continue;
            gotVel << r.vel;
            gotTmp << r.tmp;
            // The count column runs 1, 2, 3 over all shots of the import, not restarting per
            // string.
            QCOMPARE(r.count, double(++n));      // running over the import
            QCOMPARE(r.tim, -1.0);              // no time in a dump: "-?-"
            QVERIFY(r.shot >= 1);
        }
        QCOMPARE(gotVel, vel);
        QCOMPARE(gotTmp, tmp);
    }

    // The shot written is its place in the string; folder and string come
    // from the Begin line.
    void dumpShotNumbersAndBlocks()
    {
        openBook();
        CroSta.croVelUnits = QStringLiteral("m/s");
        CroSta.croTmpUnits = QStringLiteral("cel");
        croDump = dumpString(3, 7, {"91.4 m/s 21 cel", "92.0 m/s 21 cel"}) + dumpEnd;
        SheetPtr ws = activate(1);
        int16_t source = 1, type = 1;
        QCOMPARE(int(expEDisk(source, type)), 0);
        const QList<Row> got = blockRows(ws, XlSes.xlLastRow[0]);
        QCOMPARE(kinds(got), QStringLiteral("Begin Shot Shot End"));
        // simplified collapses runs of blanks, so only the words and their order are compared.
        QCOMPARE(ws->Cells(int(got[0].row), 4)->Value().toString().simplified(), QStringLiteral("Shots=2 Folder=3 String=7"));
        QCOMPARE(got[1].fol, 3.0);
        QCOMPARE(got[1].str, 7.0);
        // Shot 2 is its place in string 7, written alongside the Begin line's folder 3 and string
        // 7.
        QCOMPARE(got[2].shot, 2.0);
        QCOMPARE(got[2].velUnit, QStringLiteral("m/s"));
    }

    void moreThanHundredStrings()
    {
        openBook();
        CroSta.croVelUnits = QStringLiteral("f/s");
        CroSta.croTmpUnits = QStringLiteral("fah");
        QString text;
        for (int s = 1; s <= 101; ++s)
            text += dumpString(1 + (s - 1) / 10, 1 + (s - 1) % 10, {QString::number(200 + s) + " f/s 70 fah"});
        croDump = text + dumpEnd;
        SheetPtr ws = activate(3);
        int16_t source = 1, type = 3;
        QCOMPARE(int(expEDisk(source, type)), 0);
        const QList<Row> got = blockRows(ws, XlSes.xlLastRow[2]);
        // Only 100 strings are written: 100 Begin and Shot pairs plus one End. The 101st string,
        // velocity 301, is not on the sheet.
        QCOMPARE(got.count(), 100 * 2 + 1);
        QCOMPARE(got.last().kind, QStringLiteral("End"));
        // The row before End is the shot of string 100, velocity 200 + 100 = 300.
        QCOMPARE(got[got.size() - 2].vel, 300.0);
    }

    // The whole-eDisk closing: a second End tag after the last string.
    void endLines_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("state");
        QTest::newRow("next string") << "MMR:<End> Fol=01 Str=02\r\nMMR:<Begin>" << true << 1;
        QTest::newRow("prompt") << "MMR:<End>\r\nDAT>" << true << 2;
        QTest::newRow("capture off") << "MMR:<End> CAP=OFF\r\nDAT>" << true << 2;
        // A second End after a string's End, then capture off, gives state 3. A second End
        // followed by the prompt gives state 2.
        QTest::newRow("second End, capture off") << "MMR:<End> Fol=01 Str=02\r\nMMR:<End> CAP=OFF\r\nDAT>" << true << 3;
        QTest::newRow("second End, prompt") << "MMR:<End> Fol=10 Str=00\r\nMMR:<End>\r\nDAT>" << true << 2;
        // Fol without Str, or no text after the tag, set prsError, with state 0.
        QTest::newRow("Fol without Str") << "MMR:<End> Fol=01\r\nDAT>" << false << 0;
        QTest::newRow("nothing after") << "MMR:<End>" << false << 0;
    }
    void endLines()
    {
        QFETCH(QString, end);
        QFETCH(bool, ok);
        QFETCH(int, state);
        // The position where getMmrEnd starts reading in end, counted from 1.
        int32_t pos = 1;
        getMmrEnd(end, pos);
        QCOMPARE(!EDiskPrs.prsError, ok);
        QCOMPARE(int(EDiskPrs.prsState), state);
    }

    // A sheet the reader cannot write ends the export as a failure.
    void spreadsheetFailureIsAFailure()
    {
        openBook();
        CroSta.croVelUnits = QStringLiteral("f/s");
        CroSta.croTmpUnits = QStringLiteral("fah");
        croDump = dumpString(1, 2, {"301.0 f/s 70 fah"}) + dumpEnd;
        activate(2);
        // xlClosing is raised only around Close and lowered before the readers run, so both
        // readers meet a book that is already closed.
        xlClosing = true;
        xlApp->Workbooks(1)->Close(false);
        xlClosing = false;
        int16_t source = 1, type = 2;
        // With the book closed, both the download and the CFile reader return expSheetFailed
        // rather than 0.
        QCOMPARE(int(expEDisk(source, type)), int(expSheetFailed));
        type = 4;
        source = 2;
        QCOMPARE(int(expCFile(source, type)), int(expSheetFailed));
    }
};

// Runs every private slot of TestExpReaders under QTest, data rows included.
QTEST_MAIN(TestExpReaders)
#include "tst_expReaders.moc"
