// The spreadsheet program's window: what it shows of the active workbook, the
// double-click and close events with Cancel, its own save question, editing,
// and saving into a folder that cannot be written.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/fileidentity.h"
#include "common/files.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "sheet/spreadsheet.h"
#include "sheet/spreadsheet_window.h"

using namespace vt;
using namespace vt::xl;

namespace {

// Records what the application raises once advised: each double-click as "Sheet!Address" in
// clicks, and each close request in closes. cancelClick is handed back as Cancel for every
// double-click. A close is refused only for the workbook whose name equals keepOpen.
struct Receiver : AppEvents {
    QStringList clicks;
    bool cancelClick = false;
    QString keepOpen;
    int closes = 0;
    // Joins the sheet name and the target's address with '!', so a double-click on E6 of the first
    // sheet gives "Capture!$E$6". It then sets Cancel from cancelClick, which decides whether the
    // grid goes on to open its editor.
    void SheetBeforeDoubleClick(SheetPtr Sh, RangePtr Target, bool &Cancel) override
    {
        clicks << Sh->Name() + u'!' + Target->Address();
        Cancel = cancelClick;
    }
    // Counts the request before deciding, so closes also counts the requests this receiver
    // refuses; closingAsksTheReceiverThenTheUser relies on that.
    void WorkbookBeforeClose(BookPtr Wb, bool &Cancel) override
    {
        ++closes;
        Cancel = Wb->Name() == keepOpen;
    }
};

} // namespace

// init builds a fresh application, workbook and window for every test, and cleanup drops them, so
// no state carries from one test to the next.
class TestSheetWindow : public QObject {
    Q_OBJECT
    AppPtr app;
    BookPtr wb;
    // Advised in init and unadvised in cleanup, because init assigns it anew while the application
    // may still hold its address.
    Receiver rx;
    // Not owned here: it comes from app->window() and goes away with app, so cleanup only nulls
    // it.
    SpreadsheetWindow *win = nullptr;

    // The grid's editor is a QLineEdit under the viewport. Being there is not enough; it must also
    // be visible to count as editing.
    static bool editing(QTableView *v)
    {
        const auto *ed = v->viewport()->findChild<QLineEdit *>();
        return ed && ed->isVisible();
    }

    // Takes 1-based row and column, as in sheet addresses: row 6, column 5 becomes model index
    // (5,4), cell E6. It scrolls first so the cell's rectangle lies on screen. The single click
    // before the double click makes the cell current, as a user's first press would.
    void doubleClick(QTableView *v, int row, int col)
    {
        const QModelIndex i = v->model()->index(row - 1, col - 1);
        v->scrollTo(i);
        const QPoint p = v->visualRect(i).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, p);
    }

private slots:
    void init()
    {
        // Clears the scripted answers, so asked() and last() hold only this test's questions.
        answers::reset();
        rx = Receiver();
        app = CreateApplication();
        app->Advise(&rx);
        wb = app->Workbooks()->Add();
        // Sheets are numbered from 1. The third sheet is hidden, which leaves two tabs.
        SheetPtr a = wb->Worksheets(1), hidden = wb->Worksheets(3);
        a->setName(QStringLiteral("Capture"));
        hidden->setName(QStringLiteral("zOvu"));
        hidden->setVisible(false);
        a->Range(QStringLiteral("A3"))->setValue(QStringLiteral("Total"));
        a->Range(QStringLiteral("E5"))->setValue(295.456);
        // With format "0.00" the cell shows 295.46 while its edit value stays 295.456.
        a->Range(QStringLiteral("E5"))->setNumberFormat(QStringLiteral("0.00"));
        a->Range(QStringLiteral("E6"))->setValue(300);
        // The average of 295.456 and 300 is 297.728.
        a->Range(QStringLiteral("N6"))->setFormula(QStringLiteral("=AVERAGE(E5:E6)"));
        // STDEV of a single cell; the test expects the cell to show #DIV/0!.
        a->Range(QStringLiteral("P6"))->setFormula(QStringLiteral("=STDEV(E6:E6)"));
        // At zoom 75 this 8-point font is expected as 6.0 points.
        a->Range(QStringLiteral("D5"))->Font()->setSize(8);
        // Column G is model column 6 and row 4 is model row 3; both are checked as hidden.
        a->Range(QStringLiteral("G:G"))->setHidden(true);
        a->Rows(4)->setHidden(true);
        // At zoom 75 the test expects this width to come out as 60 pixels.
        a->Columns(QStringLiteral("A"))->setColumnWidth(10.71);
        a->Activate();
        app->ActiveWindow()->setZoom(75);
        // Selecting row 5 before freezing puts the split above it, so rows 1 to 4 go to the frozen
        // view and no columns are frozen.
        a->Rows(QStringLiteral("5:5"))->Select();
        app->ActiveWindow()->setFreezePanes(true);
        // Makes E6 the grid's current index (5,4) and the cell the formula bar starts with.
        a->Range(QStringLiteral("E6"))->Activate();
        // The caption becomes the window title. showsTheActiveWorkbook and the Save As tests
        // compare it verbatim.
        app->setCaption(QStringLiteral("Vantrell0_1 [COM1=ON} {Edit} - Book1"));
        app->setVisible(true);
        // Only once the application is visible does it have a window; the cast checks it is a
        // SpreadsheetWindow.
        win = qobject_cast<SpreadsheetWindow *>(app->window());
        QVERIFY(win);
        QVERIFY(QTest::qWaitForWindowExposed(win));
    }

    void cleanup()
    {
        // Unadvised before the application goes, so it is not left holding the receiver's address.
        if (app)
            app->Unadvise(&rx);
        wb.reset();
        app.reset();             // takes its window along
        win = nullptr;
    }

    void showsTheActiveWorkbook()
    {
        QCOMPARE(win->windowTitle(), QStringLiteral("Vantrell0_1 [COM1=ON} {Edit} - Book1"));
        QTabBar *tabs = win->tabs();
        QCOMPARE(tabs->count(), 2);                                  // the hidden sheet has no tab
        QCOMPARE(tabs->tabText(0), QStringLiteral("Capture"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Sheet2"));
        QCOMPARE(tabs->currentIndex(), 0);
        QTableView *g = win->grid();
        QAbstractItemModel *m = g->model();
        // Model indexes start at 0: horizontal section 6 is column G and vertical section 4 is
        // labelled 5.
        QCOMPARE(m->headerData(6, Qt::Horizontal).toString(), QStringLiteral("G"));
        QCOMPARE(m->headerData(4, Qt::Vertical).toInt(), 5);
        // (4,4) is E5. DisplayRole gives the formatted text and EditRole the stored value.
        QCOMPARE(m->index(4, 4).data().toString(), QStringLiteral("295.46"));    // formatted
        QCOMPARE(m->index(4, 4).data(Qt::EditRole).toString(), QStringLiteral("295.456"));
        // (5,13) is N6, showing the formula's result while EditRole gives the formula.
        QCOMPARE(m->index(5, 13).data().toString(), QStringLiteral("297.728"));  // a result
        QCOMPARE(m->index(5, 13).data(Qt::EditRole).toString(), QStringLiteral("=AVERAGE(E5:E6)"));
        QCOMPARE(m->index(5, 15).data().toString(), QStringLiteral("#DIV/0!"));
        QVERIFY(g->isColumnHidden(6));
        QVERIFY(g->isRowHidden(3));
        // Zoom 75: fonts and sizes shrink.
        QCOMPARE(m->index(4, 3).data(Qt::FontRole).value<QFont>().pointSizeF(), 6.0);
        QCOMPARE(g->columnWidth(0), 60);
        // Frozen panes: rows 1 to 4 stay above the grid, which shows the rest.
        QVERIFY(win->frozenRows()->isVisible());
        QVERIFY(!win->frozenColumns()->isVisible());
        // Rows 1 and 3 are hidden in the main grid because the frozen view above shows them.
        QVERIFY(g->isRowHidden(0) && g->isRowHidden(2));
        // The frozen view shows row 3 but hides model row 4 (row 5), which the main grid shows.
        QVERIFY(!win->frozenRows()->isRowHidden(2) && win->frozenRows()->isRowHidden(4));
        // The active cell.
        QCOMPARE(g->currentIndex(), m->index(5, 4));
        QVERIFY(win->formulaBar()->text().startsWith(QStringLiteral("E6")));
        // The view follows changes made by automation.
        wb->Worksheets(1)->Range(QStringLiteral("E6"))->setValue(310);
        // refreshNow makes the view pick up the change at once: (295.456 + 310) / 2 = 302.728.
        win->refreshNow();
        QCOMPARE(m->index(5, 13).data().toString(), QStringLiteral("302.728"));
        wb->Worksheets(2)->Activate();
        win->refreshNow();
        QCOMPARE(tabs->currentIndex(), 1);
        // Sheet2 has no frozen panes, so the frozen view is hidden.
        QVERIFY(!win->frozenRows()->isVisible());
        // Choosing a tab activates its sheet.
        tabs->setCurrentIndex(0);
        // Setting the tab goes back through the window, which activates that sheet in the
        // application.
        QCOMPARE(app->ActiveSheet()->Name(), QStringLiteral("Capture"));
    }

    // A text runs on over the empty cells to its right and stops at a
    // filled one; a repaint of the empty cell alone draws its part.
    void textRunsOverEmptyCells()
    {
        SheetPtr a = wb->Worksheets(1);
        QTableView *g = win->grid();
        // Refreshes, repaints only the one cell's rectangle and grabs it. The text from A8 must
        // still show in B8 when B8 alone is drawn.
        const auto cellImage = [&](int row, int col) {
            win->refreshNow();
            const QRect r = g->visualRect(g->model()->index(row - 1, col - 1));
            g->viewport()->update(r);
            return g->viewport()->grab(r).toImage();
        };
        const QImage empty = cellImage(8, 2);
        a->Range(QStringLiteral("A8"))->setValue(QStringLiteral("Source Of This Data: Capture"));
        const QImage spilled = cellImage(8, 2);
        QVERIFY(spilled != empty);
        // Right-aligned text stays in its cell.
        a->Range(QStringLiteral("A8"))->setHorizontalAlignment(xlRight);
        QCOMPARE(cellImage(8, 2), empty);
        a->Range(QStringLiteral("A8"))->setHorizontalAlignment(xlGeneral);
        // A filled neighbour stops it.
        a->Range(QStringLiteral("B8"))->setValue(QStringLiteral("x"));
        a->Range(QStringLiteral("C8"))->setValue(QStringLiteral("x"));
        // With B8 filled, C8 is grabbed once while A8 holds text and once after it is cleared. The
        // two images are equal only if B8 stops the spill.
        const QImage blocked = cellImage(8, 3);
        a->Range(QStringLiteral("A8"))->ClearContents();
        QCOMPARE(cellImage(8, 3), blocked);
    }

    // room is a sample string whose width gives the pixels available. expected "#" means a run of
    // hash signs. general false stands for a fixed format, which gets signs instead of fewer
    // decimals: 295.46 given the width of "29.5" becomes hashes.
    void numbersShortenedToFit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("general");
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << 295.5 << "295.5" << true << "295.5" << "295.5";
        QTest::newRow("fewer decimals") << 295.123456 << "295.123456" << true << "295.12" << "295.12";
        QTest::newRow("rounded") << 295.987654 << "295.987654" << true << "295.99" << "295.99";
        QTest::newRow("exponent") << 123456789012.0 << "123456789012" << true << "1.23E+11" << "1.23E+11";
        QTest::newRow("tiny") << 0.000012345 << "1.2345E-05" << true << "1.2E-05" << "1.2E-05";
        QTest::newRow("fixed format") << 295.46 << "295.46" << false << "29.5" << "#";
        QTest::newRow("no room for the exponent") << 123456789012.0 << "123456789012" << true << "1E" << "#";
    }
    void numbersShortenedToFit()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QFETCH(bool, general);
        QFETCH(QString, room);
        QFETCH(QString, expected);
        // Both the room in pixels and fitNumber use the application's font, so the widths agree.
        const QFontMetrics fm(QApplication::font());
        const int px = fm.horizontalAdvance(room);
        const QString got = SpreadsheetWindow::fitNumber(value, shown, general, fm, px);
        if (expected == QLatin1String("#")) {
            // As many signs as fit.
            QVERIFY(!got.isEmpty() && got.count(u'#') == got.size());
            QVERIFY(fm.horizontalAdvance(got) <= px && fm.horizontalAdvance(got + u'#') > px);
        } else {
            QCOMPARE(got, expected);
        }
    }

    void helpLinkOpensThePage()
    {
        QTemporaryDir d;
        const QString page = d.filePath(QStringLiteral("vanthlpx.htm"));
        // The page's title is what the viewer is expected to show as its window title.
        QVERIFY(vttest::writeFile(page, "<html><head><title>Vantrell Workbook Help</title></head><body>Sheets</body></html>"));
        SheetPtr a = wb->Worksheets(1);
        a->Range(QStringLiteral("A1"))->setValue(QStringLiteral("Help"));
        a->Range(QStringLiteral("A1"))->Hyperlinks()->Add(a->Range(QStringLiteral("A1")), page);
        win->refreshNow();
        // Row 1 lies in the frozen rows above the grid.
        QTableView *top = win->frozenRows();
        const QModelIndex i = top->model()->index(0, 0);
        QTest::mouseClick(top->viewport(), Qt::LeftButton, {}, top->visualRect(i).center());
        auto *viewer = win->findChild<QWidget *>(QStringLiteral("linkViewer"));
        QVERIFY(viewer && viewer->isVisible());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Vantrell Workbook Help"));
        // A page that is not there is told, not opened.
        QVERIFY(!win->followLink(d.filePath(QStringLiteral("missing.htm"))));
        QCOMPARE(answers::asked().last().question.text, QStringLiteral("Cannot open the specified file."));
    }

    void doubleClickAsksFirst()
    {
        QTableView *g = win->grid();
        rx.cancelClick = true;
        // Row 6, column 5 is E6. With cancelClick set, the event is recorded but no editor opens.
        doubleClick(g, 6, 5);
        QCOMPARE(rx.clicks, QStringList({"Capture!$E$6"}));
        QVERIFY(!editing(g));                                       // Cancel: no editing
        // The active cell stays E6 after the cancelled double-click.
        QCOMPARE(app->ActiveWindow()->ActiveCell()->Address(), QStringLiteral("$E$6"));

        rx.cancelClick = false;
        doubleClick(g, 7, 5);
        QCOMPARE(rx.clicks.size(), 2);
        QCOMPARE(rx.clicks.last(), QStringLiteral("Capture!$E$7"));
        QVERIFY(editing(g));
        QLineEdit *editor = g->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("=E5*2"));
        QTest::keyClick(editor, Qt::Key_Return);                    // commits at the next turn of the loop
        QTRY_COMPARE(wb->Worksheets(1)->Range(QStringLiteral("E7"))->Formula(), QStringLiteral("=E5*2"));
        // E5 holds 295.456, so the committed formula gives 590.912.
        QCOMPARE(wb->Worksheets(1)->Range(QStringLiteral("E7"))->Value().number(), 590.912);
        // An edit made in the grid marks the workbook as changed.
        QVERIFY(!wb->Saved());
    }

    void badFormulaTypedIsRefused()
    {
        QAbstractItemModel *m = win->grid()->model();
        // Index (7,4) is E8. The unclosed formula makes setData return false, a box is asked, and
        // the cell stays empty.
        QVERIFY(!m->setData(m->index(7, 4), QStringLiteral("=MIN(E5"), Qt::EditRole));
        QCOMPARE(answers::last().question.kind, QStringLiteral("box"));
        QVERIFY(wb->Worksheets(1)->Range(QStringLiteral("E8"))->Value().isEmpty());
    }

    void closingAsksTheReceiverThenTheUser()
    {
        rx.keepOpen = QStringLiteral("Book1");
        // The receiver refuses Book1, so the workbook stays and no save question is asked.
        win->closeAction()->trigger();
        QCOMPARE(rx.closes, 1);
        QCOMPARE(app->Workbooks()->Count(), 1);
        QVERIFY(answers::asked().isEmpty());                        // refused before any question
        win->close();                                               // the window's own close: also refused
        QVERIFY(win->isVisible());
        QCOMPARE(app->Workbooks()->Count(), 1);

        rx.keepOpen.clear();
        // Cancel on the save question keeps the workbook; No below closes it without saving.
        answers::queue(QStringLiteral("Cancel"));
        win->closeAction()->trigger();
        QCOMPARE(answers::last().question.text, QStringLiteral("Do you want to save the changes you made to 'Book1'?"));
        QCOMPARE(app->Workbooks()->Count(), 1);
        answers::queue(QStringLiteral("No"));
        win->closeAction()->trigger();
        QCOMPARE(app->Workbooks()->Count(), 0);
        win->refreshNow();
        // With no workbook left the tab bar is empty after a refresh.
        QCOMPARE(win->tabs()->count(), 0);
    }

    // Save As proposes a workbook's name and kind, and the title names the
    // saved file at once, before the program renames its caption.
    void saveAsProposesAWorkbookAndRetitles()
    {
        QTemporaryDir dir;
        // The queued answer is the path returned for the save question.
        answers::queue(dir.filePath(QStringLiteral("shots.xlsx")));
        win->saveAsAction()->trigger();
        QCOMPARE(answers::asked().size(), 1);
        const answers::Question q = answers::asked().at(0).question;
        QCOMPARE(q.kind, QStringLiteral("save"));
        // The question's text carries the proposed name and the filter in the "Name|pattern|" form
        // checked next.
        QVERIFY2(q.text.contains(QStringLiteral("File name: Book1.xlsx\n")), qPrintable(q.text));
        QVERIFY2(q.text.contains(QStringLiteral("Filter: Workbook (*.xlsx)|*.xlsx|")), qPrintable(q.text));
        QVERIFY(wb->Saved());
        QTRY_COMPARE(win->windowTitle(), QStringLiteral("Vantrell0_1 [COM1=ON} {Edit} - shots.xlsx"));
        // The program's own caption, once it names the file, is the title.
        app->setCaption(QStringLiteral("Vantrell0_1 [COM1=ON} - shots.xlsx"));
        QTRY_COMPARE(win->windowTitle(), QStringLiteral("Vantrell0_1 [COM1=ON} - shots.xlsx"));
    }

    // Save As gives a name typed without an extension that of the kind
    // chosen, a workbook's, as desktop programs do; a name with one keeps it.
    void saveAsAddsTheChosenKindsExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "session1" << "session1.xlsx";
        QTest::newRow("the workbook's") << "session1.xlsx" << "session1.xlsx";
        QTest::newRow("another") << "session1.xls" << "session1.xls";
        // The dot makes "range 12.5gr" count as already having an extension, so it is written as
        // typed.
        QTest::newRow("a dot in the name") << "range 12.5gr" << "range 12.5gr";
    }
    void saveAsAddsTheChosenKindsExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        answers::queue(dir.filePath(typed));
        win->saveAsAction()->trigger();
        QVERIFY(wb->Saved());
        QCOMPARE(wb->Name(), written);
        // Exactly one file is written, with the expected name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    }

    // The real Save As dialog, given a bare name under the kind the user
    // chose in its list (as proposed, another, or another and back), writes
    // the file with that kind's extension.
    void saveAsDialogWritesTheChosenKindsExtension_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("written");
        QTest::newRow("Workbook, as proposed") << QList<int>{} << "session1.xlsx";
        // Down moves the kind list from Workbook to the next entry, whose extension is .xls; Up
        // moves back.
        QTest::newRow("CBoox files") << QList<int>{Qt::Key_Down} << "session1.xls";
        QTest::newRow("CBoox files, then Workbook again") << QList<int>{Qt::Key_Down, Qt::Key_Up} << "session1.xlsx";
    }
    void saveAsDialogWritesTheChosenKindsExtension()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, written);
        QTemporaryDir dir;
        // Starts as a failure and is cleared only once the dialog is driven, so a dialog that
        // never appears fails the test with this message.
        QString trouble = QStringLiteral("no Save As dialog came up");
        // Once the dialog is up: the kind chosen in its list with the keys, a
        // bare name typed, then Save.
        QTimer user;
        // The modal dialog runs its own event loop inside trigger(), so the timer fires there and
        // polls every 20 ms for the dialog.
        user.setInterval(20);
        connect(&user, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped first so the dialog is driven once only.
            user.stop();
            auto *kinds = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
            QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            // If any widget is not found by its object name, the dialog is rejected and trouble
            // says what was missing.
            if (!kinds || !name || !save) {
                trouble = QStringLiteral("the dialog has no list of kinds, name box or Save button");
                dialog->reject();
                return;
            }
            for (int key : keys)
                QTest::keyClick(kinds, Qt::Key(key));
            name->setText(dir.filePath(QStringLiteral("session1")));
            trouble.clear();
            save->click();
        });
        // Unscripted, the real dialog comes up. The guard restores scripting even when a check
        // returns early.
        answers::setScripted(false);
        const auto scripted = qScopeGuard([] { answers::setScripted(true); });
        user.start();
        win->saveAsAction()->trigger();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QVERIFY(wb->Saved());
        QCOMPARE(wb->Name(), written);
    }

    // Save As over a workbook reached through a symbolic link writes the
    // workbook the link names, and the link stays; the workbook keeps its
    // owner, group, mode and extended attributes, and no file stays behind
    // in either folder.
    void saveAsOverALinkedWorkbookWritesItsFile()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("real")));
        const QString real = dir.filePath(QStringLiteral("real/shots.xlsx"));
        const QString link = dir.filePath(QStringLiteral("shots.xlsx"));
        answers::queue(real);
        win->saveAsAction()->trigger();
        QVERIFY(wb->Saved());
        // Mode, owner and group, and two extended attributes are set on the real file. The link is
        // made afterwards, with a relative target, so the second Save As goes through it.
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        uid_t owner = 0;
        gid_t group = 0;
        QString why;
        // A different owner and group are set only where vttest::anotherOwnerAndGroup supplies
        // them; otherwise the file keeps the test's own.
        if (vttest::anotherOwnerAndGroup(&owner, &group, &why))
            QCOMPARE(::chown(QFile::encodeName(real).constData(), owner, group), 0);
        else
            qInfo("The owner and group stay the test's own: %s", qPrintable(why));
        QCOMPARE(vttest::setXattr(real, "user.test", "x"), 0);
        QCOMPARE(vttest::setXattr(real, "user.origin", "range-3"), 0);
        QVERIFY(QFile::link(QStringLiteral("real/shots.xlsx"), link));
        // Captured before the second save so it can be compared with the identity after it.
        const vttest::FileIdentity was = vttest::identityOf(real);
        QFile before(real);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray oldBytes = before.readAll();
        before.close();

        wb->Worksheets(1)->Range(QStringLiteral("A1"))->setValue(812.5);
        answers::queue(link);
        win->saveAsAction()->trigger();
        QVERIFY(wb->Saved());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        const vttest::FileIdentity now = vttest::identityOf(real);
        // sameKept compares what a save must keep; both descriptions are printed on failure.
        QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
        // A link count of 1 means the save left no extra hard link to the file.
        QCOMPARE(now.links, nlink_t(1));
        QCOMPARE(now.attrs.size(), 2);
        QFile after(real);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QVERIFY(after.readAll() != oldBytes);
        // A separate application reads the file back through the link, so the value is checked in
        // what was written.
        AppPtr other = CreateApplication();
        BookPtr back = other->Workbooks()->Open(link);
        QCOMPARE(back->Worksheets(1)->Range(QStringLiteral("A1"))->Value().number(), 812.5);
        other->Quit();
        // The top folder holds only the link and the real folder only the workbook, with no hidden
        // files left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"shots.xlsx"});
        QCOMPARE(QDir(dir.filePath(QStringLiteral("real"))).entryList(QDir::Files | QDir::Hidden), QStringList{"shots.xlsx"});
    }

    // A workbook window that comes up is in front, the active window.
    void opensInFront()
    {
        // Hidden, then another window is made active, so showing it again must bring the workbook
        // window to the front.
        app->setVisible(false);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        app->setVisible(true);
        QVERIFY(QTest::qWaitForWindowActive(win));
    }

    void saveAsIntoAnUnwritableFolderFailsCleanly()
    {
        // Nothing can be created under /proc, so the save fails. The save question is followed by
        // a box, and the name and changed state stay as they were.
        answers::queue(QStringLiteral("/proc/vantrell/CBook.xls"));
        win->saveAsAction()->trigger();
        QCOMPARE(answers::asked().size(), 2);
        QCOMPARE(answers::asked().at(0).question.kind, QStringLiteral("save"));
        QCOMPARE(answers::last().question.kind, QStringLiteral("box"));
        QCOMPARE(answers::last().question.text, QStringLiteral("Cannot access 'CBook.xls'."));
        QVERIFY(!wb->Saved());
        QCOMPARE(wb->Name(), QStringLiteral("Book1"));

        QTemporaryDir dir;
        answers::queue(dir.filePath(QStringLiteral("CBook.xls")));
        win->saveAsAction()->trigger();
        QVERIFY(wb->Saved());
        QCOMPARE(wb->Name(), QStringLiteral("CBook.xls"));
        wb->Worksheets(1)->Range(QStringLiteral("A1"))->setValue(1);
        win->saveAction()->trigger();                                // Save keeps the name, asks nothing
        QVERIFY(wb->Saved());
        // Save asked nothing: the third question is the second Save As.
        QCOMPARE(answers::asked().size(), 3);
    }

    void quitClosesEverything()
    {
        // No answers the save question, so quitting closes the workbook without saving.
        answers::queue(QStringLiteral("No"));
        win->quitAction()->trigger();
        QCOMPARE(rx.closes, 1);
        QVERIFY(!win->isVisible());
        QVERIFY(wb->isClosed());
        bool gone = false;
        try {
            app->Workbooks();
        } catch (const RtError &e) {
            // After Quit, reaching the application throws; the test expects RtError number 462.
            gone = e.number == 462;
        }
        QVERIFY(gone);
    }
};

QTEST_MAIN(TestSheetWindow)
#include "tst_sheetWindow.moc"
