// CFile files: names and extensions, Open, the saves with their refusals and
// failures, Save All, Save Selection As, Revert, running names, the File menu.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdio>
#include <unistd.h>

#include "common/cfilefixture.h"
#include "common/files.h"
#include "common/filesizelimit.h"
#include "editor/frmDocument.h"
#include "editor/modDocCommands.h"
#include "editor/modDocument.h"
#include "editor/modMRU.h"
#include "platform/answers.h"
#include "platform/commondlg.h"
#include "platform/errors.h"
#include "platform/longwork.h"
#include "platform/richtext.h"
#include "shell/epCmDlg.h"
#include "shell/frmMDI.h"
#include "shell/modShared.h"

using namespace vt;
using vttest::boxTexts;
using vt::test::FileSizeLimit;

namespace {

// Second line of the refusal shown for a bad extension at Open and Save As, compared verbatim with
// its doubled quote marks.
const QString kValid = QStringLiteral("Valid extensions are,  ''.cap''  ''.rtf  ''.txt''  ''.log''");

// An unreadable or absent file reads as "<missing>", so a comparison with expected bytes fails
// with a readable value and an absent file never equals an empty one.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QVERIFY in a void helper returns from the helper only: a failed open is recorded as a failure
// but the calling test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Text is typed through keyClicks so bChanged is set as a user's typing sets it; with the default
// empty text the new CFile stays unchanged.
frmDocument *newCFile(const QString &text = {})
{
    CreateNewCFile();
    frmDocument *doc = ActiveForm();
    if (doc && !text.isEmpty())
        QTest::keyClicks(doc->rtfText, text);
    return doc;
}

// Captions in the order openCFiles gives, which the tests compare with expected lists.
QStringList captions()
{
    QStringList c;
    for (frmDocument *d : openCFiles())
        c << d->Caption();
    return c;
}

// Counts recorded questions of one kind, such as "open", "save" or "box"; the bool comparison adds
// 0 or 1.
int questionsOfKind(const QString &kind)
{
    int n = 0;
    for (const answers::Record &r : answers::asked())
        n += r.question.kind == kind;
    return n;
}

} // namespace

// Each slot gets a fresh editor and its own temporary folder; path builds names inside that
// folder, and cleanup deletes the folder together with every file a test wrote.
class TestModDocument : public QObject {
    Q_OBJECT
    vttest::EditorFakes *fakes = nullptr;
    QTemporaryDir *dir = nullptr;
    QString path(const QString &name) const { return dir->filePath(name); }

private slots:
    void init()
    {
        fakes = &vttest::startEditor();
        dir = new QTemporaryDir;
    }
    void cleanup()
    {
        vttest::stopEditor();
        delete dir;
    }

    void namesAndExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<int>("extType");
        QTest::addColumn<int>("fileType");
        // By these rows only "CFile" followed by one or two digits and nothing else counts as a
        // new CFile's name; three digits, no digits, a letter or an extension do not.
        QTest::newRow("CFile7") << "CFile7" << true << 9 << 9;
        QTest::newRow("CFile07") << "CFile07" << true << 9 << 9;
        QTest::newRow("CFile100") << "CFile100" << false << 9 << 9;
        // The extension test ignores case (RUN.RTF, notes.TXT); rtf gives 0 in both columns, cap 3
        // and 0, txt, log, ini and bat 4 to 7 and 1, any other extension of one to three letters
        // 8, and no extension or a longer one, as in report.html, 9.
        QTest::newRow("CFile7.rtf") << "CFile7.rtf" << false << 0 << 0;
        QTest::newRow("CFile") << "CFile" << false << 9 << 9;
        QTest::newRow("CFileA") << "CFileA" << false << 9 << 9;
        QTest::newRow("upper RTF") << "C:\\data\\RUN.RTF" << false << 0 << 0;
        QTest::newRow("cap") << "shots.cap" << false << 3 << 0;
        QTest::newRow("txt") << "notes.TXT" << false << 4 << 1;
        QTest::newRow("log") << "a.log" << false << 5 << 1;
        QTest::newRow("ini") << "a.ini" << false << 6 << 1;
        QTest::newRow("bat") << "a.bat" << false << 7 << 1;
        QTest::newRow("doc") << "shots.doc" << false << 8 << 8;
        QTest::newRow("short ext") << "a.c" << false << 8 << 8;
        QTest::newRow("html has none") << "report.html" << false << 9 << 9;
        QTest::newRow("none") << "C:\\data\\run1" << false << 9 << 9;
    }
    void namesAndExtensions()
    {
        QFETCH(QString, name);
        QFETCH(bool, isNew);
        QFETCH(int, extType);
        QFETCH(int, fileType);
        QCOMPARE(isNewCFile(name), isNew);
        QCOMPARE(int(getExtType(name)), extType);
        QCOMPARE(int(chkFileExt(name)), fileType);
    }

    void openByExtension()
    {
        // One Open answer names five files joined by '|'; rtf and cap are read as rich text, txt
        // as UTF-8 or, for bytes that are not UTF-8, a single-byte code page, and log as plain
        // text even when it holds RTF.
        writeBytes(path("a.rtf"), "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 plain \\b bold\\b0\\par}");
        writeBytes(path("shots.cap"), "{\\rtf1\\ansi \\i 812 fps\\i0\\par}");
        writeBytes(path("utf8.txt"), "caf\xC3\xA9\r\nline 2");
        writeBytes(path("ansi.txt"), "caf\xE9 \x80");
        writeBytes(path("run.log"), "{\\rtf1 not read as rich}");
        const QStringList files{path("a.rtf"), path("shots.cap"), path("utf8.txt"), path("ansi.txt"), path("run.log")};
        answers::queue(files.join(u'|'));
        mnuFileOpen_Click();

        // Windows open in the order the files were chosen, none marked changed, and no box is
        // shown.
        QCOMPARE(captions(), files);
        const QList<frmDocument *> docs = openCFiles();
        QCOMPARE(docs[0]->rtfText->Text(), QStringLiteral("plain bold"));
        // Offset 7 lies just after the "b" of "bold", so the selection format there is bold;
        // offset 2 of "812 fps" is likewise inside the italic run.
        docs[0]->rtfText->SetSelStart(7);
        QCOMPARE(docs[0]->rtfText->SelBold(), std::optional<bool>(true));
        QCOMPARE(docs[1]->rtfText->Text(), QStringLiteral("812 fps"));
        docs[1]->rtfText->SetSelStart(2);
        QCOMPARE(docs[1]->rtfText->SelItalic(), std::optional<bool>(true));
        QCOMPARE(docs[2]->rtfText->Text(), QStringLiteral("caf\u00e9\r\nline 2"));
        QCOMPARE(docs[3]->rtfText->Text(), QStringLiteral("caf\u00e9 \u20ac"));
        QCOMPARE(docs[4]->rtfText->Text(), QStringLiteral("{\\rtf1 not read as rich}"));
        for (frmDocument *d : docs)
            QVERIFY(!d->bChanged);
        const answers::Record q = answers::asked().first();
        QCOMPARE(q.question.kind, QStringLiteral("open"));
        QCOMPARE(q.question.title, QStringLiteral("Select file(s) to open"));
        QVERIFY(boxTexts().isEmpty());
        // The files just opened head the recent-files list.
        QCOMPARE(MRUFiles().first(), QFileInfo(path("run.log")).absoluteFilePath());
    }

    // Three files with two.doc in the middle: Ignore skips it and opens three.txt, Retry shows the
    // Open dialog again, where the queued Cancel ends the command, and Abort stops at two.doc;
    // one.txt opens in every row.
    void openRefusesExtensions_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("Ignore") << "Ignore" << QStringList{"one.txt", "three.txt"} << 1;
        QTest::newRow("Retry") << "Retry" << QStringList{"one.txt"} << 2;
        QTest::newRow("Abort") << "Abort" << QStringList{"one.txt"} << 1;
    }
    void openRefusesExtensions()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, opened);
        QFETCH(int, dialogs);
        for (const char *n : {"one.txt", "two.doc", "three.txt"})
            writeBytes(path(n), n);
        answers::queue(path("one.txt") + u'|' + path("two.doc") + u'|' + path("three.txt"));
        answers::queue(answer);
        // Only the Retry row takes this answer; in the others it stays queued unused.
        answers::queue(QStringLiteral("Cancel")); // the dialog shown again after Retry
        OpenDocument();
        QStringList names;
        for (frmDocument *d : openCFiles())
            names << QFileInfo(d->Caption()).fileName();
        QCOMPARE(names, opened);
        QCOMPARE(questionsOfKind(QStringLiteral("open")), dialogs);
        // In every row only two.doc is refused, with one extension box offering Abort, Retry and
        // Ignore.
        QCOMPARE(boxTexts(), QStringList{"File name ''two.doc'' has invalid file extension\r\n" + kValid});
        for (const answers::Record &r : answers::asked())
            if (r.question.kind == QLatin1String("box"))
                QCOMPARE(r.question.buttons, (QStringList{"Abort", "Retry", "Ignore"}));
    }

    void failedOpenLeavesNoWindow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        // Each row names the errDescription text the single box must start with: content that is
        // not RTF under an .rtf name, or a folder chosen as a file.
        QTest::newRow("not RTF") << "fake.rtf" << errDescription(321);
        QTest::newRow("a folder") << "folder.rtf" << errDescription(75);
    }

    void failedOpenLeavesNoWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, box);
        writeBytes(path("fake.rtf"), "just text");
        // Both the fake file and the folder exist in every row; only the row's name is given to
        // Open.
        QDir(dir->path()).mkdir(QStringLiteral("folder.rtf"));
        answers::queue(path(name));
        OpenDocument();
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(box), qPrintable(boxes.first()));
        QCOMPARE(captions(), QStringList());
    }

    void partlyReadCFileSaysSoAndKeepsItsOriginal_data()
    {
        QTest::addColumn<bool>("origTaken");
        QTest::newRow("first copy") << false;
        QTest::newRow("earlier copy kept too") << true;
    }
    void partlyReadCFileSaysSoAndKeepsItsOriginal()
    {
        QFETCH(bool, origTaken);
        // A stray binary count, a picture nothing here can show, and no end.
        const QByteArray damaged = "{\\rtf1\\ansi a\\bin1000000000 \\par CAP: 812\\par CAP: 815\\par "
                                   "{\\pict\\wmetafile8 0100}";
        writeBytes(path("run.rtf"), damaged);
        if (origTaken)
            writeBytes(path("run.rtf.orig"), "older");
        // The copy of the damaged file goes to run.rtf.orig, or to run.rtf.orig2 when an earlier
        // .orig already exists.
        const QString keep = path(origTaken ? "run.rtf.orig2" : "run.rtf.orig");
        answers::queue(path("run.rtf"));
        OpenDocument();
        frmDocument *doc = ActiveForm();
        QVERIFY(doc);
        // The readable paragraphs survive, a and the two CAP lines joined by CR LF; one box names
        // the file, each of the three problems and the file name of the copy.
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("a\r\nCAP: 812\r\nCAP: 815"));
        const QStringList boxes = boxTexts();
        QCOMPARE(boxes.size(), 1);
        for (const QString &part : {path("run.rtf"), QStringLiteral("binary data"), QStringLiteral("picture could not be read"),
                                    QStringLiteral("ends early"), QFileInfo(keep).fileName()})
            QVERIFY2(boxes[0].contains(part), qPrintable(part + " not in: " + boxes[0]));

        QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
        // The first save writes the edited CFile and keeps the damaged bytes unchanged under the
        // copy's name.
        QVERIFY(SaveCFile(doc));
        QCOMPARE(readAll(keep), damaged);
        QVERIFY(readAll(path("run.rtf")).contains("CAP: 815"));
        // Only the first save over the file keeps a copy.
        QVERIFY(SaveCFile(doc));
        // The second save adds no file: run.rtf and its copy, plus the older .orig in the second
        // row, give 2 or 3 files.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files).size(), origTaken ? 3 : 2);
        QCOMPARE(readAll(keep), damaged);
        if (origTaken)
            QCOMPARE(readAll(path("run.rtf.orig")), QByteArray("older"));
    }

    // A large file shows its progress; its Cancel ends the opening without
    // a word and without an empty window.
    void cancelledLargeOpenLeavesNoWindow()
    {
        // 200000 lines of RTF make the file large enough to show the progress dialog named
        // prgLoadCFile.
        QByteArray body = "{\\rtf1\\ansi ";
        for (int i = 0; i < 200000; ++i)
            body += "CAP: 12345 1234.5 fps\\par\n";
        body += "}";
        writeBytes(path("big.rtf"), body);
        answers::queue(path("big.rtf"));
        bool clicked = false;
        QTimer poll;
        // The timer fires while OpenDocument runs, so the open processes events as it reads; each
        // tick looks for the visible progress dialog and clicks its Cancel button, whose
        // accessible name must be "Cancel".
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::allWidgets()) {
                if (w->objectName() != QLatin1String("prgLoadCFile") || !w->isVisible())
                    continue;
                // clicked makes the button be pressed once, though the dialog may stay visible for
                // several more ticks.
                if (auto *cancel = w->findChild<QPushButton *>(); cancel && !clicked) {
                    QCOMPARE(cancel->accessibleName(), QStringLiteral("Cancel"));
                    cancel->click();
                    clicked = true;
                }
            }
        });
        poll.start(10);
        OpenDocument();
        poll.stop();
        QVERIFY(clicked);
        QCOMPARE(captions(), QStringList());
        QCOMPARE(boxTexts(), QStringList());
        // The dialog must be destroyed, not only hidden, once the open ends.
        for (QWidget *w : QApplication::allWidgets())
            QVERIFY(w->objectName() != QLatin1String("prgLoadCFile"));
        // The given-up read ends on its thread before this process may end.
        QTRY_VERIFY_WITH_TIMEOUT(!longwork::backgroundRunning(), 120000);
    }

    // A caption with no extension is saved under that name plus ".rtf" as RTF, the caption takes
    // the new name, no bare file is made, and the CFile is no longer changed.
    void saveWithoutExtensionAddsRtf()
    {
        frmDocument *doc = newCFile(QStringLiteral("run 1"));
        doc->SetCaption(path("run1"));
        QVERIFY(SaveCFile(doc));
        QCOMPARE(doc->Caption(), path("run1.rtf"));
        QVERIFY(readAll(path("run1.rtf")).startsWith("{\\rtf"));
        QVERIFY(!QFile::exists(path("run1")));
        QVERIFY(!doc->bChanged);
    }

    // A name without an extension is saved with ".rtf" added, another file
    // than the one named: the Save of a CFile read from such a file and the
    // Save All of a new CFile given a bare name ask before they replace the
    // ".rtf" file there, and by default keep it (the CFile stays unsaved and
    // Save All stops); Yes replaces it. The file the CFile came from is
    // never written.
    void bareNameAsksBeforeReplacingTheRtfFile_data()
    {
        QTest::addColumn<bool>("saveAll");
        QTest::addColumn<QString>("answer");
        // An empty answer queues nothing, so the box takes its default, No.
        QTest::newRow("Save, the default") << false << "";
        QTest::newRow("Save, Yes") << false << "Yes";
        QTest::newRow("Save All, the default") << true << "";
        QTest::newRow("Save All, Yes") << true << "Yes";
    }
    void bareNameAsksBeforeReplacingTheRtfFile()
    {
        QFETCH(bool, saveAll);
        QFETCH(QString, answer);
        const QByteArray other = "{\\rtf1 another document\\par}";
        writeBytes(path("log"), "Shot 1 812\r\n");
        writeBytes(path("log.rtf"), other);
        frmDocument *doc = newCFile();
        // Save All: a new CFile gets its bare name from the Save As dialog; Save: the CFile is
        // read from the bare file with the type rtfTypeOfName gives and then edited.
        if (saveAll) {
            QTest::keyClicks(doc->rtfText, QStringLiteral("Shot 2 799"));
            answers::queue(path("log")); // the Save As dialog, given the bare name
        } else {
            loadCFile(doc, path("log"), rtfTypeOfName(path("log")));
            QTest::keyClicks(doc->rtfText, QStringLiteral("Shot 2 799 "));
        }
        if (!answer.isEmpty())
            answers::queue(answer);
        // Both calls return true only when Yes was given.
        QCOMPARE(saveAll ? SaveAll() : SaveCFile(doc), !answer.isEmpty());
        const answers::Record box = answers::last();
        QCOMPARE(box.question.kind, QStringLiteral("box"));
        QVERIFY2(box.question.text.startsWith("''" + path("log") + "'' has no file extension, so this CFile is saved as "
                                              "rich text in ''" + path("log.rtf") + "'', and that file already exists."),
                 qPrintable(box.question.text));
        QCOMPARE(box.question.buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(box.question.defaultAnswer, QStringLiteral("No"));
        // The bare file keeps its bytes in every row.
        QCOMPARE(readAll(path("log")), QByteArray("Shot 1 812\r\n"));
        if (answer.isEmpty()) {
            QCOMPARE(readAll(path("log.rtf")), other);
            QCOMPARE(openCFiles(), QList<frmDocument *>{doc});
            QVERIFY(doc->bChanged);
            // Kept: log.rtf is unchanged and the CFile open and changed; Save All leaves its
            // caption CFile1 since the chosen name was not taken, while Save keeps the bare path.
            QCOMPARE(doc->Caption(), saveAll ? QStringLiteral("CFile1") : path("log"));
        } else {
            QVERIFY(readAll(path("log.rtf")).contains("Shot 2 799"));
            QVERIFY(readAll(path("log.rtf")).startsWith("{\\rtf"));
        }
        // Hidden files are listed too, so a temporary file left by a save would show here.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"log", "log.rtf"}));
    }

    void saveRefusesUnknownExtension()
    {
        // A caption ending in .doc is refused at Save with a box naming only the extension;
        // nothing is written and the CFile stays changed.
        frmDocument *doc = newCFile(QStringLiteral("x"));
        doc->SetCaption(path("shots.doc"));
        QVERIFY(!SaveCFile(doc));
        QCOMPARE(boxTexts(), QStringList{"''.doc'' has unknown file extension"});
        QVERIFY(!QFile::exists(path("shots.doc")));
        QVERIFY(doc->bChanged);
    }

    void saveAsExtensionRules_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("doc") << "shots.doc" << "File name ''shots.doc'' has invalid file extension\r\n" + kValid;
        QTest::newRow("none") << "shots" << "File name ''shots'' has no file extension\r\n" + kValid;
    }
    // Answers are taken in turn by dialog, box, dialog, box, so the same refused name is chosen
    // twice and the second box ends the command; two dialogs and two boxes result and nothing is
    // written.
    void saveAsExtensionRules()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, message);
        frmDocument *doc = newCFile(QStringLiteral("v0 812"));
        // Retry shows the dialog again; Cancel ends without saving.
        answers::queue(path(chosen));
        answers::queue(QStringLiteral("Retry"));
        answers::queue(path(chosen));
        answers::queue(QStringLiteral("Cancel"));
        QVERIFY(!SaveAs(doc));
        QCOMPARE(boxTexts(), (QStringList{message, message}));
        // asked()[1] is the first refusal box, after the first dialog at [0].
        const answers::Record box = answers::asked()[1];
        QCOMPARE(box.question.buttons, (QStringList{"Retry", "Cancel"}));
        QCOMPARE(box.question.icon, QStringLiteral("Exclamation"));
        QCOMPARE(questionsOfKind(QStringLiteral("save")), 2);
        QVERIFY(QDir(dir->path()).entryList(QDir::Files).isEmpty());
        // A refused name never becomes the caption.
        QCOMPARE(doc->Caption(), QStringLiteral("CFile1"));

        // A good name after a refusal is written.
        answers::queue(path(chosen));
        answers::queue(QStringLiteral("Retry"));
        answers::queue(path("shots.txt"));
        // After a refusal and Retry a .txt name is accepted: the plain text is written and the
        // name becomes the caption.
        QVERIFY(SaveAs(doc));
        QCOMPARE(readAll(path("shots.txt")), QByteArray("v0 812"));
        QCOMPARE(doc->Caption(), path("shots.txt"));
    }

    // Plain CFiles have one encoding on the way out, UTF-8, even for text that
    // code page 1252 could hold; Save and Save Selection As agree.
    void plainCFilesAreWrittenAsUtf8()
    {
        frmDocument *doc = newCFile();
        doc->rtfText->SetText(QString::fromUtf8("café 5 € Ω"));
        doc->SetCaption(path("run.txt"));
        QVERIFY(SaveCFile(doc));
        const QByteArray utf8("caf\xC3\xA9 5 \xE2\x82\xAC \xCE\xA9");
        QCOMPARE(readAll(path("run.txt")), utf8);
        doc->rtfText->SetSelStart(0);
        doc->rtfText->SetSelLength(6);
        answers::queue(path("part.log"));
        // The first six characters, "café 5", hold one character that takes two bytes in UTF-8, so
        // the selection file is the first 7 bytes of the full one.
        SaveSelectionAs();
        QCOMPARE(readAll(path("part.log")), utf8.left(7));
    }

    void closeQuestionYesSavesAndCloses()
    {
        // Yes to the close question leads to the Save As dialog, answered with a path; the file is
        // written and the window closed.
        frmDocument *doc = newCFile(QStringLiteral("12 shots"));
        answers::queue(QStringLiteral("Yes"));
        answers::queue(path("CFile1.rtf"));
        QVERIFY(doc->unload(vbFormCode));
        QVERIFY(readAll(path("CFile1.rtf")).contains("12 shots"));
        QVERIFY(openCFiles().isEmpty());
    }

    void failedSaveKeepsWindowAndOldFile()
    {
        writeBytes(path("run.rtf"), "{\\rtf1 old}");
        frmDocument *doc = newCFile();
        loadCFile(doc, path("run.rtf"), 0);
        QTest::keyClicks(doc->rtfText, QString(400, u'x'));
        QVERIFY(doc->bChanged);
        {
            // While limit is in scope a file of this CFile's size cannot be written, so the save
            // fails, as the second box shows; leaving the block lifts it before the checks.
            FileSizeLimit limit(64);
            answers::queue(QStringLiteral("Yes"));
            QVERIFY(!doc->unload(vbFormCode));
        }
        QCOMPARE(boxTexts().size(), 2); // the question, then the report of the failure
        // The failure report names SaveCFile and the file's path.
        QVERIFY(boxTexts()[1].contains(QStringLiteral("moxCFile-SaveCFile-(") + path("run.rtf")));
        QCOMPARE(readAll(path("run.rtf")), QByteArray("{\\rtf1 old}"));
        // The old file keeps its bytes and no temporary file stays next to it; the window stays
        // open and changed.
        QCOMPARE(QDir(dir->path()).entryList(QDir::Files), QStringList{"run.rtf"}); // no temporary file left
        QCOMPARE(openCFiles(), QList<frmDocument *>{doc});
        QVERIFY(doc->bChanged);

        if (geteuid() != 0) { // a read-only folder stops only an ordinary user
            // The folder is made read-only for its owner so no file can be created in it; the
            // write bit is given back afterwards so the temporary folder can be removed.
            QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::ExeOwner);
            answers::queue(QStringLiteral("Yes"));
            QVERIFY(!doc->unload(vbFormCode));
            QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(readAll(path("run.rtf")), QByteArray("{\\rtf1 old}"));
            QVERIFY(doc->bChanged);
        }
    }

    void rtfSavedReopenedAndCompared()
    {
        // Bold, colour, a new paragraph in italic with centred alignment and a non-ASCII
        // character: the RTF before saving must equal, byte for byte, the RTF of the same file
        // opened again.
        frmDocument *doc = newCFile();
        RichTextBox *box = doc->rtfText;
        QTest::keyClicks(box, QStringLiteral("Shot 1 "));
        box->SetSelBold(true);
        QTest::keyClicks(box, QStringLiteral("812.4"));
        box->SetSelBold(false);
        box->SetSelColor(QColor(200, 0, 0));
        QTest::keyClicks(box, QStringLiteral(" fps"));
        QTest::keyClick(box, Qt::Key_Return);
        box->SetSelItalic(true);
        box->SetSelText(QStringLiteral("Shot 2 \u00e9"));
        box->SetSelAlignment(RichTextBox::rtfCenter);
        const QByteArray before = box->TextRTF();

        answers::queue(path("round.rtf"));
        QVERIFY(SaveAs(doc));
        // After SaveAs the CFile is unchanged, so unload closes it without a question.
        QVERIFY(doc->unload(vbFormCode));
        answers::queue(path("round.rtf"));
        OpenDocument();
        frmDocument *again = ActiveForm();
        QVERIFY(again && again != doc);
        QCOMPARE(again->Caption(), path("round.rtf"));
        QCOMPARE(again->rtfText->Text(), QStringLiteral("Shot 1 812.4 fps\r\nShot 2 \u00e9"));
        QCOMPARE(again->rtfText->TextRTF(), before);
    }

    void plainTextIsWrittenAsUtf8()
    {
        frmDocument *doc = newCFile();
        // CR LF stays as two bytes and both non-ASCII characters are written in UTF-8.
        doc->rtfText->SetText(QStringLiteral("caf\u00e9\r\n\u20ac 5"));
        doc->SetCaption(path("n.txt"));
        QVERIFY(SaveCFile(doc));
        QCOMPARE(readAll(path("n.txt")), QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC 5"));
    }

    // A CFile opened from a plain-text file, a line added at its end, is
    // saved as the file was written: Latin-1 with LF, UTF-16 (what editors
    // call "Unicode") in either byte order with CR LF or LF, a lone surrogate
    // kept byte for byte. Where the save cannot be the file's bytes plus the
    // edit (a Latin-1 file that gains a character Latin-1 has no byte for is
    // written in UTF-8; line ends of several kinds become the first kind; a
    // NUL is left out; half a UTF-16 character at the end becomes U+FFFD),
    // the user is told at that save, in one box; later saves keep the form
    // now on disk and tell nothing.
    void plainFileIsSavedAsItWasRead_data()
    {
        // Each row: the file's bytes, the line typed at its end, the bytes the first save must
        // write, the notice it must show (empty for none), and what a second save writes.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("added");
        QTest::addColumn<QByteArray>("saved");
        QTest::addColumn<QString>("notice");
        // What a second save writes once the last character added is taken out.
        QTest::addColumn<QByteArray>("savedAgain");
        // le and be put a byte-order mark before the text from utf16Bytes, passing true and false
        // respectively for the byte order.
        const auto le = [](const QString &t) { return QByteArray("\xFF\xFE") + vttest::utf16Bytes(t, true); };
        const auto be = [](const QString &t) { return QByteArray("\xFE\xFF") + vttest::utf16Bytes(t, false); };
        const QString shots = QStringLiteral("caf\u00e9\r\nShot 1 812 \u2126\r\n");
        const QString loneSurrogate = QStringLiteral("Shot 1 ") + QChar(0xD800) + QStringLiteral(" 812\n");
        const QString latin = "''range.txt'' now holds characters that Western (Latin-1) text cannot store, so it was "
                              "saved as UTF-8 (Unicode) text.\r\n\r\nPrograms that read it as Latin-1 show those "
                              "characters wrongly.";
        const auto unkept = [](const QString &lines) {
            return "''range.txt'' was saved, but not byte for byte as it was read with your changes:\r\n" + lines;
        };
        const QString mixed = "Its lines ended in more than one way (CR LF, LF, CR); every line now ends in CR LF.";
        // Rows without a notice keep the file's own form: the added line gets the file's encoding
        // and line end.
        QTest::newRow("Latin-1, LF") << QByteArray("caf\xE9\nShot 1 812\n") << QStringLiteral("Shot 2 \u00b0")
                                     << QByteArray("caf\xE9\nShot 1 812\nShot 2 \xB0\n") << QString() << QByteArray();
        QTest::newRow("UTF-16 LE, CR LF") << le(shots) << QStringLiteral("Shot 2 \u00b0")
                                          << le(shots + QStringLiteral("Shot 2 \u00b0\r\n")) << QString() << QByteArray();
        QTest::newRow("UTF-16 BE, CR LF") << be(shots) << QStringLiteral("Shot 2 \u00b0")
                                          << be(shots + QStringLiteral("Shot 2 \u00b0\r\n")) << QString() << QByteArray();
        QTest::newRow("UTF-16 LE, LF, a lone surrogate") << le(loneSurrogate) << QStringLiteral("Shot 2")
                                                         << le(loneSurrogate + QStringLiteral("Shot 2\n")) << QString()
                                                         << QByteArray();
        QTest::newRow("UTF-16 BE, LF, a lone surrogate") << be(loneSurrogate) << QStringLiteral("Shot 2")
                                                         << be(loneSurrogate + QStringLiteral("Shot 2\n")) << QString()
                                                         << QByteArray();
        // The added character has no Latin-1 byte, so the whole file becomes UTF-8; the second
        // save keeps UTF-8 and tells nothing.
        QTest::newRow("Latin-1 gains a character it has no byte for")
            << QByteArray("caf\xE9\r\nShot 1 812\r\n") << QStringLiteral("Shot 2 \u03a9")
            << QByteArray("caf\xC3\xA9\r\nShot 1 812\r\nShot 2 \xCE\xA9\r\n") << latin
            << QByteArray("caf\xC3\xA9\r\nShot 1 812\r\nShot 2 \r\n");
        // CR LF comes first, so the lone LF and lone CR ending the later lines become CR LF.
        QTest::newRow("mixed line ends") << QByteArray("caf\xE9\r\nShot 1 812\nShot 1b\r") << QStringLiteral("Shot 2 \u00b0")
                                         << QByteArray("caf\xE9\r\nShot 1 812\r\nShot 1b\r\nShot 2 \xB0\r\n")
                                         << unkept(mixed) << QByteArray("caf\xE9\r\nShot 1 812\r\nShot 1b\r\nShot 2 \r\n");
        // The array is given length 12 because the literal holds a NUL that would otherwise end
        // it.
        QTest::newRow("a NUL byte") << QByteArray("Shot 1\0 812\n", 12) << QStringLiteral("Shot 2 \u00b0")
                                    << QByteArray("Shot 1 812\nShot 2 \xC2\xB0\n")
                                    << unkept("It held NUL characters (zero bytes); they were left out.")
                                    << QByteArray("Shot 1 812\nShot 2 \n");
        // The extra 'A' leaves an odd byte count; its half character is read as U+FFFD, which then
        // starts the added line.
        QTest::newRow("UTF-16 LE, an odd last byte")
            << le(QStringLiteral("Shot 1 812\r\n")) + 'A' << QStringLiteral("Shot 2 \u00b0")
            << le(QStringLiteral("Shot 1 812\r\n\ufffdShot 2 \u00b0\r\n"))
            << unkept("Its last byte was half of a UTF-16 character; the replacement character U+FFFD stands in its place.")
            << le(QStringLiteral("Shot 1 812\r\n\ufffdShot 2 \r\n"));
        // Two notices share one box: the Latin-1 one first, a blank line, then the line-end one.
        QTest::newRow("Latin-1 with mixed line ends gains a character")
            << QByteArray("caf\xE9\r\nShot 1 812\nShot 1b\r") << QStringLiteral("Shot 2 \u03a9")
            << QByteArray("caf\xC3\xA9\r\nShot 1 812\r\nShot 1b\r\nShot 2 \xCE\xA9\r\n") << latin + "\r\n\r\n" + unkept(mixed)
            << QByteArray("caf\xC3\xA9\r\nShot 1 812\r\nShot 1b\r\nShot 2 \r\n");
    }
    void plainFileIsSavedAsItWasRead()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, added);
        QFETCH(QByteArray, saved);
        QFETCH(QString, notice);
        QFETCH(QByteArray, savedAgain);
        writeBytes(path("range.txt"), file);
        answers::queue(path("range.txt"));
        mnuFileOpen_Click();
        frmDocument *doc = ActiveForm();
        QCOMPARE(doc->Caption(), path("range.txt"));
        RichTextBox *box = doc->rtfText;
        // The line is added at the end with CR LF; the notice box must offer only OK.
        box->SetSelStart(box->TextLength());
        box->SetSelText(added + QStringLiteral("\r\n"));
        QVERIFY(SaveCFile(doc));
        QCOMPARE(readAll(path("range.txt")), saved);
        const QStringList told = notice.isEmpty() ? QStringList() : QStringList{notice};
        QCOMPARE(boxTexts(), told);
        if (!notice.isEmpty()) {
            QCOMPARE(answers::last().question.buttons, QStringList{"OK"});
            // TextLength minus 3 points at the last character typed, just before the final CR LF,
            // so deleting one character turns "Shot 2 °" into "Shot 2 " as savedAgain expects; the
            // box count stays at one.
            box->SetSelStart(box->TextLength() - 3);
            box->SetSelLength(1);
            box->SetSelText(QString());
            QVERIFY(SaveCFile(doc));
            QCOMPARE(readAll(path("range.txt")), savedAgain);
            QCOMPARE(boxTexts(), told);
        }
    }

    // Another program (another copy of this one, say) writes the file of a
    // CFile after the CFile read it: by a new file renamed over it, or in
    // place, longer or of the same length a moment later. Save asks before
    // it replaces that file, naming it; the default keeps the file on disk
    // and the CFile unsaved, Yes writes the CFile over it, and the next
    // save, with nothing written meanwhile, asks nothing.
    void saveOverAFileChangedOnDiskAsks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fileType");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("answer"); // empty: none given, the default taken
        // Two file types, three ways to change the file and two answers make twelve rows.
        for (const auto &[name, type] : {std::pair{"shots.txt", 1}, std::pair{"shots.rtf", 0}})
            for (const char *how : {"renamed over", "rewritten in place", "rewritten in place, same length"})
                for (const char *answer : {"", "Yes"})
                    QTest::addRow("%s %s, %s", name, how, *answer ? answer : "default")
                        << QString::fromLatin1(name) << type << QString::fromLatin1(how) << QString::fromLatin1(answer);
    }
    void saveOverAFileChangedOnDiskAsks()
    {
        QFETCH(QString, name);
        QFETCH(int, fileType);
        QFETCH(QString, how);
        QFETCH(QString, answer);
        // rich picks RTF or plain bytes both for the file the CFile reads and for what the other
        // program writes.
        const bool rich = fileType == 0;
        const QString file = path(name);
        writeBytes(file, rich ? QByteArray("{\\rtf1 Shot 1 812\\par}") : QByteArray("Shot 1 812\r\n"));
        frmDocument *doc = newCFile();
        loadCFile(doc, file, fileType);
        // Ctrl+End puts the typed shot after the file's text.
        QTest::keyClick(doc->rtfText, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(doc->rtfText, QStringLiteral("Shot 2 799"));

        const QByteArray other = rich ? QByteArray("{\\rtf1 Other program 900\\par}") : QByteArray("Other program 900\r\n");
        if (how == QLatin1String("renamed over")) {
            writeBytes(path("new.tmp"), other);
            // ::rename replaces the file with a new one under the same name; QFile::rename would
            // not overwrite an existing file.
            QCOMPARE(::rename(QFile::encodeName(path("new.tmp")).constData(), QFile::encodeName(file).constData()), 0);
        } else {
            const QDateTime before = QFileInfo(file).lastModified();
            QFile f(file);
            // Opening for reading and writing, then resize(0), writes the same file in place
            // rather than a new one.
            QVERIFY(f.open(QIODevice::ReadWrite)); // the same file, written over from its start
            QByteArray bytes = other;
            // "Shot 9 999" has as many characters as "Shot 1 812", so the size stays the same and
            // a modification time two seconds later is what shows the write.
            if (how.endsWith(QLatin1String("same length")))
                bytes = QByteArray(rich ? "{\\rtf1 Shot 9 999\\par}" : "Shot 9 999\r\n");
            f.resize(0);
            f.write(bytes);
            if (how.endsWith(QLatin1String("same length")))
                f.setFileTime(before.addSecs(2), QFileDevice::FileModificationTime); // written a moment later
            f.close();
        }
        // onDisk is the other program's content, which a declined save must leave as it is.
        const QByteArray onDisk = readAll(file);
        if (!answer.isEmpty())
            answers::queue(answer);
        QCOMPARE(SaveCFile(doc), answer == QLatin1String("Yes"));

        // One question only, the replace question naming the file by its path, with No as its
        // default.
        QCOMPARE(answers::asked().size(), 1);
        const answers::Question q = answers::last().question;
        QCOMPARE(q.text, "''" + file + "'' has been changed on disk since this CFile was opened or last saved: "
                          "another program, or another copy of Vantrell, has written it.\r\n\r\n"
                          "Replace the file with this CFile? What the other program wrote would be lost.\r\n\r\n"
                          "No keeps the file on disk as it is, and this CFile open with its changes unsaved; "
                          "File > Save As saves the CFile under another name.");
        QCOMPARE(q.buttons, (QStringList{"Yes", "No"}));
        QCOMPARE(q.defaultAnswer, QStringLiteral("No"));
        QCOMPARE(doc->Caption(), file);
        if (answer.isEmpty()) {
            QCOMPARE(readAll(file), onDisk);
            QVERIFY(doc->bChanged);
            // Declining leaves no temporary file beside it.
            QVERIFY(QFileInfo(file).dir().entryList(QDir::Files) == QStringList{name});
            // Asked again at every save until the user decides.
            QVERIFY(!SaveCFile(doc));
            QCOMPARE(answers::asked().size(), 2);
            QCOMPARE(readAll(file), onDisk);
            return;
        }
        QVERIFY(readAll(file).contains("Shot 2 799"));
        QVERIFY(!readAll(file).contains("900"));
        // With Yes the CFile's text replaces the other program's and the CFile is unchanged.
        QVERIFY(!doc->bChanged);
        QTest::keyClicks(doc->rtfText, QStringLiteral(" fps"));
        QVERIFY(SaveCFile(doc));
        // The following save, with no write by another program in between, asks nothing further.
        QCOMPARE(answers::asked().size(), 1);
        QVERIFY(readAll(file).contains("Shot 2 799 fps"));
    }

    // A file deleted after its CFile read it is written again, without a
    // question; so is one the CFile itself last saved.
    void saveWritesADeletedFileAgain()
    {
        writeBytes(path("gone.txt"), "Shot 1 812\r\n");
        frmDocument *doc = newCFile();
        loadCFile(doc, path("gone.txt"), 1);
        QTest::keyClicks(doc->rtfText, QStringLiteral("Shot 0 "));
        QVERIFY(QFile::remove(path("gone.txt")));
        QVERIFY(SaveCFile(doc));
        // The typed text lands at offset 0, so the file is written again with it before the old
        // line.
        QCOMPARE(readAll(path("gone.txt")), QByteArray("Shot 0 Shot 1 812\r\n"));
        QTest::keyClicks(doc->rtfText, QStringLiteral("x"));
        // The CFile's own save is not taken for a change on disk, so neither save asks.
        QVERIFY(SaveCFile(doc));
        QVERIFY(answers::asked().isEmpty());
    }

    // Two CFiles of one file, as two copies of the program side by side
    // have: the second to save is asked, and by default keeps the first's.
    void twoCFilesOfOneFile()
    {
        writeBytes(path("range.rtf"), "{\\rtf1 Shot 1 812\\par}");
        frmDocument *first = newCFile();
        loadCFile(first, path("range.rtf"), 0);
        frmDocument *second = newCFile();
        loadCFile(second, path("range.rtf"), 0);
        QTest::keyClicks(first->rtfText, QStringLiteral("first "));
        // The first save finds the file as it read it and asks nothing; the second CFile's read is
        // now older than the file, so it is asked, and the default keeps the first's text.
        QVERIFY(SaveCFile(first));
        QVERIFY(answers::asked().isEmpty());
        QTest::keyClicks(second->rtfText, QStringLiteral("second "));
        QVERIFY(!SaveCFile(second));
        QCOMPARE(answers::asked().size(), 1);
        QVERIFY(readAll(path("range.rtf")).contains("first Shot 1"));
        QVERIFY(second->bChanged);
    }

    // Save All and the close question at Exit go through the same save: a
    // file on disk the user keeps stops them, and the CFile stays open with
    // its changes (the program stays open).
    void saveAllAndCloseKeepAChangedFile()
    {
        writeBytes(path("a.txt"), "alpha\r\n");
        writeBytes(path("b.txt"), "bravo\r\n");
        frmDocument *a = newCFile();
        loadCFile(a, path("a.txt"), 1);
        frmDocument *b = newCFile();
        loadCFile(b, path("b.txt"), 1);
        QTest::keyClicks(a->rtfText, QStringLiteral("1 "));
        QTest::keyClicks(b->rtfText, QStringLiteral("2 "));
        // b.txt is written over after both CFiles have read their files.
        writeBytes(path("b.txt"), "other program\r\n");
        // Save All asks once, about b.txt, takes the default No and stops: both CFiles stay open
        // and changed, a included.
        QVERIFY(!SaveAll());
        QCOMPARE(answers::asked().size(), 1);
        QCOMPARE(answers::last().answer, QStringLiteral("No"));
        QCOMPARE(readAll(path("b.txt")), QByteArray("other program\r\n"));
        QCOMPARE(openCFiles(), (QList<frmDocument *>{a, b}));
        QVERIFY(a->bChanged && b->bChanged);

        answers::queue(QStringLiteral("Yes")); // the close question: save changes
        // Yes to the close question, then the replace question's default No: three questions in
        // all, b.txt untouched and the unload refused.
        QVERIFY(!b->unload(vbFormMDIForm));
        QCOMPARE(answers::asked().size(), 3);
        QCOMPARE(readAll(path("b.txt")), QByteArray("other program\r\n"));
        QCOMPARE(openCFiles(), (QList<frmDocument *>{a, b}));
        QVERIFY(b->bChanged);
        // Yes to both questions saves b and lets it close.
        answers::queue(QStringLiteral("Yes"));
        answers::queue(QStringLiteral("Yes"));
        QVERIFY(b->unload(vbFormMDIForm));
        QCOMPARE(readAll(path("b.txt")), QByteArray("2 bravo\r\n"));
    }

    // Save As of a CFile read from a file starts in that file's folder,
    // wherever a file was chosen last and however the CFile was opened (here
    // as the command line and the recent files open it); the dialogs after
    // it start where they did before.
    void saveAsStartsInTheFilesFolder()
    {
        // 11 is the length of "Starts in: ", so this returns what follows the last such label, the
        // folder the last dialog started in.
        const auto startedIn = [] {
            const QString text = answers::last().question.text;
            return text.mid(text.lastIndexOf(QStringLiteral("Starts in: ")) + 11);
        };
        // The remembered folders are forgotten before and after, so another test's last choice
        // does not decide where these dialogs start.
        dialogs::forgetLastFolders();
        answers::queue(path("elsewhere.rtf"));
        // A first Save As into the test folder makes it the last folder chosen.
        QVERIFY(SaveAs(newCFile(QStringLiteral("x"))));
        QTemporaryDir other;
        writeBytes(other.filePath("range.rtf"), "{\\rtf1 812}");
        frmDocument *doc = newCFile();
        loadCFile(doc, other.filePath("range.rtf"), 0);
        answers::queue(QStringLiteral("Cancel"));
        QVERIFY(!SaveAs(doc));
        // The read CFile's Save As starts in its file's folder, not the test folder; the Open
        // dialog after it starts in the test folder again.
        QCOMPARE(startedIn(), other.path());
        answers::queue(QStringLiteral("Cancel"));
        mnuFileOpen_Click();
        QCOMPARE(startedIn(), dir->path());
        // A new CFile has no folder of its own.
        answers::queue(QStringLiteral("Cancel"));
        QVERIFY(!SaveAs(newCFile(QStringLiteral("y"))));
        QCOMPARE(startedIn(), dir->path());
        dialogs::forgetLastFolders();
    }

    void saveAllWritesAndClosesEveryCFile()
    {
        // Save All writes the named CFile under its caption without a dialog, shows Save As once
        // for the new CFile2 proposing CFile2.rtf, and mnuFileSaveAll_Click then leaves no CFile
        // open.
        frmDocument *named = newCFile(QStringLiteral("bravo"));
        named->SetCaption(path("b.txt"));
        newCFile(QStringLiteral("alpha"));
        answers::queue(path("a.rtf"));
        mnuFileSaveAll_Click();
        QCOMPARE(questionsOfKind(QStringLiteral("save")), 1);
        QVERIFY(answers::asked()[0].question.text.contains(QStringLiteral("File name: CFile2.rtf")));
        QVERIFY(readAll(path("a.rtf")).contains("alpha"));
        QCOMPARE(readAll(path("b.txt")), QByteArray("bravo"));
        QVERIFY(openCFiles().isEmpty());
    }

    void cancelledSaveAllKeepsNamesAndWindows()
    {
        frmDocument *named = newCFile(QStringLiteral("bravo"));
        named->SetCaption(path("b.txt"));
        // CFile2 is left empty; Cancel on the Save As dialog stops Save All with no file written,
        // not even b.txt, no caption changed, every window still open and no box shown.
        newCFile();
        frmDocument *fresh = newCFile(QStringLiteral("charlie"));
        answers::queue(QStringLiteral("Cancel"));
        QVERIFY(!SaveAll());
        QCOMPARE(fresh->Caption(), QStringLiteral("CFile3"));
        QVERIFY(fresh->bChanged);
        QCOMPARE(captions(), (QStringList{path("b.txt"), "CFile2", "CFile3"}));
        QVERIFY(!QFile::exists(path("b.txt")));
        QVERIFY(boxTexts().isEmpty());
    }

    void saveSelectionAs()
    {
        frmDocument *doc = newCFile();
        doc->rtfText->SetText(QStringLiteral("alpha bravo charlie"));
        doc->bChanged = false;
        // Offset 6 and length 5 select "bravo"; a .txt target gets the plain text, a .rtf one RTF,
        // and the CFile's text and unchanged state stay as they were.
        doc->rtfText->SetSelStart(6);
        doc->rtfText->SetSelLength(5);
        answers::queue(path("sel.txt"));
        SaveSelectionAs();
        QCOMPARE(readAll(path("sel.txt")), QByteArray("bravo"));
        QCOMPARE(answers::last().question.title, QStringLiteral("Save Selection As"));
        answers::queue(path("sel.rtf"));
        SaveSelectionAs();
        QVERIFY(readAll(path("sel.rtf")).startsWith("{\\rtf"));
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("alpha bravo charlie"));
        QVERIFY(!doc->bChanged);

        // Cancel ends quietly, whatever CancelError a caller left behind.
        for (bool cancelError : {false, true}) {
            // answers::reset clears the records so each pass counts only its own question, the
            // dialog.
            cmDlg.CancelError = cancelError;
            answers::reset();
            answers::queue(QStringLiteral("Cancel"));
            SaveSelectionAs();
            QCOMPARE(answers::asked().size(), 1);
        }
    }

    void revert()
    {
        writeBytes(path("r.txt"), "saved");
        frmDocument *doc = newCFile();
        loadCFile(doc, path("r.txt"), 1);
        // A fresh load has no changes, so Revert asks nothing.
        RevertDocument(); // no changes: nothing asked
        QVERIFY(answers::asked().isEmpty());
        QTest::keyClicks(doc->rtfText, QStringLiteral("edited "));
        // No keeps the edit; Yes reloads the file and clears bChanged.
        answers::queue(QStringLiteral("No"));
        RevertDocument();
        QCOMPARE(answers::last().question.text, "Do you want to revert [" + path("r.txt") + "] to last saved version ?");
        QCOMPARE(answers::last().question.title, QStringLiteral("Vantrell - Revert"));
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("edited saved"));
        answers::queue(QStringLiteral("Yes"));
        RevertDocument();
        QCOMPARE(doc->rtfText->Text(), QStringLiteral("saved"));
        QVERIFY(!doc->bChanged);
    }

    void runningNamesAndSequenceReset()
    {
        frmMDI *mdi = frmMDI::get();
        mdi->mnuFileNew->trigger(); // none open: made at once
        mdi->mnuFileNew->trigger();
        QCOMPARE(captions(), (QStringList{"CFile1", "CFile2"}));
        // Closing CFile2 does not free its number: the next New is CFile3.
        mdi->mnuFileClose->trigger();
        mdi->mnuFileNew->trigger();
        QCOMPARE(captions(), (QStringList{"CFile1", "CFile3"}));

        answers::queue(QStringLiteral("No"));
        // With CFiles open the reset asks first; the question names 4 while CFileSeqNum holds 3,
        // one more than the last number used, and No leaves it.
        mdi->mnuCFileReSeq->trigger();
        QCOMPARE(answers::last().question.text,
                 QStringLiteral("Current sequence number is 4\r\n\r\nThere are active CFiles present.!\r\n"
                                "Reset Sequence Number Anyway...?  "));
        QCOMPARE(answers::last().question.defaultAnswer, QStringLiteral("No"));
        QCOMPARE(int(CFileSeqNum), 3);
        answers::queue(QStringLiteral("Yes"));
        // After Yes the next New is CFile1 again, beside the CFile1 still open.
        mdi->mnuCFileReSeq->trigger();
        mdi->mnuFileNew->trigger();
        QCOMPARE(captions(), (QStringList{"CFile1", "CFile3", "CFile1"}));

        mdi->mnuFileCloseAll->trigger();
        QVERIFY(openCFiles().isEmpty());
        const qsizetype asked = answers::asked().size();
        // Close All closes these unchanged CFiles without questions, so the reset runs at once and
        // sets the number to 0.
        mdi->mnuCFileReSeq->trigger(); // nothing open: reset without a question
        QCOMPARE(int(CFileSeqNum), 0);
        QCOMPARE(answers::asked().size(), asked);
    }

    void furtherCFileAsksAndCascades()
    {
        // With ShowWarnKT and FirstFileCmd set and one CFile open, a further New asks device-notes
        // question 1; the fake's answer 7 makes no window and keeps FirstFileCmd, while 6 makes
        // the second CFile and clears it.
        ShowWarnKT = true;
        FirstFileCmd = true;
        newCFile();
        fakes->notes.answer = 7;
        mnuFileNew_Click();
        QCOMPARE(numOfCFIles(), int16_t(1));
        QCOMPARE(fakes->notes.questions, QList<int>{1});
        QVERIFY(FirstFileCmd);
        fakes->notes.answer = 6;
        mnuFileNew_Click();
        QCOMPARE(numOfCFIles(), int16_t(2));
        QVERIFY(!FirstFileCmd);
    }

    void sequenceOverflowMakesNoWindow()
    {
        // 32767 is the largest 16-bit signed value; at this number New makes no window, reports
        // one box naming modCFile/CreateNewCFile and leaves the number as it was.
        CFileSeqNum = 32767;
        CreateNewCFile();
        QVERIFY(openCFiles().isEmpty());
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(boxTexts()[0].contains(QStringLiteral("modCFile/CreateNewCFile")));
        QCOMPARE(int(CFileSeqNum), 32767);
    }

    void selectionFormats()
    {
        // Without a CFile the toggles do nothing and ask nothing.
        togSelBold(); // no CFile: nothing, nothing asked
        QVERIFY(answers::asked().isEmpty());
        frmDocument *doc = newCFile();
        RichTextBox *box = doc->rtfText;
        box->SetText(QStringLiteral("ab"));
        box->SetSelStart(1);
        box->SetSelLength(1);
        box->SetSelBold(true);
        box->SetSelStart(0);
        box->SetSelLength(2);
        // A selection over one plain and one bold character reads as neither, an empty optional;
        // the first toggle makes it all bold, the second all plain.
        QCOMPARE(box->SelBold(), std::optional<bool>());
        togSelBold(); // mixed becomes bold
        QCOMPARE(box->SelBold(), std::optional<bool>(true));
        togSelBold();
        QCOMPARE(box->SelBold(), std::optional<bool>(false));
        togSelStrike();
        QCOMPARE(box->SelStrikeThru(), std::optional<bool>(true));
        setAlignCenter();
        QCOMPARE(box->SelAlignment(), std::optional<int>(RichTextBox::rtfCenter));
        setAlignRight();
        QCOMPARE(box->SelAlignment(), std::optional<int>(RichTextBox::rtfRight));

        // toolButton finds the format bar's Bullet action, whose check mark follows the bullet
        // state.
        QAction *bullet = toolButton(frmMDI::get()->tbrFormat, QStringLiteral("Bullet"));
        togBullet();
        QCOMPARE(box->SelBullet(), std::optional<bool>(true));
        QVERIFY(bullet->isChecked());
        // Turning the bullet off also clears a hanging indent set while it was on.
        box->SetSelHangingIndent(360);
        togBullet();
        QCOMPARE(box->SelBullet(), std::optional<bool>(false));
        QCOMPARE(box->SelHangingIndent(), std::optional<int>(0));
        QVERIFY(!bullet->isChecked());
    }

    void hasOpenCFileOffersOne()
    {
        // hasOpenCFile returns true while no CFile is open after its offer: No declines and
        // returns true, Yes makes CFile1 and returns false, and with one open it returns false
        // without asking.
        answers::queue(QStringLiteral("No"));
        QVERIFY(hasOpenCFile());
        QVERIFY(openCFiles().isEmpty());
        QCOMPARE(answers::last().question.text, QStringLiteral("There Are No Opened CFiles..!\r\nCreate a New CFile.?"));
        QCOMPARE(answers::last().question.defaultAnswer, QStringLiteral("No"));
        answers::queue(QStringLiteral("Yes"));
        QVERIFY(!hasOpenCFile());
        QCOMPARE(captions(), QStringList{"CFile1"});
        QVERIFY(!hasOpenCFile()); // one open: no question
        QCOMPARE(answers::asked().size(), 2);
    }

    void commandsWithoutCFile_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("message");
        // Messages differ per command, Save As wording included; every box has the same title and
        // an OK button only.
        QTest::newRow("Close") << "mnuFileClose" << "No Open CFile !";
        QTest::newRow("Close All") << "mnuFileCloseAll" << "No open CFiles!...";
        QTest::newRow("Save") << "mnuFileSave" << "No Open CFile !";
        QTest::newRow("Save As") << "mnuFileSaveAs" << "No Open CFiles !";
        QTest::newRow("Save All") << "mnuFileSaveAll" << "No Open CFile !";
        QTest::newRow("Save Selection") << "mnuFileSaveSelectionAs" << "No Open CFile !";
        QTest::newRow("Revert") << "mnuFileRevert" << "No Open CFile !";
    }
    void commandsWithoutCFile()
    {
        QFETCH(QString, item);
        QFETCH(QString, message);
        // Without a CFile the menus keep these items disabled; the handlers'
        // own guard is what is tested here.
        QAction *command = menuItem(frmMDI::get(), item);
        QVERIFY(!command->isEnabled());
        command->setEnabled(true);
        // Triggering reaches the handler's guard, which asks exactly one question.
        command->trigger();
        QCOMPARE(answers::asked().size(), 1);
        QCOMPARE(answers::last().question.text, message);
        QCOMPARE(answers::last().question.title, QStringLiteral("Jotrix"));
        QCOMPARE(answers::last().question.buttons, QStringList{"OK"});
    }

    void closeAllAsksEachAndKeepsTheCancelled()
    {
        // Three changed CFiles answered No, Cancel, No leave only CFile2: Cancel keeps just the
        // CFile it was asked about and Close All goes on to the rest.
        newCFile(QStringLiteral("one"));
        newCFile(QStringLiteral("two"));
        newCFile(QStringLiteral("three"));
        answers::queue(QStringLiteral("No"));
        answers::queue(QStringLiteral("Cancel"));
        answers::queue(QStringLiteral("No"));
        mnuFileCloseAll_Click();
        QCOMPARE(captions(), QStringList{"CFile2"});
    }

    void recentFiles()
    {
        // Saving and closing m.txt puts it at Index 0 of the File menu's recent-files items,
        // visible, its text ending with the absolute path; triggering it reopens the file
        // unchanged.
        frmDocument *doc = newCFile(QStringLiteral("kept"));
        doc->SetCaption(path("m.txt"));
        QVERIFY(SaveCFile(doc));
        QVERIFY(doc->unload(vbFormCode));
        QAction *first = nullptr;
        for (QAction *a : frmMDI::get()->mnuFile->actions())
            if (a->objectName() == QLatin1String("mnuFileMRUItem") && a->property("Index").toInt() == 0)
                first = a;
        QVERIFY(first && first->isVisible());
        QVERIFY(first->text().endsWith(QFileInfo(path("m.txt")).absoluteFilePath()));
        first->trigger();
        QCOMPARE(ActiveForm()->rtfText->Text(), QStringLiteral("kept"));
        QVERIFY(!ActiveForm()->bChanged);

        // With the file deleted the item reports in a box and opens nothing: the CFile opened
        // before stays the only one.
        QFile::remove(path("m.txt"));
        first->trigger();
        QCOMPARE(answers::last().question.text, QStringLiteral("File doesn't exists!"));
        QCOMPARE(answers::last().question.title, QStringLiteral("Jotrix - MRUItem"));
        QCOMPARE(numOfCFIles(), int16_t(1));
    }
};

QTEST_MAIN(TestModDocument)
#include "tst_modDocument.moc"
