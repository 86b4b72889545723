// The remote-control panel's frame: its command lists read from vantcmds.ini,
// list keys sent only in Shoot mode, its panes, its progress log, and showing
// and hiding it (and the keypad panel) from the main window.
#include <QTest>

#include "common/cfilefixture.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "platform/answers.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "remote/frmKeyPad.h"
#include "remote/frmRemCtr.h"
#include "remote/modRemCmds.h"
#include "remote/modRemoteNbr.h"
#include "serial/frmTerminal.h"
#include "serial/modCapLog.h"
#include "serial/modRxEngine.h"
#include "shell/frmMDI.h"
#include "shell/modCrsFrms.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStatus.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>

using namespace vt;
using vttest::boxTexts;

namespace {

// Hands out the text in received as the terminal's text, which the keypad's display is drawn from.
struct Serial : vttest::FakeSerial {
    QString received;
    QString termText() override { return received; }
};

void writeFile(const QString &path, const QStringList &lines)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Lines are joined with CRLF, stored as Latin-1 and end with a last CRLF; Truncate replaces
    // any earlier content.
    f.write(lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
}

} // namespace

class TestRemCtr : public QObject {
    Q_OBJECT
    Serial serial;
    // A fresh current folder for each test, so a vantcmds.ini written there is the one the code
    // finds, and nothing is left over between tests.
    std::unique_ptr<QTemporaryDir> cwd;
    QString oldCwd;

private slots:
    void init()
    {
        oldCwd = QDir::currentPath();
        cwd = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(cwd->path());
        vttest::startEditor();
        // A new Serial clears what the previous test sent and received before it is installed.
        serial = Serial{};
        installSerial(&serial);
        installRemoteSubsystem();
    }
    void cleanup()
    {
        // Resets globals that the tests change, so no test inherits another's routes, AppNum,
        // deferred start, held progress or capture-log name.
        RxRoute[0] = true;
        AppNum = 0;
        frmRemCtr::startDeferred = false;
        frmRemCtr::heldPrgrs.clear();
        nbrRemote().setHwrCLogName(QString(), QString());
        // The keypad is unloaded before the panel.
        if (frmKeyPad::isLoaded())
            frmKeyPad::instance()->unload(vbFormCode);
        if (frmRemCtr::isLoaded())
            frmRemCtr::instance()->unload(vbFormCode);
        vttest::stopEditor();
        // The current folder is restored before the temporary one is deleted, so the process is
        // never left in a removed folder.
        QDir::setCurrent(oldCwd);
        cwd.reset();
    }

    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("skipped");
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        // Lines under eight characters, and those starting with seven dots, are skipped without
        // further checks.
        QTest::newRow("seven characters") << ".00A 0 " << true << 0 << 0 << 0 << "";
        QTest::newRow("seven dots") << ".......x1A 0 Label" << true << 0 << 0 << 0 << "";
        // The format is a dot, the list digit, a control flag, the key and an indent before the
        // label.
        QTest::newRow("plain key") << ".20D 0 Data" << false << 0 << 2 << int('D') << "Data";
        // Control flag 1 turns the key into its control code, the key's code minus 64: 'A' (65)
        // gives 1 and '[' (91) gives 27.
        QTest::newRow("control key") << ".31A 0 Folder" << false << 0 << 3 << 1 << "Folder";
        QTest::newRow("control escape") << ".01[ 0 Esc" << false << 0 << 0 << 27 << "Esc";
        // An indent of 40 puts 40 spaces before the label; 41 adds 1000 to errSum and leaves the
        // label unindented.
        QTest::newRow("indent 40") << ".10Z40 Z" << false << 0 << 1 << int('Z') << QString(40, u' ') + "Z";
        QTest::newRow("indent 41") << ".10Z41 Z" << false << 1000 << 1 << int('Z') << "Z";
        // List 4 adds 100 and a missing dot adds 10, so both together give 110; the entry still
        // keeps its values.
        QTest::newRow("list 4") << ".40Z 0 Z" << false << 100 << 4 << int('Z') << "Z";
        QTest::newRow("no dot") << "x00Z 0 Z" << false << 10 << 0 << int('Z') << "Z";
        QTest::newRow("no dot, list 4") << "x40Z 0 Z" << false << 110 << 4 << int('Z') << "Z";
    }
    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(bool, skipped);
        QFETCH(int, err);
        const RemCmdLine r = parseRemCmdLine(line);
        QCOMPARE(r.skipped, skipped);
        if (skipped)
            return;
        QCOMPARE(r.errSum, err);
        QTEST(int(r.entry.list), "list");
        QTEST(int(r.entry.code), "code");
        QTEST(r.entry.label, "label");
    }

    void indentNotANumberFails()
    {
        // An indent that is no number throws RtError instead of adding to errSum.
        QVERIFY_THROWS_EXCEPTION(RtError, parseRemCmdLine(QStringLiteral(".00Zab Z")));
    }

    // Reading stops at the first bad line; what came before stays.
    void badLineStopsReading()
    {
        const QString path = cwd->filePath(QStringLiteral("vantcmds.ini"));
        // The comment line is skipped, the line with errSum 110 stops the reading, and the line
        // after it is never read.
        writeFile(path, {".00D 0 Data", "....... comment", "x40Z 0 Bad", ".00S 0 never"});
        const QList<RemCmdEntry> got = readRemCmds(path);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].label, QStringLiteral("Data"));
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("RemCtr-Err:110 Str:x40Z 0 Bad")});
    }

    void hundredAndFirstEntryEndsReading()
    {
        const QString path = cwd->filePath(QStringLiteral("vantcmds.ini"));
        QStringList lines;
        // 102 entries: the 101st is kept but reported with error 10000, and reading ends there, so
        // the 102nd is not read.
        for (int i = 0; i < 102; ++i)
            lines << QStringLiteral(".20D 0 Entry %1").arg(i);
        writeFile(path, lines);
        QCOMPARE(readRemCmds(path).size(), 101);
        QCOMPARE(boxTexts(), QStringList{QStringLiteral("RemCtr-Err:10000 Str:.20D 0 Entry 100")});
    }

    void missingFileAndBadIndentBoxes()
    {
        // A missing file gives an empty list and a box with empty input.
        QVERIFY(readRemCmds(cwd->filePath(QStringLiteral("none.ini"))).isEmpty());
        const QString path = cwd->filePath(QStringLiteral("vantcmds.ini"));
        writeFile(path, {".00D 0 Data", ".00Dxx Bad"});
        QCOMPARE(readRemCmds(path).size(), 1);
        // Both boxes name vantcmds.ini, even the one for none.ini.
        QCOMPARE(boxTexts(), (QStringList{QStringLiteral("File: vantcmds.ini Err:0\r\nInput:()"),
                                          QStringLiteral("File: vantcmds.ini Err:0\r\nInput:(.00Dxx Bad)")}));
    }

    // The current folder's file wins over the program folder's; the shipped
    // file reads without a complaint.
    void fileLookedForInCurrentFolderFirst()
    {
        const QString shipped = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/vantcmds.ini");
        // No vantcmds.ini is in the current folder yet, so the path points to the program's
        // folder.
        QVERIFY(!remCmdsPath().startsWith(cwd->path()));
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        QFile::remove(remCmdsPath());
        QDir().mkpath(QFileInfo(remCmdsPath()).path());
        QVERIFY(QFile::copy(shipped, remCmdsPath()));
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        QVERIFY(boxTexts().isEmpty());
        QVERIFY(p->lstCtrAscLow[0]->count() > 0);
        QVERIFY(p->lstCtrAscLow[3]->count() > 0);

        writeFile(cwd->filePath(QStringLiteral("vantcmds.ini")), {".10Q 0 Only"});
        // Once the current folder has its own file, the path switches to it, and the next load
        // rebuilds every list from that file alone.
        QCOMPARE(remCmdsPath(), QDir(cwd->path()).absoluteFilePath(QStringLiteral("vantcmds.ini")));
        p->lodRemCtr();
        QCOMPARE(p->lstCtrAscLow[0]->count(), 0);
        QCOMPARE(p->lstCtrAscLow[1]->count(), 1);
    }

    // A list key needs Shoot mode: the first click only turns it on.
    void listKeySentOnlyInShootMode()
    {
        writeFile(cwd->filePath(QStringLiteral("vantcmds.ini")), {".01[ 0 Escape", ".00Q 0 Status"});
        serial.open = true;
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        QCOMPARE(p->lstCtrAscLow[0]->count(), 2);
        // RxRoute[1] off means Shoot mode is off.
        RxRoute[1] = false;
        auto &notes = dynamic_cast<vttest::FakeNotes &>(nbrNotes());
        p->lstCtrAscLow[0]->setCurrentRow(1);
        p->lstCtrAscLow_Click(0);
        // The first click sends nothing and only turns Shoot mode on.
        QCOMPARE(serial.sent, QString());
        QVERIFY(RxRoute[1]);
        // The note on the command list, not the spreadsheet's.
        QCOMPARE(notes.notes, (QList<QPair<int, int>>{{7, 1}}));
        p->lstCtrAscLow_Click(0);
        QCOMPARE(serial.sent, QStringLiteral("Q"));
        QVERIFY(p->windowTitle().endsWith(QStringLiteral("Key-Q")));
        p->lstCtrAscLow[0]->setCurrentRow(0);
        p->lstCtrAscLow_Click(0);
        // Row 0's '[' with the control flag is sent as the escape byte, and the caption names it
        // "Ctrl-[".
        QCOMPARE(serial.sent, QStringLiteral("Q\x1b"));
        QVERIFY(p->windowTitle().endsWith(QStringLiteral("Key-Ctrl-[")));
        // A closed port drops the key.
        serial.open = false;
        p->lstCtrAscLow_Click(0);
        QCOMPARE(serial.sent, QStringLiteral("Q\x1b"));
    }

    // Start, Pause, Resume and Close from the panel: its pause and resume
    // stop and restart the recording without a stamp, and every button and
    // the terminal's items follow the log's state.
    void captureLogFromThePanel()
    {
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        frmTerminal *term = frmTerminal::get();
        // Its destructor closes the log when the test leaves, also on a failed check that returns
        // early.
        struct Closed {
            ~Closed() { frmTerminal::get()->mnuCloseLog_Click(); }
        } closed;
        term->mnuCloseLog_Click();
        RxRoute[0] = true;
        auto feed = [term](QString text) { term->putRxData(term->txtTerm, text); };
        // Five digits for panel buttons 1 to 5 and five for the terminal's items; "11000" means
        // only Open and Start are enabled.
        auto states = [p, term] {
            QString s;
            for (int i = 1; i <= 5; ++i)
                s += p->cmdHwrCLog[i]->isEnabled() ? u'1' : u'0';
            s += u'/';
            for (QAction *a : {term->mnuOpenLog, term->mnuCLogStart, term->mnuCloseLog, term->mnuCLogPaz, term->mnuCLogRes})
                s += a->isEnabled() ? u'1' : u'0';
            return s;
        };
        QCOMPARE(states(), QStringLiteral("11000/11000"));
        p->txtHwrCLogPath->setText(cwd->path() + u'/');
        p->txtHwrCLogFile->setText(QStringLiteral("s4.txt"));

        // Button 2 starts the log; the file name box locks while it runs.
        p->cmdHwrCLog[2]->click();
        QCOMPARE(states(), QStringLiteral("00110/00110"));
        QVERIFY(!p->txtHwrCLogFile->isEnabled());
        feed(QStringLiteral("A1\r\n"));
        // Button 4 pauses: the file stays open but nothing is recorded, so "hidden" never reaches
        // the log.
        p->cmdHwrCLog[4]->click();
        QVERIFY(cLogFile != 0 && !cLogOn);
        QCOMPARE(states(), QStringLiteral("00101/00101"));
        feed(QStringLiteral("hidden\r\n"));
        // Button 5 resumes and button 3 closes.
        p->cmdHwrCLog[5]->click();
        QCOMPARE(states(), QStringLiteral("00110/00110"));
        feed(QStringLiteral("B2\r\n"));
        p->cmdHwrCLog[3]->click();
        QCOMPARE(states(), QStringLiteral("11000/11000"));
        QVERIFY(term->windowTitle().endsWith(QStringLiteral("(Log turned off)")));

        QFile f(cwd->filePath(QStringLiteral("s4.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray log = f.readAll();
        QVERIFY(log.startsWith("\r\n\r\nTAG:Start-{Date="));
        // Only the start and close stamps are written: pause and resume add none.
        QCOMPARE(log.count("TAG:"), 2);
        const qsizetype a = log.indexOf("A1\r\n"), b = log.indexOf("B2\r\n"), close = log.indexOf("TAG:Close-");
        QVERIFY(a > 0 && a < b && b < close);
        QVERIFY(!log.contains("hidden"));
        // Open from the panel goes through the terminal's dialog.
        answers::queue(QStringLiteral("Cancel"));
        // Button 1 opens the terminal's dialog; with Cancel no log file is opened.
        p->cmdHwrCLog[1]->click();
        QCOMPARE(answers::last().question.title, QStringLiteral("Open CLog File"));
        QCOMPARE(cLogFile, int16_t(0));
    }

    // Both CFile lists name the open CFiles from the first one on, keep the
    // user's pick, and follow captions, closes and the active CFile.
    void cfileListsFollowTheCFiles()
    {
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        RxRoute[1] = false;
        auto texts = [](QListWidget *l) {
            QStringList t;
            for (int i = 0; i < l->count(); ++i)
                t << l->item(i)->text();
            return t;
        };
        auto both = [&](const QStringList &want) {
            QCOMPARE(texts(p->lstDwnDesCFile), want);
            QCOMPARE(texts(p->lstHwrDesCFile), want);
        };
        // With no CFile open, each list holds a single placeholder line.
        both({QStringLiteral("No Active CFiles")});
        // As start-up makes its first CFile.
        CreateNewCFile();
        frmDocument *one = ActiveForm();
        QVERIFY(one);
        // The active CFile's entry carries " (Current)".
        both({one->windowTitle() + QStringLiteral(" (Current)")});

        frmDocument *two = createCFile();
        both({one->windowTitle(), two->windowTitle() + QStringLiteral(" (Current)")});
        // "Open CFile" as the download's destination: the pick stays while
        // CFiles come and go.
        p->optDwnDes[1]->click();
        p->optDwnDesCFileSel->click();
        // The pick of the first CFile stays, with its name in txtDwnDesSee, while a third CFile is
        // added.
        p->lstDwnDesCFile->setCurrentRow(0);
        frmDocument *three = createCFile();
        QCOMPARE(p->lstDwnDesCFile->count(), 3);
        QVERIFY(p->lstDwnDesCFile->currentItem());
        QCOMPARE(p->lstDwnDesCFile->currentItem()->text(), one->windowTitle());
        QCOMPARE(p->txtDwnDesSee->text(), one->windowTitle());

        two->SetCaption(QStringLiteral("renamed.rtf"));
        QCOMPARE(texts(p->lstHwrDesCFile),
                 (QStringList{one->windowTitle(), QStringLiteral("renamed.rtf"), three->windowTitle() + QStringLiteral(" (Current)")}));
        // Activating another CFile moves the " (Current)" mark to it.
        two->subWindow()->mdiArea()->setActiveSubWindow(two->subWindow());
        QCOMPARE(texts(p->lstHwrDesCFile),
                 (QStringList{one->windowTitle(), QStringLiteral("renamed.rtf (Current)"), three->windowTitle()}));

        one->unload(vbFormCode);
        QCOMPARE(p->lstDwnDesCFile->count(), 2);
        // Closing the picked CFile clears both the pick and its name.
        QVERIFY(!p->lstDwnDesCFile->currentItem());
        QVERIFY(p->txtDwnDesSee->text().isEmpty());
        for (frmDocument *d : openCFiles())
            d->unload(vbFormCode);
        both({QStringLiteral("No Active CFiles")});
    }

    void panesAndTabs()
    {
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        p->show();
        // The panel shows with Frame 2.
        QCOMPARE(p->Frame, int16_t(2));
        for (int pane : {2, 1, 4}) {
            nbrRemote().seeZOvuFra(int16_t(pane));
            for (int q = 0; q < frmRemCtr::kPanes; ++q) {
                // Only the chosen pane's full frame shows; every other pane shows its short frame.
                QCOMPARE(p->fraKeyCtr[q]->isVisible(), q == pane);
                QCOMPARE(p->fraKeyCtrS[q]->isVisible(), q != pane);
            }
        }
        nbrRemote().seeZOvuFra(2);
        p->setTab(2, 1);
        QVERIFY(p->findChild<QListWidget *>(QStringLiteral("lstSetHwrSns"))->isVisible());
        // The sensor list has 100 items and the power-down minute list 60.
        QCOMPARE(p->lstSetHwrSns->count(), 100);
        QCOMPARE(p->lstSetHwrPwrMin->count(), 60);
        p->cmdCtrMode_Click(3);
        QVERIFY(!p->fraAscCtrLst[3]->isHidden() && p->fraAscCtrLst[0]->isHidden());
    }

    void progressLogStaysBounded()
    {
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        // "first" with (0,1) ends with one line break and "second" with (1,0) starts with one,
        // which gives the blank line between them.
        p->PLog2Prgrs(QStringLiteral("first"), 0, 1);
        p->PLog2Prgrs(QStringLiteral("second"), 1, 0);
        QCOMPARE(p->txtPrgrs->toPlainText(), QStringLiteral("first\n\nsecond"));
        const QString line = QString(50, u'x');
        // 400 lines of 51 characters come to 20400; the text stays at most 4051 and still ends
        // with the newest line, so the oldest text is dropped from the front.
        for (int i = 0; i < 400; ++i)
            p->PLog2Prgrs(line, 0, 1);
        QVERIFY(p->txtPrgrs->toPlainText().size() <= 4000 + 51);
        QVERIFY(p->txtPrgrs->toPlainText().endsWith(line + u'\n'));
    }

    // Showing the panel holds the main window; hiding it gives it back.
    void togKeypadShowsAndHides()
    {
        frmMDI *mdi = frmMDI::get();
        frmRemCtr::get()->lodRemCtr();
        QAction *button = toolButton(mdi->tbrStandard, QStringLiteral("Keypad"));
        mdi->mnuRemCtr->trigger();
        QVERIFY(frmRemCtr::instance()->isVisible());
        // While the panel shows, the main window is disabled, and both its toolbar key and menu
        // item are checked.
        QVERIFY(!mdi->isEnabled());
        QVERIFY(button->isChecked());
        QVERIFY(mdi->mnuRemCtr->isChecked());
        togKeypad();
        QVERIFY(!frmRemCtr::instance()->isVisible());
        QVERIFY(mdi->isEnabled());
        QVERIFY(!button->isChecked() && !mdi->mnuRemCtr->isChecked());
        // The user's close hides the panel and gives the main window back.
        togKeypad();
        QVERIFY(!mdi->isEnabled());
        // The user's close hides the panel but keeps it loaded, and gives the main window back.
        frmRemCtr::instance()->close();
        QVERIFY(frmRemCtr::isLoaded());
        QVERIFY(!frmRemCtr::instance()->isVisible());
        QVERIFY(mdi->isEnabled());
        QVERIFY(!button->isChecked());
    }

    // Start-up's load leaves the panel unbuilt; the toolbar's key builds it with
    // the state the program reached since: routes kept, the capture log's
    // proposed name, the command lists, the progress text so far and the caption.
    void builtOnFirstUse()
    {
        frmMDI *mdi = frmMDI::get();
        // Start-up's load does not build the window and leaves only route 0 on.
        nbrRemote().lodRemCtr();
        QVERIFY(!frmRemCtr::isLoaded());
        QVERIFY(RxRoute[0] && !RxRoute[1] && !RxRoute[2]);
        QVERIFY(!nbrRemote().frmRemCtrIfLoaded());
        writeFile(QDir::current().filePath(QStringLiteral("vantcmds.ini")), {".00D 0 Data"});
        RxRoute[0] = false; // the terminal's route was switched off before the panel was first opened
        nbrRemote().setHwrCLogName(QStringLiteral("/somewhere/"), QStringLiteral("mine.txt"));
        AppNum = 2;
        nbrRemote().addPrgrsText(QStringLiteral("Operation aborted by the user..!\r\n"));
        // Updating the keypad button must not build the panel either.
        updKeypadBtn(); // builds nothing
        QVERIFY(!frmRemCtr::isLoaded());

        QAction *key = toolButton(mdi->tbrStandard, QStringLiteral("Keypad"));
        // The first trigger builds the panel and applies the state set above.
        key->trigger();
        QVERIFY(frmRemCtr::isLoaded());
        frmRemCtr *p = frmRemCtr::instance();
        QVERIFY(p->isVisible());
        QVERIFY(mdi->mnuRemCtr->isChecked());
        QVERIFY(!RxRoute[0]);
        QCOMPARE(p->txtHwrCLogFile->text(), QStringLiteral("mine.txt"));
        QCOMPARE(p->txtHwrCLogPath->text(), QStringLiteral("/somewhere/"));
        QCOMPARE(p->lstCtrAscLow[0]->count(), 1);
        QVERIFY(p->txtPrgrs->toPlainText().startsWith(QStringLiteral("Operation aborted by the user..!")));
        // AppNum was set to 2, and the caption starts with "zOvu2_".
        QVERIFY2(p->windowTitle().startsWith(QStringLiteral("zOvu2_")), qPrintable(p->windowTitle()));
        togKeypad();
    }

    void otherDeviceAsksFirst()
    {
        frmMDI *mdi = frmMDI::get();
        frmRemCtr::get()->lodRemCtr();
        // With ShowWarnKT set and Device 1, a question comes before the panel shows.
        ShowWarnKT = true;
        Device = 1;
        auto &notes = dynamic_cast<vttest::FakeNotes &>(nbrNotes());
        notes.answer = 7;
        mdi->mnuRemCtr->trigger();
        // Answer 7 leaves the panel hidden and answer 6 shows it; each time the question index is
        // 0.
        QVERIFY(!frmRemCtr::instance()->isVisible());
        QCOMPARE(notes.questions, QList<int>{0});
        notes.answer = 6;
        mdi->mnuRemCtr->trigger();
        QVERIFY(frmRemCtr::instance()->isVisible());
        togKeypad();
    }

    void keypadDisplayFollowsReceivedLines()
    {
        frmMDI *mdi = frmMDI::get();
        serial.received = QStringLiteral("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
        mdi->mnuKeyPad->trigger();
        frmKeyPad *k = frmKeyPad::instance();
        QVERIFY(k && k->isVisible() && keyPadOn);
        // Of the five received lines, only the last four are shown.
        QCOMPARE(k->txtKeyPadLcd->toPlainText(), QStringLiteral("two\nthree\nfour\nfive"));
        serial.received += QStringLiteral("DAT>");
        nbrRemote().seeKeyPadLcd();
        // A trailing prompt without a line end counts as a line and pushes "two" out.
        QCOMPARE(k->txtKeyPadLcd->toPlainText(), QStringLiteral("three\nfour\nfive\nDAT>"));
        // The main window is disabled here, so the check below shows that closing the keypad
        // enables it again.
        mdi->setEnabled(false);
        k->cmdKeyPadClose->click();
        QVERIFY(!k->isVisible() && !keyPadOn);
        QVERIFY(mdi->isEnabled());
    }

    void linkBoxActsOnlyUnguarded()
    {
        frmRemCtr *p = frmRemCtr::get();
        p->lodRemCtr();
        RxRoute[1] = false;
        LnkToGuard = true;
        // While LnkToGuard is set, clicking the box leaves the route unchanged.
        p->chkHwrLnkTo[1]->click();
        QVERIFY(!RxRoute[1]);
        LnkToGuard = false;
        // With the guard off, setLinkBox checks both the link box and its capture-mode button.
        p->setLinkBox(1, true);
        QVERIFY(p->chkHwrLnkTo[1]->isChecked() && p->cmdCapMode[1]->isChecked());
    }
};

QTEST_MAIN(TestRemCtr)
#include "tst_remCtr.moc"
