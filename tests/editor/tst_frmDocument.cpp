// The CFile window: changed flag, close question, keys, line counter, the
// view settings of start-up and the main window's close.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include "common/cfilefixture.h"
#include "common/files.h"
#include "editor/frmDocument.h"
#include "editor/modCapFmt.h"
#include "editor/modDocCommands.h"
#include "editor/modDocument.h"
#include "editor/modMDIView.h"
#include "platform/answers.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "platform/msgbox.h"
#include "shell/frmMDI.h"
#include "shell/modApi.h"
#include "shell/modMain.h"
#include "shell/modShared.h"

using namespace vt;
using vttest::boxTexts;

namespace {
// Creates a CFile with CreateNewCFile and returns ActiveForm afterwards, so the caller gets the
// new window only because creation makes it the active one; a caller that might get none checks
// the pointer before use.
frmDocument *newCFile()
{
    CreateNewCFile();
    return ActiveForm();
}
// Reads the stored window state of CFiles from the "CFile" section of the settings; the close
// tests use it to see whether a close wrote the state, expecting no value after a cancelled close
// and "0" after a completed one.
QString stateSetting() { return GetSetting(AppTitle, QStringLiteral("CFile"), QStringLiteral("CFileState")); }
// Text of the main window's line panel, in the form "Line:<caret line> tot:<line count>" that
// lineCountPanel asserts, with thousands grouped once counts reach four digits.
QString linePanel() { return frmMDI::get()->sxbLines->text(); }
} // namespace

// Each slot runs on an editor started afresh by init and stopped by cleanup, so windows, stored
// settings, queued answers and recorded questions do not carry from one test to the next.
class TestFrmDocument : public QObject {
    Q_OBJECT
    vttest::EditorFakes *fakes = nullptr;

private slots:
    // startEditor returns the fakes by reference; the pointer is kept so each slot can read what
    // they recorded (serial text sent, remote refreshes and panes, device notes), and it is valid
    // only until cleanup calls stopEditor.
    void init() { fakes = &vttest::startEditor(); }
    void cleanup() { vttest::stopEditor(); }

    // A typed edit sets bChanged and closing then asks the save question; answers::queue answers
    // that question in place of a dialog, and answers::last records its text, title and buttons.
    void typingMarksChangedAndCloseAsks()
    {
        frmDocument *doc = newCFile();
        QVERIFY(doc);
        QCOMPARE(doc->Caption(), QStringLiteral("CFile1"));
        QCOMPARE(doc->Tag, QStringLiteral("CFile1"));
        QVERIFY(!doc->bChanged);
        // keyClicks goes through the text box's key handling, so the changed flag comes from the
        // same path a user's typing takes, not from a direct SetText.
        QTest::keyClicks(doc->rtfText, QStringLiteral("12.5 fps"));
        QVERIFY(doc->bChanged);

        // Cancel keeps the window, its text and the stored window state.
        answers::queue(QStringLiteral("Cancel"));
        // close() returns false when the question is cancelled; the window must stay active, keep
        // its text and still count as changed.
        QVERIFY(!doc->close());
        const answers::Record q = answers::last();
        QCOMPARE(q.question.text, QStringLiteral("File CFile1 has changed !\r\nSave changes ?"));
        QCOMPARE(q.question.title, QStringLiteral("Vantrell"));
        QCOMPARE(q.question.buttons, (QStringList{"Yes", "No", "Cancel"}));
        QCOMPARE(ActiveForm(), doc);
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("12.5 fps"));
        QVERIFY(doc->bChanged);
        QVERIFY(stateSetting().isEmpty());

        // No lets it go without saving, and the state is kept for the next one.
        answers::queue(QStringLiteral("No"));
        QVERIFY(doc->close());
        // No closes the window without writing a file, so no form is active and the open-CFile
        // count drops to zero; the completed close also writes the window state and refreshes the
        // remote view at least once.
        QVERIFY(!ActiveForm());
        QCOMPARE(numOfCFIles(), int16_t(0));
        QCOMPARE(stateSetting(), QStringLiteral("0"));
        QVERIFY(fakes->remote.refreshes > 0);
    }

    // Typing one character and deleting it leaves bChanged set but the text empty; unload still
    // closes and asks nothing, so the question rests on the text being empty and not only on the
    // flag.
    void emptiedOrUnchangedClosesWithoutQuestion()
    {
        frmDocument *doc = newCFile();
        QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
        QTest::keyClick(doc->rtfText, Qt::Key_Backspace);
        QVERIFY(doc->bChanged);
        QVERIFY(doc->unload(vbFormCode));
        QVERIFY(answers::asked().isEmpty());
    }

    // A stored state of "2" is applied when the CFile is made, as WindowState shows; closing the
    // window while its sub-window is minimised must leave that stored value as it was.
    void minimizedCloseKeepsStoredState()
    {
        SaveSetting(AppTitle, QStringLiteral("CFile"), QStringLiteral("CFileState"), QStringLiteral("2"));
        frmDocument *doc = newCFile();
        QCOMPARE(doc->WindowState(), 2);
        doc->subWindow()->showMinimized();
        QVERIFY(doc->unload(vbFormCode));
        QCOMPARE(stateSetting(), QStringLiteral("2"));
    }

    // Yes on a CFile never saved leads on to the Save As dialog, recorded as the second question,
    // of kind "save", proposing the caption plus ".rtf"; cancelling that dialog makes unload
    // return false.
    void yesOnNeverSavedProposesRtfAndCancelKeeps()
    {
        frmDocument *doc = newCFile();
        QTest::keyClicks(doc->rtfText, QStringLiteral("shot 1"));
        answers::queue(QStringLiteral("Yes"));
        answers::queue(QStringLiteral("Cancel")); // the Save As dialog
        QVERIFY(!doc->unload(vbFormCode));
        const auto &asked = answers::asked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[1].question.kind, QStringLiteral("save"));
        QVERIFY(asked[1].question.text.contains(QStringLiteral("File name: CFile1.rtf")));
        // The cancelled save keeps the window, its name and its changes, and
        // reports nothing.
        QCOMPARE(ActiveForm(), doc);
        QCOMPARE(doc->Caption(), QStringLiteral("CFile1"));
        QVERIFY(doc->bChanged);
    }

    // Two named CFiles with docB active: unloading the inactive docA must ask about docA by its
    // path and write a.txt with its text, while b.txt stays unwritten and docB stays active and
    // changed. SetCaption only renames, so neither file exists before a save.
    void closingInactiveCFileSavesThatOne()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a.txt"));
        const QString b = dir.filePath(QStringLiteral("b.txt"));
        frmDocument *docA = newCFile();
        QTest::keyClicks(docA->rtfText, QStringLiteral("alpha"));
        docA->SetCaption(a);
        frmDocument *docB = newCFile();
        QTest::keyClicks(docB->rtfText, QStringLiteral("bravo"));
        docB->SetCaption(b);
        QCOMPARE(ActiveForm(), docB);

        answers::queue(QStringLiteral("Yes"));
        QVERIFY(docA->unload(vbFormCode));
        QVERIFY(answers::last().question.text.startsWith(QStringLiteral("File ") + a));
        QFile fa(a);
        QVERIFY(fa.open(QIODevice::ReadOnly));
        QCOMPARE(fa.readAll(), QByteArray("alpha"));
        QVERIFY(!QFile::exists(b));
        QCOMPARE(ActiveForm(), docB);
        QVERIFY(docB->bChanged);
    }

    // The main window's unload asks each changed CFile in turn, CFile2 first as boxTexts shows; No
    // lets CFile2 close unsaved, and Cancel on CFile1 refuses the whole unload, so the main window
    // stays loaded with only CFile1 open after exactly two questions.
    void mainWindowCloseAsksEachCFileAndCancelKeepsIt()
    {
        frmDocument *one = newCFile();
        QTest::keyClicks(one->rtfText, QStringLiteral("one"));
        frmDocument *two = newCFile();
        QTest::keyClicks(two->rtfText, QStringLiteral("two"));
        answers::queue(QStringLiteral("No"));     // CFile2 goes unsaved
        answers::queue(QStringLiteral("Cancel")); // CFile1 stays
        QVERIFY(!frmMDI::get()->unload(vbFormCode));
        QVERIFY(frmMDI::isLoaded());
        QCOMPARE(openCFiles(), QList<frmDocument *>{one});
        QCOMPARE(boxTexts().size(), 2);
        QVERIFY(boxTexts()[0].contains(QStringLiteral("CFile2")));
    }

    // shoot is put into RxRoute[1] and softEdit into SoftEdit before one key is pressed; sent is
    // what the fake serial port must have received, caretMoved whether the caret left offset 3,
    // and panes the pane numbers the remote view was asked to show.
    void functionKeysAndShootModeKeys_data()
    {
        QTest::addColumn<bool>("shoot");
        QTest::addColumn<bool>("softEdit");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<bool>("caretMoved");
        QTest::addColumn<QList<int>>("panes");
        // In shoot mode without SoftEdit an arrow key is sent to the port and the caret stays;
        // with SoftEdit, or in edit mode, the same key only moves the caret and nothing is sent.
        QTest::newRow("shoot, Left sends ^L") << true << false << int(Qt::Key_Left) << 0 << QStringLiteral("\x0C") << false << QList<int>{};
        QTest::newRow("shoot, Up sends ^U") << true << false << int(Qt::Key_Up) << 0 << QStringLiteral("\x15") << false << QList<int>{};
        QTest::newRow("shoot, SoftEdit: Left moves") << true << true << int(Qt::Key_Left) << 0 << QString() << true << QList<int>{};
        QTest::newRow("edit mode: Left moves") << false << false << int(Qt::Key_Left) << 0 << QString() << true << QList<int>{};
        // F4 and F5 without a modifier each ask the remote view for one pane; Shift+F4, or F4 with
        // SoftEdit set, sends nothing and asks for no pane.
        QTest::newRow("F4 shows the keys pane") << false << false << int(Qt::Key_F4) << 0 << QString() << false << QList<int>{2};
        QTest::newRow("F5 shows the command list") << false << false << int(Qt::Key_F5) << 0 << QString() << false << QList<int>{1};
        QTest::newRow("Shift+F4 does nothing") << false << false << int(Qt::Key_F4) << int(Qt::ShiftModifier) << QString() << false << QList<int>{};
        QTest::newRow("F4 with SoftEdit does nothing") << false << true << int(Qt::Key_F4) << 0 << QString() << false << QList<int>{};
    }
    void functionKeysAndShootModeKeys()
    {
        QFETCH(bool, shoot);
        QFETCH(bool, softEdit);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, sent);
        QFETCH(bool, caretMoved);
        QFETCH(QList<int>, panes);
        frmDocument *doc = newCFile();
        // The caret is put at offset 3, the end of "abc", so a Left that moves it leaves SelStart
        // at 2 and caretMoved true.
        doc->rtfText->SetText(QStringLiteral("abc"));
        doc->rtfText->SetSelStart(3);
        // The fake port is marked open in every row, so whether a key is sent depends only on the
        // mode columns.
        fakes->serial.open = true;
        RxRoute[1] = shoot;
        SoftEdit = softEdit;
        QTest::keyClick(doc->rtfText, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(fakes->serial.sent, sent);
        QCOMPARE(doc->rtfText->SelStart() != 3, caretMoved);
        QCOMPARE(fakes->remote.panes, panes);
    }

    // F1 and F2 each record one device-note request, (3, 0) and (3, 1); Ctrl+F1 records none, and
    // none of the three keys puts text into the CFile.
    void f1AndF2ShowTheDeviceNotes()
    {
        frmDocument *doc = newCFile();
        QTest::keyClick(doc->rtfText, Qt::Key_F1);
        QTest::keyClick(doc->rtfText, Qt::Key_F2);
        QTest::keyClick(doc->rtfText, Qt::Key_F1, Qt::ControlModifier);
        QCOMPARE(fakes->notes.notes, (QList<QPair<int, int>>{{3, 0}, {3, 1}}));
        QVERIFY(doc->rtfText->Text().isEmpty());
    }

    void shootModeTypingGoesToTheChronograph()
    {
        frmDocument *doc = newCFile();
        doc->rtfText->SetText(QStringLiteral("line 1"));
        doc->rtfText->SetSelStart(0);
        RxRoute[1] = true;
        fakes->serial.open = true;
        QTest::keyClicks(doc->rtfText, QStringLiteral("D"));
        QCOMPARE(fakes->serial.sent, QStringLiteral("D"));
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("line 1"));
        QCOMPARE(doc->rtfText->SelStart(), 6); // the echo lands at the end
    }

    // Text is inserted with a set font name, size 14 and colour (200, 0, 0); a click at (5, 5)
    // lands in it, and the main window's format controls must then show those three values.
    void clickShowsTheSelectionFormat()
    {
        frmDocument *doc = newCFile();
        RichTextBox *box = doc->rtfText;
        box->SetSelFontName(QStringLiteral("DejaVu Serif"));
        box->SetSelFontSize(14);
        box->SetSelColor(QColor(200, 0, 0));
        box->SetSelText(QStringLiteral("812 fps"));
        // Read after the setup, so only the refresh caused by the click is counted: exactly one
        // more.
        const int before = fakes->remote.refreshes;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        frmMDI *mdi = frmMDI::get();
        QCOMPARE(mdi->cboFontSize->currentText(), QStringLiteral("14"));
        QCOMPARE(mdi->cboFontName->currentText(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(mdi->txtFontColors->palette().color(QPalette::Text), QColor(200, 0, 0));
        QCOMPARE(fakes->remote.refreshes, before + 1);
    }

    // The live view, as a terminal: a view that shows the end follows new
    // lines whatever the caret and the selection (a click into the CFile, a
    // Find's hit), and they stay where the user put them; a view scrolled up
    // stays where it is.
    void liveViewFollowsNewShots()
    {
        frmDocument *doc = newCFile();
        RichTextBox *box = doc->rtfText;
        QScrollBar *vbar = box->verticalScrollBar();
        // shot numbers the appended lines, each formatted with five zero-padded digits, so the
        // first is "CAP:00001 812.5 f/s" followed by CR LF, and each must be accepted by
        // appendToCFile.
        int shot = 0;
        const auto shots = [&](int n) {
            for (int k = 0; k < n; ++k)
                QVERIFY(appendToCFile(doc, QStringLiteral("CAP:%1 812.5 f/s\r\n").arg(++shot, 5, 10, QLatin1Char('0'))));
        };
        // The newest line stands in the view, laid out or not.
        const auto showsLast = [box] {
            // A cursor at the end moved back one block skips the block after the last line break
            // and stands on the newest shot; that line counts as shown when the centre of its
            // cursor rectangle lies inside the viewport.
            QTextCursor end(box->document());
            end.movePosition(QTextCursor::End);
            end.movePosition(QTextCursor::PreviousBlock);
            return box->viewport()->rect().contains(box->cursorRect(end).center());
        };
        // A hundred lines are more than the viewport holds, so the scroll bar has a range and the
        // view must sit at its maximum.
        shots(100);
        QVERIFY(vbar->maximum() > 0);
        QCOMPARE(vbar->value(), vbar->maximum());
        QVERIFY(showsLast());

        // A click halfway down the viewport puts the caret inside the text, neither at 0 nor at
        // the end, as a user's click into the CFile would.
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, box->viewport()->height() / 2));
        const int caret = box->SelStart();
        QVERIFY(caret > 0 && caret < box->TextLength());
        shots(20);
        QCOMPARE(vbar->value(), vbar->maximum());
        QVERIFY(showsLast());
        QCOMPARE(box->SelStart(), caret);
        QCOMPARE(box->SelLength(), 0);

        // A nine-character selection 40 characters before the end stands for a Find hit; appending
        // must keep both its text and its length.
        box->SetSelStart(box->TextLength() - 40);
        box->SetSelLength(9);
        const QString hit = box->SelText();
        shots(20);
        QCOMPARE(vbar->value(), vbar->maximum());
        QCOMPARE(box->SelText(), hit);
        QCOMPARE(box->SelLength(), 9);

        box->SetSelStart(box->TextLength());
        // With the bar at half its range the end is out of view, so new shots must not move it,
        // even though the caret sits at the end.
        vbar->setValue(vbar->maximum() / 2);
        const int up = vbar->value();
        shots(20);
        QCOMPARE(vbar->value(), up);
        QCOMPARE(box->SelStart(), box->TextLength()); // a caret at the end stays at the end
        // Putting the bar back at its maximum makes the view follow again from the next shot.
        vbar->setValue(vbar->maximum());
        shots(1);
        QCOMPARE(vbar->value(), vbar->maximum());
        QVERIFY(showsLast());
    }

    // In a long CFile (its layout runs in pages, and its scroll range grows
    // later than its text) a view at the end follows too, shot after shot.
    void longCFileViewFollowsNewShots()
    {
        frmDocument *doc = newCFile();
        RichTextBox *box = doc->rtfText;
        QString text;
        // Sixty thousand lines make the text long enough for the paged layout.
        for (int i = 0; i < 60000; ++i)
            text += QStringLiteral("REM: line %1 of an old session\r\n").arg(i);
        box->SetText(text);
        // Asking for the document size and then processing events lets the layout catch up, so the
        // view starts at the end before the first shot.
        box->document()->documentLayout()->documentSize();
        box->SetSelStart(box->TextLength());
        box->ensureCursorVisible();
        QCoreApplication::processEvents();
        for (int shot = 1; shot <= 5; ++shot) {
            // Events are processed after each shot so the layout can grow the scroll range before
            // the check; the QVERIFY2 message gives the number of the shot whose line was not in
            // view.
            QVERIFY(appendToCFile(doc, QStringLiteral("CAP:%1 812.5 f/s\r\n").arg(shot, 5, 10, QLatin1Char('0'))));
            QCoreApplication::processEvents();
            QTextCursor last(box->document());
            last.movePosition(QTextCursor::End);
            last.movePosition(QTextCursor::PreviousBlock);
            QVERIFY2(box->viewport()->rect().contains(box->cursorRect(last).center()), qPrintable(QString::number(shot)));
        }
        doc->bChanged = false;
    }

    // The status bar names the CFile taking the shots by its caption as it
    // is now, also after the CFile is saved under a name.
    void shotsIntoNamesTheCurrentCaption()
    {
        frmDocument *doc = newCFile();
        // seeShotCFile(true, false) shows the label naming the shot CFile; after SaveAs with a
        // queued path the caption is no longer "CFile1" and the label must carry the new caption,
        // and seeShotCFile(false, false) then hides it.
        seeShotCFile(true, false);
        QLabel *shotsInto = frmMDI::get()->sxbShots;
        QCOMPARE(shotsInto->text(), QStringLiteral("Shots into: CFile1"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.rtf"));
        answers::queue(path);
        QVERIFY(SaveAs(doc));
        QVERIFY(doc->Caption() != QStringLiteral("CFile1"));
        QCOMPARE(shotsInto->text(), QStringLiteral("Shots into: ") + doc->Caption());
        seeShotCFile(false, false);
        QVERIFY(!shotsInto->isVisible());
    }

    void lineCountPanel()
    {
        frmDocument *doc = newCFile();
        QCOMPARE(linePanel(), QStringLiteral("Line:1 tot:1"));
        QTest::keyClicks(doc->rtfText, QStringLiteral("a"));
        QTest::keyClick(doc->rtfText, Qt::Key_Return);
        QTest::keyClicks(doc->rtfText, QStringLiteral("b"));
        QTest::keyClick(doc->rtfText, Qt::Key_Return);
        QCOMPARE(linePanel(), QStringLiteral("Line:3 tot:3"));
        QTest::keyClick(doc->rtfText, Qt::Key_Up);
        QCOMPARE(linePanel(), QStringLiteral("Line:2 tot:3"));

        QStringList lines;
        for (int i = 0; i < 1234; ++i)
            lines << QString::number(i);
        // 1234 lines joined by CR LF with the caret at the end make both numbers read 1,234, so
        // the panel groups thousands with commas.
        doc->rtfText->SetText(lines.join(QStringLiteral("\r\n")));
        doc->rtfText->SetSelStart(doc->rtfText->TextLength());
        QCOMPARE(linePanel(), QStringLiteral("Line:1,234 tot:1,234"));
    }

    // The first New after start-up cascades the windows: each keeps a size a
    // user can work in, inside the area, and a larger main window gives them
    // more room.
    void cascadeKeepsUsableSizes()
    {
        // A 560 by 420 main window gives a small area in which the cascaded windows must still be
        // usable.
        frmMDI *mdi = frmMDI::get();
        mdi->showNormal();
        mdi->resize(560, 420);
        QCoreApplication::processEvents();
        auto sizes = [mdi] {
            QList<QSize> out;
            for (QMdiSubWindow *sub : mdi->mdiArea->subWindowList())
                out << sub->size();
            return out;
        };
        // Each of the two sub-windows must be at least min(420, three quarters of the area width)
        // wide and min(300, three quarters of its height) tall, and no larger than the area; with
        // an area 540 wide the width bound is 540 * 3 / 4 = 405.
        auto checkUsable = [&](const char *when) {
            const QSize area = mdi->mdiArea->viewport()->size();
            const QList<QSize> list = sizes();
            QCOMPARE(list.size(), 2);
            for (const QSize &s : list) {
                const QString what = QStringLiteral("%1: %2 x %3 in %4 x %5")
                                         .arg(when).arg(s.width()).arg(s.height()).arg(area.width()).arg(area.height());
                QVERIFY2(s.width() >= std::min(420, area.width() * 3 / 4), qPrintable(what));
                QVERIFY2(s.height() >= std::min(300, area.height() * 3 / 4), qPrintable(what));
                QVERIFY2(s.width() <= area.width() && s.height() <= area.height(), qPrintable(what));
            }
        };
        // One CFile already open and FirstFileCmd set make the next New the first after start-up,
        // which cascades the two windows.
        newCFile();
        FirstFileCmd = true;
        mnuFileNew_Click();
        checkUsable("small main window");
        const QSize small = sizes().first();

        // showMaximized takes effect through the window system, so QTRY_VERIFY waits until the
        // area is wider than 600 before the windows are cascaded again; both sides of the first
        // window must then exceed their small-window sizes.
        mdi->showMaximized();
        QTRY_VERIFY(mdi->mdiArea->viewport()->width() > 600);
        mdi->mdiArea->cascadeSubWindows();
        checkUsable("maximised main window");
        QVERIFY(sizes().first().width() > small.width() && sizes().first().height() > small.height());
        mdi->showNormal();
    }

    // In Normal View a CFile opened with centred and right-aligned paragraphs
    // shows them so, without a resize of the window.
    void openedCFileKeepsAlignmentInNormalView()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("aligned.rtf"));
        // The file holds one centred (\qc) and one right-aligned (\qr) paragraph; ViewMode 0 is
        // both stored and set so the open runs in Normal View, where the text must not wrap.
        QVERIFY(vttest::writeFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0\\fs18\\qc centred\\par\\qr right\\par}"));
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("ViewMode"), QStringLiteral("0"));
        ViewMode = 0;
        answers::queue(path);
        OpenDocument();
        frmDocument *doc = ActiveForm();
        QVERIFY(doc);
        QCOMPARE(doc->Caption(), path);
        QCOMPARE(doc->rtfText->lineWrapMode(), QTextEdit::NoWrap);
        const int width = doc->rtfText->viewport()->width();
        const QTextBlock centred = doc->rtfText->document()->firstBlock();
        const QRectF c = centred.layout()->lineAt(0).naturalTextRect();
        const QRectF r = centred.next().layout()->lineAt(0).naturalTextRect();
        // The centred line's middle must lie within 20 pixels of half the viewport width, and the
        // right-aligned line must end within 20 pixels of its right edge; the messages give the
        // measured x.
        QVERIFY2(qAbs(c.center().x() - width / 2.0) < 20, qPrintable(QString::number(c.center().x())));
        QVERIFY2(r.right() > width - 20, qPrintable(QString::number(r.right())));
    }

    void viewSettingsAtStartUp_data()
    {
        QTest::addColumn<QStringList>("stored"); // key=value pairs of section "frmMDI"
        QTest::addColumn<QString>("shown");      // standard, format, ruler, status: 1 shown
        QTest::addColumn<int>("viewMode");
        QTest::addColumn<QString>("report");
        QTest::newRow("defaults") << QStringList{} << QStringLiteral("1101") << 0 << QString();
        // ViewMode 1.6 reads as 2 and 2.5 also as 2, rounding half to even; 7, -1 and a word give
        // 0, as the defaults row does.
        QTest::newRow("ruler 1, mode 1.6") << QStringList{"Ruler=1", "ViewMode=1.6"} << QStringLiteral("1111") << 2 << QString();
        QTest::newRow("all off") << QStringList{"StandardToolbar=False", "FormatToolbar=False", "Ruler=False", "StatusBar=0"}
                                 << QStringLiteral("0000") << 0 << QString();
        QTest::newRow("mode 7") << QStringList{"ViewMode=7"} << QStringLiteral("1101") << 0 << QString();
        QTest::newRow("mode -1") << QStringList{"ViewMode=-1"} << QStringLiteral("1101") << 0 << QString();
        QTest::newRow("mode text") << QStringList{"ViewMode=wrap"} << QStringLiteral("1101") << 0 << QString();
        QTest::newRow("mode 2.5 to even") << QStringList{"ViewMode=2.5"} << QStringLiteral("1101") << 2 << QString();
        // A value that is no truth value stops at its stage; what follows keeps its state.
        QTest::newRow("bad format key") << QStringList{"FormatToolbar=maybe", "Ruler=True", "ViewMode=1"}
                                        << QStringLiteral("1101") << 5 << QStringLiteral("moxMain-soxSettings-2");
    }
    void viewSettingsAtStartUp()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, shown);
        QFETCH(int, viewMode);
        QFETCH(QString, report);
        // section(u'=', 0, 0) takes the key and section(u'=', 1) everything after the first '=',
        // so a value holding '=' stays whole.
        for (const QString &kv : stored)
            SaveSetting(AppTitle, QStringLiteral("frmMDI"), kv.section(u'=', 0, 0), kv.section(u'=', 1));
        ViewMode = 5; // what the load left, to see whether the mode stage ran
        frmMDI *mdi = frmMDI::get();
        getMDISettings();
        // The four menu items and four bars are listed in the order of the characters of shown.
        const QAction *items[4] = {mdi->mnuViewToolbarStandard, mdi->mnuViewToolbarFormat, mdi->mnuViewRuler,
                                   mdi->mnuViewStatusBar};
        const QWidget *bars[4] = {mdi->tbrStandard, mdi->tbrFormat, mdi->cbrRuler, mdi->SXB};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(items[i]->isChecked(), shown[i] == u'1');
            // isHidden reports an explicit hide even while the main window itself is not shown,
            // where isVisible would be false for every bar.
            QCOMPARE(!bars[i]->isHidden(), shown[i] == u'1');
        }
        // A row stopped at a bad value never reaches the mode stage, so it keeps the 5 set above,
        // and its box must contain the given location such as moxMain-soxSettings-2.
        QCOMPARE(int(ViewMode), viewMode);
        if (report.isEmpty())
            QVERIFY(boxTexts().isEmpty());
        else
            QVERIFY(boxTexts().value(0).contains(report));
    }
};

QTEST_MAIN(TestFrmDocument)
#include "tst_frmDocument.moc"
