/*
 * Tests epCmDlg, the program's common dialogs for open, save, font, colour, page setup and
 * printer. Each test sets the dialog's public fields and queues a scripted answer through answers.
 * It then calls one Show method and checks what came back: the fields the dialog fills, the
 * printer's settings, and the question the dialog posed (answers::last()). init clears the
 * answers, the dialog and the printer's test state before every test, so no test sees another's
 * leftovers. Errors raised on cancel are read through errorOf, and one test drives the real page
 * dialog by accepting it from a timer.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/answers.h"
#include "platform/commondlg.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "shell/epCmDlg.h"

using namespace vt;

namespace {
// Description and pattern alternate, separated by bars, and the list ends with a bar. filterForm
// expects it to give five Qt name filters.
const QString kFilter = QStringLiteral(
    "CFile (*.rtf)|*.rtf|RichText (*.rtf)|*.rtf|Text (*.txt)|*.txt|Log (*.log)|*.log|All (*.*)|*.*|");

// Runs op and returns the number of the error it raised (0: none).
int errorOf(const std::function<void()> &op)
{
    // Cleared first, so a number left by an earlier call is not read as this op's error.
    Err.Clear();
    // trapErrors is true when op finished without raising, so a clean run yields 0.
    return trapErrors(op) ? 0 : Err.Number;
}
} // namespace

class TestEpCmDlg : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each test function and before each data row. cmDlg is used by
    // captureless lambdas below, so it is a global object, and replacing it here drops every field
    // set by an earlier test.
    void init()
    {
        answers::reset();
        cmDlg = epCmDlg{};
        printer_testing::clear();
    }

    // The result must be exactly the chosen path, with nothing of the longer proposed name
    // appended. The question text must carry the filter, the filter index and the proposed name.
    void openSingleIsExactlyTheChosenPath()
    {
        cmDlg.Filter = kFilter;
        cmDlg.FilterIndex = 3;
        cmDlg.DialogTitle = QStringLiteral("Select file(s) to open");
        // A proposed name longer than the answer must leave no trace in it.
        cmDlg.DefaultFilename = QStringLiteral("a-much-longer-default-name.rtf");
        answers::queue(QStringLiteral("/data/a.rtf"));
        cmDlg.ShowOpen();
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/data/a.rtf")});
        QCOMPARE(cmDlg.cFileTitle, QStringList{QStringLiteral("a.rtf")});
        const answers::Question q = answers::last().question;
        QCOMPARE(q.kind, QStringLiteral("open"));
        QCOMPARE(q.title, QStringLiteral("Select file(s) to open"));
        QVERIFY(q.text.contains(kFilter));
        QVERIFY(q.text.contains(QStringLiteral("FilterIndex: 3")));
        QVERIFY(q.text.contains(QStringLiteral("a-much-longer-default-name.rtf")));
    }

    // Each answer is a bar-separated list of paths or bare names. Bare names are joined to
    // InitialDir, so "/data/" plus "a.rtf" gives "/data/a.rtf". A root path gives "/a.rtf", not
    // "//a.rtf". Titles are always the name part alone.
    void openMultiple_data()
    {
        QTest::addColumn<QString>("initialDir");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("titles");
        const QStringList abc{QStringLiteral("a.rtf"), QStringLiteral("b.txt"), QStringLiteral("c.log")};
        QTest::newRow("folder") << QString() << "/data/a.rtf|/data/b.txt|/data/c.log"
                                << QStringList{"/data/a.rtf", "/data/b.txt", "/data/c.log"} << abc;
        QTest::newRow("root, no doubled slash") << QString() << "/a.rtf|/b.txt|/c.log"
                                                << QStringList{"/a.rtf", "/b.txt", "/c.log"} << abc;
        QTest::newRow("names in the initial folder") << "/data/" << "a.rtf|b.txt|c.log"
                                                     << QStringList{"/data/a.rtf", "/data/b.txt", "/data/c.log"} << abc;
    }
    void openMultiple()
    {
        QFETCH(QString, initialDir);
        QFETCH(QString, answer);
        QFETCH(QStringList, paths);
        QFETCH(QStringList, titles);
        cmDlg.MultiSelect = true;
        cmDlg.Filter = kFilter;
        cmDlg.InitialDir = initialDir;
        answers::queue(answer);
        cmDlg.ShowOpen();
        QCOMPARE(cmDlg.cFileName, paths);
        QCOMPARE(cmDlg.cFileTitle, titles);
    }

    // Open without MultiSelect keeps only the first path of a bar-separated answer.
    void singleSelectionTakesOneFile()
    {
        answers::queue(QStringLiteral("/d/one.rtf|/d/two.rtf"));
        cmDlg.ShowOpen();
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/d/one.rtf")});
        // Save is single-file even with MultiSelect set.
        cmDlg.MultiSelect = true;
        answers::queue(QStringLiteral("/d/x.rtf|/d/y.rtf"));
        cmDlg.ShowSave();
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/d/x.rtf")});
    }

    // A file dialog starts in its initial folder when it has one, else where
    // a file of the same kind (the same filter) was last chosen, else in the
    // documents folder: never in the folder the program was started from.
    void fileDialogsStartWhereTheUserExpects()
    {
        // Forgets the per-filter folders remembered by earlier tests, which would otherwise decide
        // where the first dialog starts. It is called again at the end for the tests that follow.
        dialogs::forgetLastFolders();
        const QString wasCurrent = QDir::currentPath();
        QTemporaryDir launched, chosen;
        // The current folder is moved to a fresh temporary folder, so a dialog starting there
        // would be told apart from the documents folder.
        QDir::setCurrent(launched.path());
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Falls back to the home folder when the documents folder does not exist.
        const QString fresh = QDir(docs).exists() ? docs : QDir::homePath();
        // Takes what follows the last "Starts in: " in the question text. 11 is the length of that
        // marker.
        auto startedIn = [] {
            const QString text = answers::last().question.text;
            return text.mid(text.lastIndexOf(QStringLiteral("Starts in: ")) + 11);
        };

        cmDlg.Filter = kFilter;
        answers::queue(chosen.filePath(QStringLiteral("a.rtf")));
        cmDlg.ShowOpen();
        QCOMPARE(startedIn(), fresh);
        // The same kind of file: where the last one was chosen; a bare name
        // answered lands there too.
        answers::queue(QStringLiteral("b.rtf"));
        cmDlg.ShowSave();
        // Save with the same filter starts where Open last chose a file. A bare name answered is
        // joined to that folder.
        QCOMPARE(startedIn(), chosen.path());
        QCOMPARE(cmDlg.cFileName, QStringList{chosen.filePath(QStringLiteral("b.rtf"))});
        // Another kind starts afresh; a cancelled dialog remembers nothing.
        cmDlg.Filter = QStringLiteral("Log (*.log)|*.log|");
        answers::queue(QStringLiteral("Cancel"));
        cmDlg.ShowOpen();
        QCOMPARE(startedIn(), fresh);
        cmDlg.Filter = kFilter;
        // A proposed name with a folder starts in that folder, and an initial
        // folder wins over everything.
        cmDlg.DefaultFilename = launched.filePath(QStringLiteral("c.rtf"));
        answers::queue(QStringLiteral("Cancel"));
        cmDlg.ShowSave();
        QCOMPARE(startedIn(), launched.path());
        cmDlg.DefaultFilename.clear();
        cmDlg.InitialDir = launched.path();
        answers::queue(QStringLiteral("Cancel"));
        cmDlg.ShowOpen();
        QCOMPARE(startedIn(), launched.path());
        // Restores the process's current folder so later tests run where they started.
        QDir::setCurrent(wasCurrent);
        dialogs::forgetLastFolders();
    }

    void saveProposesTheDefaultName()
    {
        cmDlg.DialogTitle = QStringLiteral("Save As");
        cmDlg.DefaultFilename = QStringLiteral("shots.rtf");
        cmDlg.InitialDir = QStringLiteral("/home/u/cfiles");
        // InitialDir has no trailing slash, yet the name is joined with one: "/home/u/cfiles" plus
        // "shots.rtf".
        answers::queueKeyed(QStringLiteral("shots.rtf"), QStringLiteral("shots.rtf"));
        cmDlg.ShowSave();
        QCOMPARE(answers::last().question.kind, QStringLiteral("save"));
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/home/u/cfiles/shots.rtf")});
        QCOMPARE(cmDlg.cFileTitle, QStringList{QStringLiteral("shots.rtf")});
    }

    void cancel_data()
    {
        QTest::addColumn<int>("op");
        // Six rows, one per Show method, in the order of the ops array below.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QStringLiteral("op %1").arg(i))) << i;
    }
    void cancel()
    {
        QFETCH(int, op);
        const std::function<void()> ops[] = {
            [] { cmDlg.ShowOpen(); }, [] { cmDlg.ShowSave(); },        [] { cmDlg.ShowFont(); },
            [] { cmDlg.ShowColor(); }, [] { cmDlg.ShowPageSetup(); }, [] { cmDlg.ShowPrinter(); },
        };
        // Earlier results that a cancel of any dialog must leave untouched.
        cmDlg.cFileName = {QStringLiteral("/prev/p.rtf")};
        cmDlg.cFileTitle = {QStringLiteral("p.rtf")};
        cmDlg.MarginLeft = 1234;
        cmDlg.FontName = QStringLiteral("Tahoma");

        // Without CancelError: quiet, nothing changes. An unanswered dialog is a Cancel too.
        answers::queue(QStringLiteral("Cancel"));
        // The first call takes the queued Cancel. The second finds the queue empty, which must
        // count as a cancel too.
        QCOMPARE(errorOf(ops[op]), 0);
        QCOMPARE(errorOf(ops[op]), 0);
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/prev/p.rtf")});
        QCOMPARE(cmDlg.cFileTitle, QStringList{QStringLiteral("p.rtf")});
        QCOMPARE(cmDlg.MarginLeft, 1234);
        QCOMPARE(cmDlg.FontName, QStringLiteral("Tahoma"));

        cmDlg.CancelError = true;
        // With CancelError set, an empty answer still cancels, and raises error 32755 with this
        // description.
        answers::queue(QString());
        QCOMPARE(errorOf(ops[op]), 32755);
        QCOMPARE(Err.Description, QStringLiteral("Cancel was selected."));
        QCOMPARE(cmDlg.cFileName, QStringList{QStringLiteral("/prev/p.rtf")});
    }

    void fontAlwaysOpensOnArial()
    {
        cmDlg.FontName = QStringLiteral("Courier");
        cmDlg.FontSize = 30;
        // The answer lists name, size, styles and colour, separated by commas.
        answers::queue(QStringLiteral("Tahoma,11.5,italic,strikeout,#ff0000"));
        cmDlg.ShowFont();
        // The dialog is shown on Arial 10 black, whatever FontName and FontSize held.
        QCOMPARE(answers::last().question.text, QStringLiteral("Arial,10,#000000"));
        QCOMPARE(cmDlg.FontName, QStringLiteral("Tahoma"));
        // 11.5 lies halfway between 11 and 12, and rounding to the even neighbour gives 12.
        QCOMPARE(cmDlg.FontSize, int16_t(12)); // 11.5 rounds half to even
        QVERIFY(cmDlg.FontItalic);
        QVERIFY(cmDlg.FontStrikeThru);
        QVERIFY(!cmDlg.FontBold);
        QVERIFY(!cmDlg.FontUnderline);
        // #ff0000 is stored byte-reversed: red becomes the low byte, 0x0000FF.
        QCOMPARE(cmDlg.FontColor, 0x0000FF); // red is the low byte

        // The dialog offers 10 to 72 points only.
        answers::queue(QStringLiteral("Arial,8,bold,underline"));
        cmDlg.ShowFont();
        QCOMPARE(cmDlg.FontSize, int16_t(10));
        QVERIFY(cmDlg.FontBold && cmDlg.FontUnderline && !cmDlg.FontItalic);
        answers::queue(QStringLiteral("Arial,100"));
        cmDlg.ShowFont();
        QCOMPARE(cmDlg.FontSize, int16_t(72));
        // An answer without a colour leaves FontColor 0.
        QCOMPARE(cmDlg.FontColor, 0);
    }

    void unreadableAnswersCancel()
    {
        cmDlg.CancelError = true;
        cmDlg.FontName = QStringLiteral("Keep");
        // These answers lack a size, have a non-numeric size, or carry an unknown style word. Each
        // must act as a cancel and leave FontName as it was.
        const QStringList bad{QStringLiteral("Arial"), QStringLiteral("Arial,big"), QStringLiteral("Arial,12,wobbly")};
        for (const QString &a : bad) {
            answers::queue(a);
            QCOMPARE(errorOf([] { cmDlg.ShowFont(); }), 32755);
        }
        QCOMPARE(cmDlg.FontName, QStringLiteral("Keep"));
        // Page setup with three margins instead of four, a colour with a non-hex digit, and zero
        // copies are each read as a cancel.
        answers::queue(QStringLiteral("1,2,3"));
        QCOMPARE(errorOf([] { cmDlg.ShowPageSetup(); }), 32755);
        answers::queue(QStringLiteral("#12345z"));
        QCOMPARE(errorOf([] { cmDlg.ShowColor(); }), 32755);
        answers::queue(QStringLiteral("OK,copies=0"));
        QCOMPARE(errorOf([] { cmDlg.ShowPrinter(); }), 32755);
    }

    // ShowColor returns the colour as a QVariant and leaves FontColor alone. It reads "#rrggbb",
    // "&H" hex and plain decimal.
    void colorIsReturnedNotStored()
    {
        cmDlg.FontColor = 0x123456;
        answers::queue(QStringLiteral("#00ff00"));
        QCOMPARE(cmDlg.ShowColor(), QVariant(int32_t(0x00FF00)));
        answers::queue(QStringLiteral("&HFF0000"));
        QCOMPARE(cmDlg.ShowColor(), QVariant(int32_t(0xFF0000)));
        answers::queue(QStringLiteral("255"));
        QCOMPARE(cmDlg.ShowColor(), QVariant(int32_t(255)));
        // The colour dialog is always shown on black, not on FontColor.
        QCOMPARE(answers::last().question.text, QStringLiteral("#000000"));
        QCOMPARE(cmDlg.FontColor, 0x123456);
    }

    // Results are thousandths of an inch, and a bare number is already in that unit. 10mm is
    // 10/25.4*1000 = 393.7, which gives 394. 20 mm gives 787.4, which gives 787. Units ignore case
    // and spaces.
    void pageSetupMargins_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("ltrb");
        QTest::newRow("thousandths") << "750,500,1250,0" << QList<int>{750, 500, 1250, 0};
        QTest::newRow("inches") << "1in,0.5in,1.25in,.75in" << QList<int>{1000, 500, 1250, 750};
        QTest::newRow("millimetres") << "25.4mm,12.7mm,10mm,0mm" << QList<int>{1000, 500, 394, 0};
        QTest::newRow("mixed") << "20 mm, 2in ,393,5.08MM" << QList<int>{787, 2000, 393, 200};
    }
    void pageSetupMargins()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, ltrb);
        cmDlg.Flags = 2;
        cmDlg.MarginLeft = 111;
        cmDlg.MarginTop = 222;
        cmDlg.MarginRight = 333;
        cmDlg.MarginBottom = 444;
        answers::queue(answer);
        cmDlg.ShowPageSetup();
        // The question ends with the current margins in the order left, top, right, bottom.
        QVERIFY(answers::last().question.text.endsWith(QStringLiteral("111,222,333,444")));
        QCOMPARE((QList<int>{cmDlg.MarginLeft, cmDlg.MarginTop, cmDlg.MarginRight, cmDlg.MarginBottom}), ltrb);
    }

    void marginConversionIsExactBothWays()
    {
        // Every value from 0 to 20000 must survive thousandths to millimetres and back unchanged.
        for (int t = 0; t <= 20000; ++t)
            QCOMPARE(dialogs::mmToThousandths(dialogs::thousandthsToMm(t)), t);
        QCOMPARE(dialogs::thousandthsToMm(1000), 25.4);
        QCOMPARE(dialogs::mmToThousandths(25.4), 1000);
        QCOMPARE(dialogs::mmToThousandths(254.0), 10000);
    }

    // The real dialog, confirmed untouched, must hand back the very margins it
    // was given, though it shows them rounded in its own unit.
    void realPageDialogKeepsUntouchedMargins_data()
    {
        QTest::addColumn<int>("flags");
        // The row names tie 8 to millimetres and 4 to inches.
        QTest::newRow("millimetres") << 2 + 8;
        QTest::newRow("inches") << 2 + 4;
    }
    void realPageDialogKeepsUntouchedMargins()
    {
        QFETCH(int, flags);
        // Scripting is turned off so the real dialog opens.
        answers::setScripted(false);
        cmDlg.Flags = flags;
        cmDlg.MarginLeft = 393;
        cmDlg.MarginTop = 1000;
        cmDlg.MarginRight = 777;
        cmDlg.MarginBottom = 5;
        bool clicked = false;
        // The zero timer fires once the modal dialog's own event loop runs, then accepts the
        // dialog unchanged. clicked shows a dialog was really found.
        QTimer::singleShot(0, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (auto *d = qobject_cast<QDialog *>(w)) {
                clicked = true;
                d->accept();
            }
        });
        cmDlg.ShowPageSetup();
        QVERIFY(clicked);
        // 393 thousandths is about 9.98 mm, which the dialog shows rounded, yet the value must
        // come back unchanged.
        QCOMPARE((QList<int>{cmDlg.MarginLeft, cmDlg.MarginTop, cmDlg.MarginRight, cmDlg.MarginBottom}),
                 (QList<int>{393, 1000, 777, 5}));
    }

    void printerTakesTheChosenSettings()
    {
        cmDlg.Flags = 0x200051;
        // The answer starts with OK and then lists key=value and bare options, separated by
        // commas.
        answers::queue(QStringLiteral("OK,copies=3,landscape,grayscale,paper=Letter"));
        cmDlg.ShowPrinter();
        QCOMPARE(answers::last().question.title, QStringLiteral("Print Setup"));
        QCOMPARE(Printer().copyCount(), 3);
        QCOMPARE(Printer().pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(Printer().colorMode(), QPrinter::GrayScale);
        QCOMPARE(Printer().pageLayout().pageSize().id(), QPageSize::Letter);
        // A printer that is not installed leaves the printer as it was.
        const QString before = Printer().printerName();
        // The unknown printer name is ignored, but the portrait setting in the same answer still
        // takes effect.
        answers::queue(QStringLiteral("No Such Printer,portrait"));
        cmDlg.ShowPrinter();
        QCOMPARE(Printer().printerName(), before);
        QCOMPARE(Printer().pageLayout().orientation(), QPageLayout::Portrait);
    }

    void defaultNameTooLongFails()
    {
        // A 261-character proposed name makes both Save and Open raise error 5 before asking
        // anything. With MultiSelect set, Open with the same name succeeds.
        cmDlg.DefaultFilename = QString(261, u'x');
        QCOMPARE(errorOf([] { cmDlg.ShowSave(); }), 5);
        QCOMPARE(errorOf([] { cmDlg.ShowOpen(); }), 5);
        QVERIFY(answers::asked().isEmpty()); // failed before the dialog
        cmDlg.MultiSelect = true;
        answers::queue(QStringLiteral("/x/y.rtf"));
        QCOMPARE(errorOf([] { cmDlg.ShowOpen(); }), 0);
    }

    void filterForm_data()
    {
        // Each description and pattern pair becomes the text before any parenthesis, followed by
        // the pattern in parentheses, with semicolons turned into spaces. A missing pattern gives
        // "(*)", and a missing trailing bar changes nothing.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("program filter") << kFilter
                                        << QStringList{"CFile (*.rtf)", "RichText (*.rtf)", "Text (*.txt)",
                                                       "Log (*.log)", "All (*.*)"};
        QTest::newRow("several patterns") << "Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|GIF Images (*.gif)|*.gif|"
                                          << QStringList{"Bitmaps (*.bmp *.dib)", "GIF Images (*.gif)"};
        QTest::newRow("no bar") << "Text" << QStringList{"Text (*)"};
        QTest::newRow("no trailing bar") << "Log|*.log" << QStringList{"Log (*.log)"};
    }
    void filterForm()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(dialogs::nameFilters(filter), qt);
    }
};

// QTEST_MAIN builds the QApplication and runs every private slot in turn.
QTEST_MAIN(TestEpCmDlg)
#include "tst_epCmDlg.moc"
