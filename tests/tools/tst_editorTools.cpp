// The small editor tools on the active CFile: go to line, the CFile's
// statistics, date and time insertion with its undo, the character table, the
// log fonts window, and the menu items that open them.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include "common/cfilefixture.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "editor/modEditorNbr.h"
#include "platform/answers.h"
#include "platform/dateformat.h"
#include "platform/forms.h"
#include "platform/richtext.h"
#include "platform/timers.h"
#include "shell/frmMDI.h"
#include "tools/frmDocInfo.h"
#include "tools/frmGoTo.h"
#include "tools/frmLogFonts.h"
#include "tools/frmSymbols.h"
#include "tools/frmTimeDate.h"
#include "tools/modEditorTools.h"

using namespace vt;

using vttest::newCFile;
using vttest::triggerItem;

namespace {

// Saturday 7 March 2026, 14:05:09.
const QDateTime kMoment(QDate(2026, 3, 7), QTime(14, 5, 9));

// Calls isLoaded first, so instance() is only reached for a form that the finished test actually
// opened. Cleanup can then run the same list of forms after every test.
template <class T>
void unloadIfLoaded()
{
    if (T::isLoaded())
        delete T::instance();
}

// Chooses a line of a list as a click does.
void choose(QListWidget *list, int row)
{
    // setCurrentRow makes the row current, and the check confirms that it also became selected,
    // because the insert handlers act on the chosen line. A failure here is recorded, but QVERIFY
    // returns only from choose, so the calling test carries on.
    list->setCurrentRow(row);
    QVERIFY(list->currentItem()->isSelected());
}

} // namespace

// Qt Test runs each private slot as a test function. init and cleanup wrap every one of them, so
// each test gets a fresh editor, the tools installed, a 1000 by 800 main window and a clock pinned
// to kMoment.
class TestEditorTools : public QObject {
    Q_OBJECT

private slots:
    // Setting the default locale to US English once, before any test, lets day and month names
    // such as Saturday and Mar be compared against fixed English strings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init()
    {
        vttest::startEditor();
        installEditorTools();
        frmMDI::get()->resize(1000, 800);
        // After setFixedNow, the tools read kMoment, 14:05:09 on 7 March 2026, as the current
        // time, so every expected date string can be written out literally.
        setFixedNow(kMoment);
    }
    void cleanup()
    {
        // Each tool form still open is deleted so that none is carried into the next test. Then
        // the fixed time is cleared with a null QDateTime, the tools are uninstalled and the
        // editor is stopped.
        unloadIfLoaded<frmGoTo>();
        unloadIfLoaded<frmDocInfo>();
        unloadIfLoaded<frmTimeDate>();
        unloadIfLoaded<frmSymbols>();
        unloadIfLoaded<frmLogFonts>();
        setFixedNow(QDateTime());
        installTools(nullptr);
        vttest::stopEditor();
    }

    // Each row formats kMoment with one pattern. d, m and y give day, month and year, while n
    // gives minutes. A doubled code pads to two digits (m gives 3, mm gives 03), three letters
    // give a short name and four give the full name.
    void customFormatCodes_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("d") << "d" << "7";
        QTest::newRow("dd") << "dd" << "07";
        QTest::newRow("ddd") << "ddd" << "Sat";
        QTest::newRow("dddd") << "dddd" << "Saturday";
        QTest::newRow("m") << "m" << "3";
        QTest::newRow("mm") << "mm" << "03";
        QTest::newRow("mmm") << "mmm" << "Mar";
        QTest::newRow("mmmm") << "mmmm" << "March";
        QTest::newRow("yy") << "yy" << "26";
        QTest::newRow("yyyy") << "yyyy" << "2026";
        QTest::newRow("h") << "h" << "14";
        QTest::newRow("hh") << "hh" << "14";
        QTest::newRow("n") << "n" << "5";
        QTest::newRow("nn") << "nn" << "05";
        QTest::newRow("s") << "s" << "9";
        QTest::newRow("ss") << "ss" << "09";
        // AM/PM turns the hour to 12-hour form: 14 becomes 2 and the marker becomes PM. The
        // lowercase am/pm marker comes out lowercase.
        QTest::newRow("AM/PM") << "h AM/PM" << "2 PM";
        QTest::newRow("am/pm") << "hh:nn am/pm" << "02:05 pm";
        // mm reads as minutes only when it follows an hour code: "hh:mm" gives 14:05. In "mm/dd
        // hh" the mm comes before the hour, so it stays the month, 03.
        QTest::newRow("minutes after an hour") << "hh:mm" << "14:05";
        QTest::newRow("month not after an hour") << "mm/dd hh" << "03/07 14";
        // Double-quoted text and a backslash-escaped letter are copied literally, so "\"Day\" d
        // \\d" gives Day, then the day 7, then a plain d.
        QTest::newRow("quoted and escaped") << "\"Day\" d \\d" << "Day 7 d";
        QTest::newRow("mixed") << "dddd, mmmm d, yyyy" << "Saturday, March 7, 2026";
    }
    void customFormatCodes()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatDateTime(kMoment, pattern), expected);
    }

    // standardDateLines must give these thirteen strings for kMoment, in this order. The dialog's
    // list must then hold the same thirteen, ending with the 12-hour time with seconds at index
    // 12.
    void thirteenStandardLines()
    {
        const QStringList expected{"07/03/26",       "07 March 2026",  "07 March, 2026", "March 07, 2026",
                                   "07/Mar/26",      "March, 26",      "Mar/26",         "07/03/26 14:05",
                                   "07/03/26 14:05:09", "14:05",       "14:05:09",       "02:05 PM",
                                   "02:05:09 PM"};
        QCOMPARE(standardDateLines(kMoment), expected);
        // A CFile is opened first because, with none open, the menu item only shows a notice (see
        // noCFileNotices).
        newCFile(QString());
        triggerItem("mnuInsertTimeDate");
        QVERIFY(frmTimeDate::isLoaded() && frmTimeDate::instance()->isVisible());
        QListWidget *list = frmTimeDate::instance()->lstDates;
        QCOMPARE(list->count(), 13);
        QCOMPARE(list->item(12)->text(), expected.last());
    }

    // caretBefore places the caret before the dialog opens. caret is the expected SelStart after
    // Go. In "one\r\ntwo\r\nthree" each CRLF is two characters, so the text is 15 long and End
    // lands at 15.
    void goToLine_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("caretBefore");
        QTest::addColumn<int>("caret");      // -1: the caret stays and the dialog too
        QTest::addColumn<QString>("message");
        // "one\r\ntwo\r\nthree": lines start at 0, 5 and 10.
        QTest::newRow("line 1") << "GotoLine" << "1" << 12 << 0 << "";
        QTest::newRow("middle line") << "GotoLine" << "2" << 0 << 5 << "";
        QTest::newRow("last line") << "GotoLine" << "3" << 0 << 10 << "";
        QTest::newRow("one past the last") << "GotoLine" << "4" << 0 << -1 << "Invalid line!";
        QTest::newRow("below zero") << "GotoLine" << "-3" << 0 << -1 << "Invalid line!";
        QTest::newRow("zero: the caret's line") << "GotoLine" << "0" << 7 << 5 << "";
        QTest::newRow("2.5 rounds to line 3") << "GotoLine" << "2.5" << 0 << 10 << "";
        QTest::newRow("not a number") << "GotoLine" << "abc" << 0 << -1 << "Not a line number !";
        QTest::newRow("start") << "GotoStart" << "" << 12 << 0 << "";
        QTest::newRow("end") << "GoToEnd" << "" << 0 << 15 << "";
    }
    void goToLine()
    {
        QFETCH(QString, option);
        QFETCH(QString, entry);
        QFETCH(int, caretBefore);
        QFETCH(int, caret);
        QFETCH(QString, message);
        RichTextBox *box = newCFile(QStringLiteral("one\r\ntwo\r\nthree"));
        box->SetSelStart(caretBefore);
        triggerItem("mnuSearchGoTo");
        QVERIFY(frmGoTo::isLoaded());
        frmGoTo *dlg = frmGoTo::instance();
        // The dialog opens with the line option checked and the focus in txtGo.
        QVERIFY(dlg->GotoLine->isChecked());
        // The digits the user types first go into the line box.
        QCOMPARE(dlg->focusWidget(), static_cast<QWidget *>(dlg->txtGo));
        QVERIFY(!dlg->cmdGo->isEnabled()); // an empty line number
        // The radio button is found by object name, so each option value must match an objectName
        // exactly, including the GoToEnd casing.
        dlg->findChild<QRadioButton *>(option)->click();
        // Start and End need no number.
        QCOMPARE(dlg->cmdGo->isEnabled(), option != u"GotoLine");
        // Even an empty entry leaves Go enabled in the Start and End rows, because those options
        // need no number.
        dlg->txtGo->setText(entry);
        QVERIFY(dlg->cmdGo->isEnabled());
        // The count of questions asked before the click lets the success branch show that no
        // message was added.
        const int asked = int(answers::asked().size());
        dlg->cmdGo->click();
        // A rejected entry leaves the caret where it was, records the message under the dialog's
        // title, and keeps the dialog loaded and not unloading, so the user can correct the
        // number.
        if (caret < 0) {
            QCOMPARE(box->SelStart(), caretBefore);
            QCOMPARE(answers::last().question.text, message);
            QCOMPARE(answers::last().question.title, QStringLiteral("Vantrell - Go To . . ."));
            QVERIFY(frmGoTo::isLoaded() && !dlg->isUnloading());
        } else {
            QCOMPARE(box->SelStart(), caret);
            QCOMPARE(int(answers::asked().size()), asked);
        }
    }

    void timeDateInsertAndUndo()
    {
        RichTextBox *box = newCFile(QStringLiteral("AB"));
        triggerItem("mnuInsertTimeDate");
        frmTimeDate *dlg = frmTimeDate::instance();
        QVERIFY(!dlg->cmdUndo->isEnabled());

        // Nothing chosen: nothing inserted, the selection kept, nothing counted.
        box->SetSelStart(0);
        box->SetSelLength(1);
        dlg->cmdInsert->click();
        QCOMPARE(box->Text(), QStringLiteral("AB"));
        QCOMPARE(box->SelLength(), 1);
        QCOMPARE(dlg->InsertCount, int16_t(0));

        // One insertion, undone: gone, Undo Inser disabled, a second Undo does nothing.
        box->SetSelStart(1);
        box->SetSelLength(0);
        // Row 9 of the standard lines is "14:05". It is inserted at caret 1, between A and B.
        choose(dlg->lstDates, 9);
        dlg->cmdInsert->click();
        QCOMPARE(box->Text(), QStringLiteral("A14:05B"));
        QVERIFY(dlg->cmdUndo->isEnabled());
        dlg->cmdUndo->click();
        QCOMPARE(box->Text(), QStringLiteral("AB"));
        QVERIFY(!dlg->cmdUndo->isEnabled());
        // The handler is called directly because the button is disabled. This shows that a second
        // undo does nothing in the handler itself, not just that the button blocks it.
        dlg->cmdUndo_Click();
        QCOMPARE(box->Text(), QStringLiteral("AB"));

        // Two insertions: Undo refuses and stays enabled.
        dlg->cmdInsert->click();
        dlg->cmdInsert->click();
        const QString two = box->Text();
        QCOMPARE(two, QStringLiteral("A14:0514:05B"));
        answers::queue(QStringLiteral("OK"));
        dlg->cmdUndo->click();
        QCOMPARE(answers::last().question.text, QStringLiteral("Can not undo insert.!\r\nThere are to many insers."));
        QCOMPARE(box->Text(), two);
        QVERIFY(dlg->cmdUndo->isEnabled());
    }

    void timeDateDoubleClickAndCustomSample()
    {
        RichTextBox *box = newCFile(QString());
        triggerItem("mnuInsertTimeDate");
        frmTimeDate *dlg = frmTimeDate::instance();
        choose(dlg->lstDates, 0);
        dlg->lstDates_DblClick();
        QCOMPARE(box->Text(), QStringLiteral("07/03/26"));
        QVERIFY(!dlg->cmdUndo->isEnabled());
        QVERIFY(!dlg->InsertDone);

        // The sample follows the text as it stood before each key.
        dlg->show();
        dlg->txtCustom->clear();
        // The sample lags one key behind: after typing yyyy it shows the format of "yyy". The End
        // key changes no text but refreshes the sample to "2026".
        QTest::keyClicks(dlg->txtCustom, QStringLiteral("yyyy"));
        QCOMPARE(dlg->lblSample->text(), formatDateTime(kMoment, QStringLiteral("yyy")));
        QTest::keyClick(dlg->txtCustom, Qt::Key_End);
        QCOMPARE(dlg->lblSample->text(), QStringLiteral("2026"));
        // The custom pattern's result goes in after the earlier insertion. InsertCount becomes 1,
        // since the double-click insertion was not counted.
        dlg->cmdInsCusFor->click();
        QCOMPARE(box->Text(), QStringLiteral("07/03/262026"));
        QCOMPARE(dlg->InsertCount, int16_t(1));
    }

    void symbolLines_data()
    {
        // Each line holds the code in decimal, two hex digits, then either a Ctrl key,
        // abbreviation and name for codes below 32, or "Print As" with the character between bars.
        // Code 128 prints U+20AC, not U+0080.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("line");
        QTest::newRow("0") << 0 << "     0     00    Ctrl-@  NUL Null";
        QTest::newRow("10") << 10 << "   10     0A    Ctrl-J  LF Line Feed";
        QTest::newRow("31") << 31 << "   31     1F    Ctrl-_  US Unit Separator";
        QTest::newRow("65") << 65 << "   65     41    Print As |A|";
        QTest::newRow("128") << 128 << " 128     80    Print As |\u20AC|";
        QTest::newRow("255") << 255 << " 255     FF    Print As |\u00FF|";
    }
    void symbolLines()
    {
        QFETCH(int, code);
        QFETCH(QString, line);
        QCOMPARE(symbolLine(code), line);
    }

    void symbolInsertion()
    {
        RichTextBox *box = newCFile(QStringLiteral("xyz"));
        triggerItem("mnuInsertSymbols");
        frmSymbols *dlg = frmSymbols::instance();
        // The list holds 256 lines, one per code from 0 to 255, so the row number equals the code.
        QCOMPARE(dlg->lstSymbols->count(), 256);

        // Nothing chosen, and the NUL line: the text and selection stay.
        box->SetSelStart(1);
        box->SetSelLength(1);
        dlg->cmdInsert->click();
        choose(dlg->lstSymbols, 0);
        answers::queue(QStringLiteral("OK"));
        dlg->cmdInsert->click();
        QCOMPARE(box->Text(), QStringLiteral("xyz"));
        QCOMPARE(box->SelLength(), 1);
        QVERIFY(!box->Text().contains(QChar(0)));

        // A letter replaces the selection, and one undo takes it back.
        choose(dlg->lstSymbols, 65);
        dlg->cmdInsert->click();
        QCOMPARE(box->Text(), QStringLiteral("xAz"));
        box->Undo();
        QCOMPARE(box->Text(), QStringLiteral("xyz"));

        // A line feed breaks the line.
        box->SetSelStart(1);
        box->SetSelLength(0);
        choose(dlg->lstSymbols, 10);
        dlg->lstSymbols_DblClick();
        QCOMPARE(box->GetLineCount(), 2);
    }

    void documentInformation()
    {
        // Both files hold the same 9 bytes, so the size label reads "9 bytes" and the different
        // icons can only come from the file extension.
        QTemporaryDir dir;
        const QString rtfPath = dir.filePath(QStringLiteral("shots.rtf"));
        const QString txtPath = dir.filePath(QStringLiteral("notes.txt"));
        for (const QString &path : {rtfPath, txtPath}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("{\\rtf1 x}");
        }
        // With the caption set to the file's path, the name, size and date are read from that file
        // on disk. The word and line counts come from the box: "one two\r\nthree" has 3 words on 2
        // lines.
        RichTextBox *box = newCFile(QStringLiteral("one two\r\nthree"));
        ActiveForm()->SetCaption(rtfPath);
        triggerItem("mnuViewDocumentProperties");
        frmDocInfo *info = frmDocInfo::instance();
        QVERIFY(info->isVisible());
        const QString rtfIcon = info->iconName;
        QVERIFY(!rtfIcon.isEmpty());
        info->Picture1_Paint();
        QCOMPARE(info->iconPath, rtfPath); // the lookup leaves the stored path alone
        QCOMPARE(info->lblName->text(), QStringLiteral("shots.rtf"));
        QCOMPARE(info->lblSize->text(), QStringLiteral("9 bytes"));
        QCOMPARE(info->lblWordCount->text(), QStringLiteral("3"));
        QCOMPARE(info->lblNLines->text(), QStringLiteral("2"));
        // The character count is compared with TextLength rather than a fixed number.
        QCOMPARE(info->lblChr->text(), QString::number(box->TextLength()));
        QVERIFY(info->lblDate[1]->text() != QStringLiteral("00/00/0000 00:00:00"));
        info->cmdClose->click();
        // The check polls, because the form may unload only after the click returns.
        QTRY_VERIFY(!frmDocInfo::isLoaded());

        // Another file type, another icon.
        ActiveForm()->SetCaption(txtPath);
        triggerItem("mnuViewDocumentProperties");
        QVERIFY(frmDocInfo::instance()->iconName != rtfIcon);
    }

    void noCFileNotices_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("time and date") << "mnuInsertTimeDate";
        QTest::newRow("symbols") << "mnuInsertSymbols";
        QTest::newRow("property") << "mnuViewDocumentProperties";
    }
    // init opens no CFile, so each of these items shows the same notice and loads none of the
    // three forms.
    void noCFileNotices()
    {
        QFETCH(QString, item);
        triggerItem(qPrintable(item));
        QCOMPARE(answers::last().question.text, QStringLiteral("No Open CFile !"));
        QCOMPARE(answers::last().question.title, QStringLiteral("Jotrix"));
        QVERIFY(!frmTimeDate::isLoaded() && !frmSymbols::isLoaded() && !frmDocInfo::isLoaded());
    }

    void logFontsWindow()
    {
        // The whole text is set to a 14-point bold font, and the Keyboard tab is expected to show
        // that font on opening. The family is checked only by its start, case-insensitively.
        RichTextBox *box = newCFile(QStringLiteral("log"));
        QFont font(QStringLiteral("Courier New"));
        font.setPointSize(14);
        font.setBold(true);
        box->selectAll();
        box->setCurrentFont(font);
        triggerItem("mnuLogFont");
        frmLogFonts *w = frmLogFonts::instance();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Interface Fonts"));

        // The Keyboard tab shows the font the next log line is written in.
        QCOMPARE(w->cmbSize->currentText(), QStringLiteral("14"));
        QVERIFY(w->optFonType[2]->isChecked());
        QVERIFY(w->cmbFont->currentText().startsWith(QStringLiteral("Courier"), Qt::CaseInsensitive));
        // On opening, Save and Frame1 are disabled.
        QVERIFY(!w->cmdSave->isEnabled() && !w->Frame1->isEnabled());

        // picTabs[0] is shown only while tab 0 is current. Each other tab hides it, and returning
        // to tab 0 shows it again.
        QVERIFY(w->picTabs[0]->isVisible());
        for (int tab : {1, 2, 3}) {
            w->tbsMain->setCurrentIndex(tab);
            QVERIFY(!w->picTabs[0]->isVisible());
        }
        w->tbsMain->setCurrentIndex(0);
        QVERIFY(w->picTabs[0]->isVisible());

        w->cmdClose->click();
        QTRY_VERIFY(!frmLogFonts::isLoaded());
    }
};

// QTEST_MAIN supplies main and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestEditorTools)
#include "tst_editorTools.moc"
