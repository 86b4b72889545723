// Find and replace on the active CFile: the seven directions with whole words
// and match case, text across a paragraph break, Replace and Replace All with
// the lock on and off, the histories across runs, the window's panels and
// questions, the Search menu, and Replace All on a large CFile.
#include <cmath>
#include <ctime>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "common/cfilefixture.h"
#include "common/timing.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "editor/modEditorNbr.h"
#include "platform/answers.h"
#include "platform/conversions.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "shell/frmMDI.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "tools/frmFind.h"
#include "tools/modEditorTools.h"
#include "tools/modFind.h"

using namespace vt;
using vttest::boxTexts;

namespace {

RichTextBox *box() { return ActiveForm()->rtfText; }

RichTextBox *newCFile(const QString &text, int caret = 0)
{
    CreateNewCFile();
    RichTextBox *b = box();
    b->SetText(text);
    b->SetSelStart(caret);
    return b;
}

void trigger(const char *item)
{
    QAction *a = menuItem(frmMDI::get(), QString::fromLatin1(item));
    QVERIFY2(a, item);
    a->setEnabled(true);
    a->trigger();
}

// The find window as the Search menu opens it.
frmFind *openFind()
{
    trigger("mnuSearchFind");
    return frmFind::instance();
}

// Sets the window's options as a user would, then presses a button.
void setOptions(frmFind *f, const QString &text, int directionIndex = 0, bool wholeWord = false, bool matchCase = false)
{
    f->cboText[0]->setEditText(text);
    f->cmbDirection->setCurrentIndex(directionIndex);
    f->chkWholeWord->setChecked(wholeWord);
    f->chkMatchCase->setChecked(matchCase);
}

// Where a Find left the selection: its start, or -1 when it found nothing.
int pressFind(frmFind *f)
{
    const int asked = int(answers::asked().size());
    f->cmdFind->click();
    for (qsizetype i = asked; i < answers::asked().size(); ++i)
        if (answers::asked()[i].question.text.startsWith(QStringLiteral("Text Not Found")))
            return -1;
    return box()->SelStart();
}

QString lastText() { return answers::asked().isEmpty() ? QString() : answers::last().question.text; }

template <class T>
void unloadIfLoaded()
{
    if (T::isLoaded())
        delete T::instance();
}

} // namespace

// The processor time this process has spent so far, in microseconds.
static qint64 processCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

class TestFind : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        vttest::startEditor();
        installEditorTools();
        ShowWarn = false; // the main window's load read it as on
        FindOpened = false;
        FindState = FindStateRec();
        frmMDI::get()->resize(1000, 800);
    }
    void cleanup()
    {
        unloadIfLoaded<frmFind>();
        installTools(nullptr);
        vttest::stopEditor();
    }

    // "beta" at 0, 5, 11 (inside "xbeta"), 17 ("BETA" behind the paragraph
    // break), 22 (inside "beta2") and 28; the caret stands at 12.
    void directionsWithOptions_data()
    {
        QTest::addColumn<int>("direction"); // index in the direction list
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        struct Row {
            const char *name;
            int direction;
            int hits[4][2]; // plain, match case, whole word, both
        };
        const Row rows[] = {
            {"ALL", 0, {{0, 5}, {0, 11}, {0, 5}, {0, 28}}},
            {"Down", 1, {{17, 22}, {22, 28}, {17, 28}, {28, -1}}},
            {"Up", 2, {{5, 0}, {0, -1}, {5, 0}, {0, -1}}},
            {"DownLoop", 3, {{17, 22}, {22, 28}, {17, 28}, {28, 0}}},
            {"UpLoop", 4, {{5, 0}, {0, 28}, {5, 0}, {0, 28}}},
            {"Top2Cursor", 5, {{0, 5}, {0, -1}, {0, 5}, {0, -1}}},
            {"End2Cursor", 6, {{28, 22}, {28, 22}, {28, 17}, {28, -1}}},
        };
        for (const Row &r : rows)
            for (int k = 0; k < 4; ++k) {
                const bool ww = k >= 2;
                const bool mc = k % 2 == 1;
                QTest::addRow("%s%s%s", r.name, ww ? " whole" : "", mc ? " case" : "")
                    << r.direction << ww << mc << r.hits[k][0] << r.hits[k][1];
            }
    }
    void directionsWithOptions()
    {
        QFETCH(int, direction);
        QFETCH(bool, wholeWord);
        QFETCH(bool, matchCase);
        QFETCH(int, first);
        QFETCH(int, second);
        newCFile(QStringLiteral("beta Beta xbeta\r\nBETA beta2 beta"), 12);
        frmFind *f = openFind();
        QVERIFY(f && f->isVisible());
        setOptions(f, QStringLiteral("beta"), direction, wholeWord, matchCase);
        QCOMPARE(pressFind(f), first);
        QCOMPARE(box()->SelLength(), 4);
        QCOMPARE(f->cmdFind->text(), QStringLiteral("&Find Next"));
        QVERIFY(frmMDI::get()->mnuSearchFindNext->isEnabled());
        const int got = pressFind(f);
        QCOMPARE(got, second);
        if (second < 0) {
            // Nothing more: the notice names the region, the selection goes
            // back to the last hit and the buttons to their idle state.
            const FindDirection &d = findDirections()[direction];
            QCOMPARE(lastText(), QStringLiteral("Text Not Found...!\r\nAll of Specified  <") + d.key
                         + QStringLiteral(">  Region Searched. \r\n") + d.description);
            QCOMPARE(box()->SelStart(), first);
            QCOMPARE(f->cmdFind->text(), QStringLiteral("&Find"));
            QVERIFY(!frmMDI::get()->mnuSearchFindNext->isEnabled());
        }
    }

    void textAcrossAParagraphBreak_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("forward") << 0;
        QTest::newRow("backward") << 6;
    }
    void textAcrossAParagraphBreak()
    {
        QFETCH(int, direction);
        newCFile(QStringLiteral("one end\r\nstart two end\r\nstart"));
        frmFind *f = openFind();
        // The Find text is taken from the CFile, the break with it.
        box()->SetSelStart(5);
        box()->SetSelLength(5);
        QCOMPARE(box()->SelText(), QStringLiteral("nd\r\ns"));
        f->lblFind_Click();
        QCOMPARE(FindState.FindText, QStringLiteral("nd\r\ns"));
        box()->SetSelStart(0);
        f->cmbDirection->setCurrentIndex(direction);
        const int first = pressFind(f);
        QCOMPARE(first, direction == 0 ? 5 : 20);
        QCOMPARE(box()->SelText(), QStringLiteral("nd\r\ns"));
        QCOMPARE(pressFind(f), direction == 0 ? 20 : 5);
    }

    void backwardWholeWordSkipsInsideWords()
    {
        // Letters and digits count as word characters, after upper-casing.
        newCFile(QStringLiteral("ab 9ab abX ab ab1"), 17);
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("ab"), 2, true, false);
        QCOMPARE(pressFind(f), 11);
        QCOMPARE(pressFind(f), 0);
    }

    void downLoopWrapsOnceThenSaysSo()
    {
        newCFile(QStringLiteral("needle and hay and hay"), 12);
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("needle"), 3);
        QCOMPARE(pressFind(f), 0);
        QCOMPARE(pressFind(f), -1);
        QVERIFY(lastText().contains(QStringLiteral("<DownLoop>")));
        // The direction's text reads as its caption: one "&".
        QVERIFY(lastText().endsWith(QStringLiteral("Cursor --> Bottom  &  Top --> Cursor")));
    }

    void emptyFindTextSaysSo()
    {
        newCFile(QStringLiteral("text"));
        frmFind *f = openFind();
        setOptions(f, QString());
        QCOMPARE(pressFind(f), 0);
        QCOMPARE(lastText(), QStringLiteral("There Is Nothing To Find..!\r\nFind: ''Is Empty...''"));
        QCOMPARE(f->cboText[0]->lineEdit()->placeholderText(), QStringLiteral("Enter your text here..."));
        QVERIFY(f->cboText[0]->currentText().isEmpty());
    }

    void blockModeSearchesOnlyTheSelection()
    {
        newCFile(QStringLiteral("cat dog cat dog cat"));
        box()->SetSelStart(4);
        box()->SetSelLength(9); // "dog cat d"
        frmFind *f = openFind();
        f->chkBlock->click();
        f->cboText[0]->setEditText(QStringLiteral("cat"));
        // The block is taken anew from the selection.
        answers::queue(QStringLiteral("Yes"));
        f->askRstCFile();
        QVERIFY(FindState.BlockValid);
        QCOMPARE(pressFind(f), 8);
        QCOMPARE(pressFind(f), -1);
        QVERIFY(lastText().startsWith(QStringLiteral("Text Not Found <Within Selected Block>...!")));
    }

    void replaceAllCountsEveryOccurrence_data()
    {
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        const QString longer = QStringLiteral("x mouse y mouse z mouse\r\nmouse mouse.");
        const QString shorter = QStringLiteral("x c y c z c\r\nc c.");
        QTest::newRow("lock off, longer") << false << "mouse" << longer;
        QTest::newRow("lock on, longer") << true << "mouse" << longer;
        QTest::newRow("lock off, shorter") << false << "c" << shorter;
        QTest::newRow("lock on, shorter") << true << "c" << shorter;
    }
    void replaceAllCountsEveryOccurrence()
    {
        QFETCH(bool, lockOn);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        newCFile(QStringLiteral("x cat y cat z cat\r\ncat cat."), 3);
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("cat"), 1); // Down: Replace All still covers the whole CFile
        f->chkFcsTrkOff->setChecked(lockOn);
        f->cboText[1]->setEditText(replacement);
        QCOMPARE(pressFind(f), 8);
        // The first press only opens the replace panel.
        f->cmdReplaceAll_Click();
        QVERIFY(frmFind::bRepOpen());
        QCOMPARE(box()->Text(), QStringLiteral("x cat y cat z cat\r\ncat cat."));
        // With the warnings on it asks first; No replaces nothing.
        ShowWarn = true;
        answers::queue(QStringLiteral("No"));
        f->cmdReplaceAll->click();
        QCOMPARE(lastText(), QStringLiteral("Replace All Found Items..?"));
        QCOMPARE(box()->Text(), QStringLiteral("x cat y cat z cat\r\ncat cat."));
        answers::queue(QStringLiteral("Yes"));
        f->cmdReplaceAll->click();
        ShowWarn = false;
        QCOMPARE(box()->Text(), result);
        QCOMPARE(lastText(), QStringLiteral("CFile was searched from Top --> Bottom.\r\nNumber of items replaced - 5"));
        QCOMPARE(FindState.ReplCount, 5);
        // The last replacement is selected, and the direction kept.
        QCOMPARE(box()->SelText(), replacement);
        QCOMPARE(box()->SelStart(), int(result.lastIndexOf(replacement)));
        QCOMPARE(f->cmbDirection->currentIndex(), 1);
        QCOMPARE(FindState.Direction, int16_t(1));
        // One Undo takes the whole Replace All back.
        box()->Undo();
        QCOMPARE(box()->Text(), QStringLiteral("x cat y cat z cat\r\ncat cat."));
    }

    void replaceAllWithoutAHitOnlySaysSo()
    {
        newCFile(QStringLiteral("dog"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("cat"));
        f->mdiFindReplace();
        f->cmdReplaceAll_Click();
        QCOMPARE(box()->Text(), QStringLiteral("dog"));
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(lastText().startsWith(QStringLiteral("Text Not Found...!")));
    }

    void replaceAllWholeWordsLooksBehindTheReplacement()
    {
        // Whole words: the second "-a-" follows the first at once; once the
        // first became "bb" it stands behind a word character and is no
        // whole word any more.
        newCFile(QStringLiteral("-a--a- x"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("-a-"), 0, true, false);
        f->cboText[1]->setEditText(QStringLiteral("bb"));
        QCOMPARE(pressFind(f), 0);
        f->lblMore_Click(5);
        f->cmdReplaceAll->click();
        QCOMPARE(box()->Text(), QStringLiteral("bb-a- x"));
        QCOMPARE(FindState.ReplCount, 1);
    }

    void replaceGoesOnBehindTheReplacement_data()
    {
        QTest::addColumn<bool>("lockOn");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("afterTwo");
        QTest::newRow("lock off, down") << false << 1 << "aa b aa b a";
        QTest::newRow("lock on, down") << true << 1 << "aa b aa b a";
        // Upwards the search goes on below the replaced text, not into it.
        QTest::newRow("lock off, up") << false << 2 << "a b aa b aa";
        QTest::newRow("lock on, up") << true << 2 << "a b aa b aa";
    }
    void replaceGoesOnBehindTheReplacement()
    {
        QFETCH(bool, lockOn);
        QFETCH(int, direction);
        QFETCH(QString, afterTwo);
        newCFile(QStringLiteral("a b a b a"), direction == 1 ? 0 : 9);
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("a"), direction);
        f->chkFcsTrkOff->setChecked(lockOn);
        f->cboText[1]->setEditText(QStringLiteral("aa"));
        QVERIFY(pressFind(f) >= 0);
        f->lblMore_Click(5); // shows the replace panel
        f->cmdReplace[0]->click();
        f->cmdReplace[0]->click();
        QCOMPARE(box()->Text(), afterTwo);
        QVERIFY(FindState.Found);
        QCOMPARE(box()->SelText(), QStringLiteral("a"));
        QCOMPARE(box()->SelStart(), direction == 1 ? 10 : 0);
        QCOMPARE(f->cboText[1]->itemText(0), QStringLiteral("aa"));
    }

    void replaceAndStay()
    {
        newCFile(QStringLiteral("one two one"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("one"));
        f->cboText[1]->setEditText(QStringLiteral("1"));
        QCOMPARE(pressFind(f), 0);
        // The extensions show the button; its first press only opens the panel.
        f->lblMore_Click(7);
        QVERIFY(f->cmdRepAtt[1]->isVisible());
        f->cmdRepAtt[1]->click();
        QVERIFY(frmFind::bRepOpen());
        QCOMPARE(box()->Text(), QStringLiteral("one two one"));
        f->cmdRepAtt[1]->click();
        QCOMPARE(box()->Text(), QStringLiteral("1 two one"));
        QCOMPARE(box()->SelText(), QStringLiteral("1"));
        f->cmdRepAtt[1]->click();
        QCOMPARE(lastText(), QStringLiteral("Can not replace this text...!\r\nIt has already been replaced.\r\n"
                                            "Press [@] or [Find] to find next."));
        // "@" finds the next one behind the replacement.
        f->cmdRepAtt[0]->click();
        QCOMPARE(box()->SelStart(), 6);
        box()->SetSelStart(3);
        f->cmdRepAtt[1]->click();
        QCOMPARE(lastText(), QStringLiteral("Can not replace this text...!\r\nCurrent Cursor Location Is Invalid.\r\n"
                                            "It Has Been Changed."));
    }

    void historiesTextsAndLimit()
    {
        QCOMPARE(hst2Txt(QStringLiteral("abc"), {QStringLiteral("abc"), QStringLiteral("x")}),
                 QStringLiteral("abc@.\n.@abc@.\n.@x@.\n.@"));
        QString current;
        QStringList list;
        txt2Hst(QStringLiteral("abc@.\n.@abc@.\n.@x@.\n.@"), current, list);
        QCOMPARE(current, QStringLiteral("abc"));
        QCOMPARE(list, (QStringList{QStringLiteral("abc"), QStringLiteral("x")}));
        txt2Hst(QStringLiteral("no separator"), current, list);
        QVERIFY(current.isEmpty() && list.isEmpty());
        // An empty part ends the list.
        txt2Hst(QStringLiteral("c@.\n.@a@.\n.@@.\n.@b@.\n.@"), current, list);
        QCOMPARE(list, QStringList{QStringLiteral("a")});

        newCFile(QStringLiteral("w0 w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11 w12 w13 w14 w15 w16 w17 w18 w19 w20"));
        frmFind *f = openFind();
        for (int i = 0; i <= 20; ++i) {
            setOptions(f, QStringLiteral("w%1 ").arg(i));
            QVERIFY(pressFind(f) >= 0 || i == 20);
        }
        // w20 has no blank behind it: not found, not kept.
        QCOMPARE(f->cboText[0]->count(), 20);
        QCOMPARE(f->cboText[0]->itemText(0), QStringLiteral("w19 "));
        QCOMPARE(f->cboText[0]->itemText(19), QStringLiteral("w0 "));
        setOptions(f, QStringLiteral("w20"));
        QVERIFY(pressFind(f) >= 0);
        QCOMPARE(f->cboText[0]->count(), 20);
        QCOMPARE(f->cboText[0]->itemText(0), QStringLiteral("w20"));
        QCOMPARE(f->cboText[0]->itemText(19), QStringLiteral("w1 "));
        // A text already in the list is not added again.
        box()->SetSelStart(0);
        setOptions(f, QStringLiteral("w5 "));
        QVERIFY(pressFind(f) >= 0);
        QCOMPARE(f->cboText[0]->count(), 20);
        QCOMPARE(f->cboText[0]->itemText(0), QStringLiteral("w20"));
    }

    void historiesKeptAcrossRuns()
    {
        newCFile(QStringLiteral("alpha beta"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("alpha"));
        QVERIFY(pressFind(f) >= 0);
        f->mdiFindReplace();
        f->cboText[1]->setEditText(QStringLiteral("gamma"));
        f->cmdReplace[0]->click();
        // Typed but not searched: still the current text at the next run.
        box()->SetSelStart(0);
        f->cboText[0]->setEditText(QStringLiteral("typed"));
        for (frmDocument *doc : openCFiles())
            doc->bChanged = false;
        frmMDI::get()->unload(vbFormCode); // the main window's exit saves them

        QCOMPARE(GetSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("SearchFindHistory")),
                 QStringLiteral("typed@.\n.@alpha@.\n.@"));
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("SearchReplaceHistory")),
                 QStringLiteral("gamma@.\n.@gamma@.\n.@"));

        // The next run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FindOpened = false;
        FindState = FindStateRec();
        frmMDI::get()->show();
        newCFile(QStringLiteral("other"));
        f = openFind();
        QCOMPARE(f->cboText[0]->currentText(), QStringLiteral("typed"));
        QCOMPARE(f->cboText[0]->itemText(0), QStringLiteral("alpha"));
        QCOMPARE(f->cboText[1]->currentText(), QStringLiteral("gamma"));
        QCOMPARE(f->cboText[1]->count(), 1);
    }

    void selectionReplacesTheStoredTextAtTheFirstOpening()
    {
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("SearchFindHistory"),
                    QStringLiteral("stored@.\n.@"));
        newCFile(QStringLiteral("picked text"));
        box()->SetSelStart(0);
        box()->SetSelLength(6);
        frmFind *f = openFind();
        QCOMPARE(f->cboText[0]->currentText(), QStringLiteral("picked"));
    }

    void longSelectionAsksBeforeItIsCut()
    {
        newCFile(QString(3000, QChar('q')));
        frmFind *f = openFind();
        box()->SetSelStart(0);
        box()->SetSelLength(3000);
        answers::queue(QStringLiteral("No"));
        f->lblFind_Click();
        QCOMPARE(lastText(), QStringLiteral("Selected text being copied to ''Find:'' is to long...!\r\n"
                                            "It will be truncated to (2048) characters.\r\nCopy Truncated Text Anyway.?"));
        QVERIFY(FindState.FindText.isEmpty());
        answers::queue(QStringLiteral("Yes"));
        f->lblFind_Click();
        QCOMPARE(FindState.FindText.size(), 2048);
        QCOMPARE(f->cboText[0]->currentText().size(), 2048);
    }

    void typingTheFoundTextKeepsFindNext()
    {
        newCFile(QStringLiteral("abc abd"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("abc"));
        QVERIFY(pressFind(f) >= 0);
        f->mdiFindReplace();
        f->cboText[0]->setEditText(QStringLiteral("abd"));
        QCOMPARE(f->cmdFind->text(), QStringLiteral("&Find"));
        QVERIFY(!f->cmdReplaceAll->isEnabled());
        QVERIFY(!frmMDI::get()->mnuSearchFindNext->isEnabled());
        f->cboText[0]->setEditText(QStringLiteral("abc"));
        QCOMPARE(f->cmdFind->text(), QStringLiteral("&Find Next"));
        QVERIFY(f->cmdReplaceAll->isEnabled());
        QVERIFY(frmMDI::get()->mnuSearchFindNext->isEnabled());
    }

    void anotherCFileAsksWithTheLockOn()
    {
        newCFile(QStringLiteral("word"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("word"));
        f->chkFcsTrkOff->setChecked(true);
        QCOMPARE(pressFind(f), 0);
        ShowWarn = true;
        newCFile(QStringLiteral("a word"));
        answers::queue(QStringLiteral("No"));
        f->cmdFind->click();
        QCOMPARE(lastText(), QStringLiteral("CFile has changed...!\r\nReset Find Parameters.?"));
        QCOMPARE(box()->SelLength(), 0);
        answers::queue(QStringLiteral("Yes"));
        f->cmdFind->click();
        QCOMPARE(box()->SelStart(), 2);
        ShowWarn = false;
    }

    void searchMenuReachesTheWindow()
    {
        newCFile(QStringLiteral("x y x"));
        frmFind *f = openFind();
        QVERIFY(f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("Find text"));
        setOptions(f, QStringLiteral("x"));
        // Find Next from the menu searches with the window's settings and
        // asks in a message box.
        trigger("mnuSearchFindNext");
        QCOMPARE(box()->SelStart(), 0);
        trigger("mnuSearchFindNext");
        QCOMPARE(box()->SelStart(), 4);
        trigger("mnuSearchFindNext");
        QCOMPARE(answers::last().question.kind, QStringLiteral("box"));
        QVERIFY(lastText().startsWith(QStringLiteral("Text Not Found")));
        // Find with a selection takes it as the Find text.
        box()->SetSelStart(2);
        box()->SetSelLength(1);
        trigger("mnuSearchFind");
        QCOMPARE(f->cboText[0]->currentText(), QStringLiteral("y"));
        // Replace opens the replace panel with the selection as the Replace text.
        trigger("mnuSearchReplace");
        QVERIFY(f->fraReplace->isVisible());
        QCOMPARE(f->cboText[1]->currentText(), QStringLiteral("y"));
        // The toolbar's Search button opens it too.
        delete frmFind::instance();
        QAction *search = toolButton(frmMDI::get(), QStringLiteral("Search"));
        QVERIFY(search);
        search->setEnabled(true);
        search->trigger();
        QVERIFY(frmFind::isLoaded() && frmFind::instance()->isVisible());
    }

    void panelsAndSizes()
    {
        newCFile(QStringLiteral("x"));
        frmFind *f = openFind();
        // First opening: replace panel, extensions and special features hidden.
        QCOMPARE(f->formHeightTwips(), 1690);
        QCOMPARE(f->formWidthTwips(), 4660);
        QVERIFY(!f->fraReplace->isVisible());
        QVERIFY(f->cmdReplace[1]->isVisible() && f->cmdReplace[1]->isEnabled());
        QVERIFY(!f->cmdReplaceAll->isVisible());
        f->lblMore_Click(5);
        QCOMPARE(f->formHeightTwips(), 2125);
        QVERIFY(f->fraReplace->isVisible() && f->cmdReplaceAll->isVisible() && !f->cmdReplace[1]->isVisible());
        f->lblMore_Click(7);
        QCOMPARE(f->formHeightTwips(), 2525);
        QCOMPARE(f->lblMore[7]->toolTip(), QStringLiteral("Hide Extensions"));
        f->lblMore_Click(5);
        QCOMPARE(f->formHeightTwips(), 2090);
        f->lblMoreX_Click();
        QCOMPARE(f->formWidthTwips(), 4975);
        QCOMPARE(f->lblMoreX->toolTip(), QStringLiteral("Hide Special Features"));
        // 3650 twips as drawn, grown with the rest so that every caption is whole.
        QVERIFY(frmFind::captionScale() >= 1.0);
        QCOMPARE(f->cmdFind->x(), int(std::lround(TwipsToPixels(3650) * frmFind::captionScale())));
        // Pattern matching disables match case.
        f->chkPatternMatch->click();
        QVERIFY(!f->chkMatchCase->isEnabled());
        // Closing and reopening in the same run keeps the panels and the place.
        f->move(40, 50);
        const QPoint at = f->pos();
        f->cmdCancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmFind::isLoaded());
        f = openFind();
        QCOMPARE(f->pos(), at);
        QCOMPARE(f->formHeightTwips(), 2090);
        QCOMPARE(f->formWidthTwips(), 4975);
        // Every control a user operates has a name for assistive tools.
        for (QWidget *w : f->findChildren<QWidget *>()) {
            auto *button = qobject_cast<QAbstractButton *>(w);
            const bool operable = button || qobject_cast<QComboBox *>(w) || qobject_cast<ClickLabel *>(w)
                || qobject_cast<QPlainTextEdit *>(w);
            if (operable && w->isVisibleTo(f))
                QVERIFY2(!w->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
                         qPrintable(w->objectName()));
        }
    }

    void storedPositionIsPulledOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const int sw = PixelsToTwips(screen.width());
        const int sh = PixelsToTwips(screen.height());
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("SearchWindowLeft"), QString::number(sw * 2));
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("SearchWindowTop"), QString::number(sh * 2));
        newCFile(QStringLiteral("x"));
        frmFind *f = openFind();
        // Left at most the screen width less half the window's, top so that
        // the whole window fits.
        QVERIFY(qAbs(PixelsToTwips(f->x()) - (sw - 4975 / 2)) < 15);
        QVERIFY(qAbs(PixelsToTwips(f->y()) - (sh - 2525)) < 15);
    }

    void questionsInThePanel()
    {
        newCFile(QStringLiteral("x"));
        frmFind *f = openFind();
        f->cboText[0]->addItem(QStringLiteral("old"));
        f->cboText[0]->setEditText(QStringLiteral("kept"));
        answers::queue(QStringLiteral("Yes"));
        f->lblMore_Click(0);
        QCOMPARE(answers::last().question.buttons, (QStringList{QStringLiteral("Yes"), QStringLiteral("No")}));
        QCOMPARE(lastText(), QStringLiteral("Clear Find History?"));
        QCOMPARE(f->cboText[0]->count(), 0);
        QCOMPARE(f->cboText[0]->currentText(), QStringLiteral("kept"));
        QVERIFY(FindState.FindHistPending);
        for (int i : {1, 8, 9}) {
            f->lblMore_Click(i);
            QCOMPARE(lastText(), QStringLiteral("Not Activated Yet...!"));
            QCOMPARE(answers::last().question.buttons, QStringList{QStringLiteral("OK")});
        }
        // Style words: 3 gives three keys, 1 and 2 only Ok.
        QCOMPARE(f->askQText(QStringLiteral("q"), 3), int16_t(2));
        QCOMPARE(answers::last().question.buttons.size(), 3);
        QCOMPARE(f->askQText(QStringLiteral("q"), 1), int16_t(1));
        QCOMPARE(answers::last().question.buttons, QStringList{QStringLiteral("OK")});
    }

    // The caption names the found text's line as the status bar's counter
    // does, counted from 1, and follows Find Next from the Search menu.
    void captionNamesTheLineOfTheStatusBar()
    {
        newCFile(QStringLiteral("a\r\nx\r\nb\r\nx"));
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("x"));
        QCOMPARE(pressFind(f), 3);
        QCOMPARE(f->windowTitle(), QStringLiteral("Found Text - Line: 2"));
        QVERIFY2(frmMDI::get()->sxbLines->text().startsWith(QStringLiteral("Line:2 ")),
                 qPrintable(frmMDI::get()->sxbLines->text()));
        trigger("mnuSearchFindNext");
        QCOMPARE(box()->SelStart(), 9);
        QCOMPARE(f->windowTitle(), QStringLiteral("Found Text - Line: 4"));
        QVERIFY(frmMDI::get()->sxbLines->text().startsWith(QStringLiteral("Line:4 ")));
    }

    // While the panel waits for an answer, a search started from the main
    // window does not run inside the one that asked: the selection stays and
    // the same question keeps waiting.
    void noSearchRunsInsideAWaitingQuestion()
    {
        newCFile(QStringLiteral("x y x"), 1);
        frmFind *f = openFind();
        setOptions(f, QStringLiteral("x"));
        answers::setScripted(false);
        int selectionInside = -1;
        bool stillAsking = false;
        QTimer::singleShot(0, f, [&] {
            trigger("mnuSearchFindNext");
            trigger("mnuSearchReplace");
            selectionInside = box()->SelStart();
            stillAsking = f->picQBoz->isVisible() && !f->fraReplace->isVisible();
            f->cmdQKeys[2]->click();
        });
        QCOMPARE(f->askQText(QStringLiteral("Clear Find History?"), 4), int16_t(7));
        answers::setScripted(true);
        QCOMPARE(selectionInside, 1);
        QVERIFY(stillAsking);
        // Once answered, the menu searches again.
        trigger("mnuSearchFindNext");
        QCOMPARE(box()->SelLength(), 1);
    }

    void questionPanelWaitsForAKey()
    {
        newCFile(QStringLiteral("x"));
        frmFind *f = openFind();
        answers::setScripted(false);
        // A key pressed while the panel waits answers it.
        QTimer::singleShot(0, f, [f] {
            QVERIFY(f->picQBoz->isVisible());
            QVERIFY(!f->fraFox->isEnabled());
            QVERIFY(f->fraQKeys[1]->isVisible());
            f->cmdQKeys[2]->click();
        });
        QCOMPARE(f->askQText(QStringLiteral("Clear Find History?"), 4), int16_t(7));
        QVERIFY(f->fraFox->isEnabled());
        // Enter answers with the key that has the focus; the panel leaves the
        // Find box in view.
        for (const int style : {0, 4}) {
            QTimer::singleShot(0, f, [f] {
                QVERIFY(f->picQBoz->isVisible());
                const QRect findBox(f->cboText[0]->mapTo(f, QPoint(0, 0)), f->cboText[0]->size());
                QVERIFY(!f->picQBoz->geometry().intersects(findBox));
                QWidget *focus = f->focusWidget();
                QTest::keyClick(focus ? focus : f, Qt::Key_Return);
            });
            QCOMPARE(f->askQText(QStringLiteral("Text Not Found...!\r\nAll of Specified  <ALL>  Region Searched. "), style),
                     int16_t(style == 0 ? 1 : 6));
        }
        // The close box answers Cancel and leaves the window open.
        QTimer::singleShot(0, f, [f] { f->close(); });
        QCOMPARE(f->askQText(QStringLiteral("q"), 4), int16_t(2));
        QVERIFY(frmFind::isLoaded() && f->isVisible());
        answers::setScripted(true);
    }

    void textOverlayEditsLongTexts()
    {
        newCFile(QStringLiteral("first\r\nsecond"));
        frmFind *f = openFind();
        f->cboText[0]->setEditText(QStringLiteral("st"));
        f->lblMore_Click(6);
        QVERIFY(f->fraTxts->isVisible());
        QVERIFY(!f->fraFox->isEnabled());
        QCOMPARE(f->formHeightTwips(), 2225);
        QCOMPARE(f->txtTxt[0]->toPlainText(), QStringLiteral("st"));
        f->txtTxt[0]->setPlainText(QStringLiteral("st\nsec"));
        // The close box only closes the overlay.
        f->close();
        QVERIFY(frmFind::isLoaded());
        QVERIFY(!f->fraTxts->isVisible());
        QCOMPARE(f->cboText[0]->currentText(), QStringLiteral("st\r\nsec"));
        QCOMPARE(pressFind(f), 3);
    }

    void largeReplaceAllTakesOnePass()
    {
        // 100 lines of about 50 characters hold one occurrence; the large
        // CFile is a hundred times the small one.
        const auto cfileText = [](int occurrences) {
            QString text;
            for (int i = 0; i < occurrences; ++i) {
                for (int k = 0; k < 9; ++k)
                    text += QStringLiteral("CAP: %1  2812.4 f/s  sh=12 note plain line here\r\n").arg(i * 10 + k, 6);
                text += QStringLiteral("CAP: %1  2799.0 f/s  TARGET marked here now, ok\r\n").arg(i * 10 + 9, 6);
            }
            return text;
        };
        const auto replaceAll = [&](int occurrences) {
            newCFile(cfileText(occurrences));
            frmFind *f = openFind();
            setOptions(f, QStringLiteral("TARGET"), 0, true, true);
            if (pressFind(f) < 0)
                return qint64(-1);
            f->mdiFindReplace();
            f->cboText[1]->setEditText(QStringLiteral("hit"));
            // The processor time the program spent, not the time that
            // passed: a busy machine stretches the one, never the other.
            const qint64 before = processCpuUs();
            f->cmdReplaceAll->click();
            const qint64 us = processCpuUs() - before;
            if (FindState.ReplCount != occurrences || box()->Text().contains(QStringLiteral("TARGET")))
                return qint64(-1);
            f->cmdCancel->click();
            return us;
        };
        const QString large = cfileText(10000);
        QVERIFY(large.size() > 5000000);
        qint64 small = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 3; ++i) {
            const qint64 us = replaceAll(100);
            QVERIFY(us >= 0);
            small = std::min(small, us);
        }
        const qint64 big = replaceAll(10000);
        QVERIFY(big >= 0);
        qInfo("Replace All: 100 in %lld us, 10000 in %lld us of processor time", small, big);
        // One pass grows with the text, a hundredfold here; a rebuild per
        // occurrence would grow ten-thousandfold.
        QVERIFY2(big <= 1000 * std::max<qint64>(small, 1000),
                 qPrintable(QStringLiteral("10000 occurrences took %1 times as long as 100").arg(big / std::max<qint64>(small, 1))));
    }
};

QTEST_MAIN(TestFind)
#include "tst_find.moc"
