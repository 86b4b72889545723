// The real program: its first CFile takes the file named on the command line,
// and closes with the program; two copies with one file open do not save
// over each other's text without asking; a save never replaces another file
// than the one named without asking, and keeps what makes the file the
// user's (owner, group, mode, access list, every name, a symbolic link).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "common/fileidentity.h"
#include "common/files.h"
#include "common/vtprocess.h"
#include "common/xdisplay.h"
#include "platform/filesave.h"
#include "platform/settings.h"

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The copy's questions whose text holds `fragment`.
QList<vttest::Asked> askedAbout(const vttest::VtProcess &copy, const QString &fragment)
{
    QList<vttest::Asked> found;
    for (const vttest::Asked &a : copy.asked())
        if (a.text.contains(fragment))
            found << a;
    return found;
}

// Keys for typing plain lower-case text.
QStringList typed(const QString &text)
{
    QStringList keys;
    for (const QChar c : text)
        keys << (c == u' ' ? QStringLiteral("space") : QString(c));
    return keys;
}

// Starts a copy numbered n on the display, with `file` on its command line:
// no port scan and no start-up note, so that the CFile is what is looked at.
bool startOnDisplay(vttest::VtProcess &copy, const vttest::XDisplay &x, const QString &n, const QString &file)
{
    const QString app = QStringLiteral("Vantrell") + n;
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
    vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
    vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowVipNotes"), QStringLiteral("0"));
    x.showHere(copy);
    copy.setEnv(QStringLiteral("VANTRELL_COM1"), QStringLiteral("/dev/vantrell-no-such-port"));
    copy.start({QStringLiteral("N=") + n + u',' + file});
    return copy.waitStarted() && copy.startedAs() == app;
}

// Keys that go to `where` in the CFile, type `text` there and save (Ctrl+S).
QStringList typedAndSaved(const char *where, const QString &text)
{
    return QStringList{QString::fromLatin1(where)} + typed(text) + QStringList{QStringLiteral("ctrl+s")};
}

QString why(vttest::VtProcess &copy)
{
    return copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                          : QStringLiteral("the program ended with ") + QString::number(copy.exitCode());
}

// The text of the question about `fragment` that the next start of the copy
// numbered n asks.
void askedAtNextStart(const QString &n, const QString &fragment, QString &text)
{
    vttest::VtProcess again;
    again.start({QStringLiteral("N=") + n});
    QVERIFY(again.waitStarted());
    QTRY_COMPARE_WITH_TIMEOUT(askedAbout(again, fragment).size(), 1, 60000);
    text = askedAbout(again, fragment).first().text;
    again.stop();
}

enum class Kept { OwnerAndGroup, AccessList, Attributes, SecondName, SymbolicLink };

// The lines of a box's text that follow a line ending in `after`, trimmed:
// the paths a recovery box names.
QStringList linesAfter(const QString &text, const QString &after)
{
    QStringList out;
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(after))
            out << lines[i + 1].trimmed();
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Kept)

class TestCFileProgram : public QObject {
    Q_OBJECT
private slots:
    void startUpFileOpensInTheFirstCFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shots.txt"));
        QVERIFY(vttest::writeFile(file, "812 fps\r\n"));

        vttest::VtProcess copy;
        copy.start({file});
        QVERIFY(copy.waitStarted());
        const QString app = copy.startedAs();
        copy.terminate();
        QVERIFY(copy.waitFinished());
        // Loaded as a CFile: it heads the recent files. Closed with the
        // program, unchanged, without a question: its window state was kept.
        QCOMPARE(vt::GetSetting(app, QStringLiteral("MRU"), QStringLiteral("File1")), file);
        QVERIFY(!vt::GetSetting(app, QStringLiteral("CFile"), QStringLiteral("CFileState")).isEmpty());
        for (const vttest::Asked &a : copy.asked())
            QVERIFY2(!a.text.contains(QStringLiteral("has changed")), qPrintable(a.text));
    }

    // Two copies side by side with one file open, as the user types into
    // them (keys on a real X display: the offscreen platform takes none from
    // outside). The first saves (File > Save, Ctrl+S); the second, saving
    // its own line over the file, is asked first and by default keeps the
    // first copy's. At Exit its close question's Yes meets the same question:
    // kept, the copy stays open with its CFile; Yes replaces the file.
    void secondCopyAsksBeforeSavingOverTheFirst()
    {
        vttest::XDisplay x;
        VT_START_DISPLAY(x);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("range.txt"));
        QVERIFY(vttest::writeFile(file, "shot 1 812\r\n"));
        const QString changed = QStringLiteral("has been changed on disk");
        const QString saveChanges = QStringLiteral("Save changes ?");

        vttest::VtProcess first, second;
        second.setAnswers({saveChanges + QStringLiteral("\tYes")});
        QVERIFY(startOnDisplay(first, x, QStringLiteral("3"), file));
        QVERIFY(startOnDisplay(second, x, QStringLiteral("4"), file));

        QVERIFY2(x.keys(first.pid(), typedAndSaved("ctrl+End", QStringLiteral("first"))), qPrintable(why(first)));
        QTRY_COMPARE_WITH_TIMEOUT(contents(file), QByteArray("shot 1 812\r\nfirst"), 60000);
        QVERIFY(askedAbout(first, changed).isEmpty());

        QVERIFY2(x.keys(second.pid(), typedAndSaved("ctrl+End", QStringLiteral("second"))),
                 qPrintable(why(second)));
        QTRY_COMPARE_WITH_TIMEOUT(askedAbout(second, changed).size(), 1, 60000);
        const vttest::Asked asked = askedAbout(second, changed).first();
        QVERIFY2(asked.text.startsWith("''" + file + "''"), qPrintable(asked.text));
        QCOMPARE(asked.buttons, QStringLiteral("Yes, No"));
        QCOMPARE(asked.answer, QStringLiteral("No"));
        QVERIFY(!asked.answered);
        QCOMPARE(contents(file), QByteArray("shot 1 812\r\nfirst"));

        // File > Exit: the close question is answered Yes, the file kept.
        QVERIFY2(x.keys(second.pid(), {"alt+f", "x"}), qPrintable(why(second)));
        QTRY_COMPARE_WITH_TIMEOUT(askedAbout(second, changed).size(), 2, 60000);
        QCOMPARE(askedAbout(second, saveChanges).size(), 1);
        QCOMPARE(contents(file), QByteArray("shot 1 812\r\nfirst"));
        // Still running with its CFile and its changes: a further save asks again.
        QVERIFY2(x.keys(second.pid(), {"ctrl+s"}), qPrintable(why(second)));
        QTRY_COMPARE_WITH_TIMEOUT(askedAbout(second, changed).size(), 3, 60000);

        // Exit again, the file replaced this time.
        second.setAnswers({saveChanges + QStringLiteral("\tYes"), saveChanges + QStringLiteral("\tYes"),
                           changed + QStringLiteral("\tYes")});
        QVERIFY2(x.keys(second.pid(), {"alt+f", "x"}), qPrintable(why(second)));
        QVERIFY(second.waitFinished());
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(contents(file), QByteArray("shot 1 812\r\nsecond"));
        QCOMPARE(askedAbout(second, changed).size(), 4);
        first.terminate();
        QVERIFY(first.waitFinished());
    }

    // A name without an extension is saved with ".rtf" added. The program
    // started on docs/log (no extension) beside a different docs/log.rtf, a
    // line typed, File > Save (Ctrl+S); then a new CFile (File > New), a line,
    // File > Save All given the bare name docs/match beside a different
    // docs/match.rtf. Each time the program asks before it replaces the
    // .rtf file, the default keeps it byte for byte, and the file opened is
    // not written either.
    void bareNameKeepsTheRtfFileOfThatName()
    {
        vttest::XDisplay x;
        VT_START_DISPLAY(x);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("docs")));
        const QString log = dir.filePath(QStringLiteral("docs/log"));
        const QString logRtf = log + QStringLiteral(".rtf");
        const QString matchRtf = dir.filePath(QStringLiteral("docs/match.rtf"));
        const QByteArray logText = "shot 1 812\r\n";
        const QByteArray logDocument = "{\\rtf1 the log document\\par}";
        const QByteArray matchDocument = "{\\rtf1 the match document\\par}";
        QVERIFY(vttest::writeFile(log, logText));
        QVERIFY(vttest::writeFile(logRtf, logDocument));
        QVERIFY(vttest::writeFile(matchRtf, matchDocument));
        const QString asks = QStringLiteral("has no file extension");

        vttest::VtProcess copy;
        // A further CFile is made; the Save As dialog of Save All is given the bare name.
        copy.setAnswers({QStringLiteral("Start Multi-Session Data Capture?\tYes"),
                         QStringLiteral("File name: CFile\t") + dir.filePath(QStringLiteral("docs/match"))});
        QVERIFY(startOnDisplay(copy, x, QStringLiteral("5"), log));
        QVERIFY2(x.keys(copy.pid(), typedAndSaved("ctrl+End", QStringLiteral("saved"))), qPrintable(why(copy)));
        QTRY_COMPARE_WITH_TIMEOUT(askedAbout(copy, asks).size(), 1, 60000);
        vttest::Asked asked = askedAbout(copy, asks).first();
        QVERIFY2(asked.text.startsWith("''" + log + "'' " + asks), qPrintable(asked.text));
        QVERIFY2(asked.text.contains("''" + logRtf + "''"), qPrintable(asked.text));
        QCOMPARE(asked.buttons, QStringLiteral("Yes, No"));
        QCOMPARE(asked.answer, QStringLiteral("No"));
        QCOMPARE(contents(logRtf), logDocument);
        QCOMPARE(contents(log), logText);

        QVERIFY2(x.keys(copy.pid(), QStringList{"alt+f", "n"} + typed("new") + QStringList{"alt+f", "v"}), qPrintable(why(copy)));
        QTRY_COMPARE_WITH_TIMEOUT(askedAbout(copy, asks).size(), 2, 60000);
        asked = askedAbout(copy, asks).last();
        QVERIFY2(asked.text.contains("''" + matchRtf + "''"), qPrintable(asked.text));
        QCOMPARE(asked.answer, QStringLiteral("No"));
        QCOMPARE(contents(matchRtf), matchDocument);
        QCOMPARE(contents(logRtf), logDocument);
        QCOMPARE(contents(log), logText);
        QCOMPARE(QDir(dir.filePath(QStringLiteral("docs"))).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{"log", "log.rtf", "match.rtf"}));
        QVERIFY2(copy.running(), qPrintable(why(copy)));
        copy.stop();
    }

    // The program's File > Save (Ctrl+S) of a file it was started on keeps
    // what makes the file the user's: its owner, group and mode; its access
    // list, with no permission gained; its extended attributes; a second name, which holds the save
    // too; the symbolic link it was started on, whose file is written. It
    // removes the temporary file an earlier save, killed, left beside it.
    void saveKeepsWhatMakesTheFileTheUsers_data()
    {
        QTest::addColumn<Kept>("kept");
        QTest::newRow("another owner and group, mode 0640") << Kept::OwnerAndGroup;
        QTest::newRow("an access list naming a user") << Kept::AccessList;
        QTest::newRow("extended attributes user.test and user.origin") << Kept::Attributes;
        QTest::newRow("a second name (hard link)") << Kept::SecondName;
        QTest::newRow("started on a symbolic link") << Kept::SymbolicLink;
    }
    void saveKeepsWhatMakesTheFileTheUsers()
    {
        QFETCH(Kept, kept);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shots.txt"));
        const QString other = dir.filePath(QStringLiteral("other.txt"));
        QString opened = file;
        QVERIFY(vttest::writeFile(file, "shot 1 812\r\n"));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        QString skip;
        switch (kept) {
        case Kept::OwnerAndGroup: {
            uid_t owner = 0;
            gid_t group = 0;
            if (vttest::anotherOwnerAndGroup(&owner, &group, &skip))
                QCOMPARE(::chown(QFile::encodeName(file).constData(), owner, group), 0);
            break;
        }
        case Kept::AccessList:
            if (vttest::aclsKeptIn(dir.path(), &skip))
                QCOMPARE(vttest::setXattr(file, vttest::kAclAccess, vttest::aclGrantingUser(65534, 6)), 0);
            break;
        case Kept::Attributes:
            QCOMPARE(vttest::setXattr(file, "user.test", "x"), 0);
            QCOMPARE(vttest::setXattr(file, "user.origin", "range-3"), 0);
            break;
        case Kept::SecondName:
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
            break;
        case Kept::SymbolicLink:
            QVERIFY(QFile::link(QStringLiteral("shots.txt"), other));
            opened = other;
            break;
        }
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        vttest::XDisplay x;
        VT_START_DISPLAY(x);
        const vttest::FileIdentity was = vttest::identityOf(file);
        // What an earlier save of the file, killed before its end, left
        // beside it (its temporary file, with the whole new text): this save
        // takes it away.
        const QString leftover = dir.filePath(QStringLiteral(".shots.txt.vtsave.k1ll3d"));
        QVERIFY(vttest::writeFile(leftover, "shot 1 812\r\nan earlier save"));
        QCOMPARE(::chmod(QFile::encodeName(leftover).constData(), 0600), 0);

        vttest::VtProcess copy;
        QVERIFY(startOnDisplay(copy, x, QStringLiteral("6"), opened));
        QVERIFY2(x.keys(copy.pid(), typedAndSaved("ctrl+End", QStringLiteral("saved"))), qPrintable(why(copy)));
        QTRY_COMPARE_WITH_TIMEOUT(contents(file), QByteArray("shot 1 812\r\nsaved"), 60000);
        for (const vttest::Asked &a : copy.asked())
            QVERIFY2(!a.text.contains(QStringLiteral("shots.txt")) && !a.text.contains(QStringLiteral("other.txt")),
                     qPrintable(a.text));
        copy.stop();

        const vttest::FileIdentity now = vttest::identityOf(file);
        QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
        if (kept == Kept::SecondName) {
            QCOMPARE(contents(other), contents(file));
            QCOMPARE(now.inode, was.inode);
        }
        if (kept == Kept::SymbolicLink) {
            QVERIFY(QFileInfo(other).isSymLink());
            QCOMPARE(QFileInfo(other).symLinkTarget(), file);
        }
        const QStringList expected = kept == Kept::SecondName || kept == Kept::SymbolicLink
            ? QStringList{"other.txt", "shots.txt"}
            : QStringList{"shots.txt"};
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }
    // A CFile whose name is as long as the file system allows (246
    // characters and ".txt") is saved (File > Save); at the session's end
    // (SIGTERM) with a further change unsaved, its recovery copy is written
    // under a shortened name that still starts with the CFile's, and the
    // next start names it.
    void longestNameSavedAndRecovered()
    {
        vttest::XDisplay x;
        VT_START_DISPLAY(x);
        QTemporaryDir dir;
        const QString base = QString(246, u'r');
        const QString file = dir.filePath(base + QStringLiteral(".txt"));
        QVERIFY(vttest::writeFile(file, "shot 1 812\r\n"));
        QDir(vt::rewriteKeepFolder()).removeRecursively();

        vttest::VtProcess copy;
        QVERIFY(startOnDisplay(copy, x, QStringLiteral("7"), file));
        QVERIFY2(x.keys(copy.pid(), typedAndSaved("ctrl+End", QStringLiteral("saved"))), qPrintable(why(copy)));
        QTRY_COMPARE_WITH_TIMEOUT(contents(file), QByteArray("shot 1 812\r\nsaved"), 60000);
        QVERIFY2(x.keys(copy.pid(), typed(" unsaved")), qPrintable(why(copy)));
        // Typed into the CFile: its live recovery copy has it.
        const auto copies = [] {
            return QDir(vt::rewriteKeepFolder()).entryList(QDir::Files);
        };
        QTRY_VERIFY_WITH_TIMEOUT(!copies().isEmpty() && contents(vt::rewriteKeepFolder() + u'/' + copies().first()).contains("unsaved"), 60000);
        copy.terminate();
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(contents(file), QByteArray("shot 1 812\r\nsaved"));
        const QStringList kept = copies();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(kept.first().startsWith(base.left(200)) && kept.first().endsWith(QStringLiteral(".rtf")), qPrintable(kept.first()));
        QVERIFY(contents(vt::rewriteKeepFolder() + u'/' + kept.first()).contains("saved unsaved"));
        for (const vttest::Asked &a : copy.asked())
            QVERIFY2(!a.text.contains(QStringLiteral("cannot be written")), qPrintable(a.text));

        QString asked;
        askedAtNextStart(QStringLiteral("7"), QStringLiteral("unsaved changes"), asked);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(asked.contains(kept.first()), qPrintable(asked));
        QDir(vt::rewriteKeepFolder()).removeRecursively();
    }

    // A 4 MB CFile with a second name is rewritten in place by its save. The
    // program killed at a moment of that rewrite (before its first chunk,
    // halfway, before its last, once it is on the disk but not yet cleared):
    // both names hold the old text whole or the new one, or the next start
    // names the file and where its old and new texts are whole.
    void rewriteKilledLeavesOldOrNewWhole_data()
    {
        QTest::addColumn<int>("killAt");
        QTest::addColumn<QString>("left"); // what the file holds after the kill: old, new, or part of each
        QTest::newRow("before the first chunk") << 1 << "old";
        QTest::newRow("halfway") << 33 << "part";
        QTest::newRow("before the last chunk") << 65 << "part";
        QTest::newRow("on the disk, not yet cleared") << 0 << "new";
    }
    void rewriteKilledLeavesOldOrNewWhole()
    {
        QFETCH(int, killAt);
        QFETCH(QString, left);
        vttest::XDisplay x;
        VT_START_DISPLAY(x);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shots.txt"));
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        QByteArray old;
        for (int i = 1; old.size() < 4 * 1024 * 1024 + 8192; ++i)
            old += "shot " + QByteArray::number(i) + " 812\r\n";
        const QByteArray saved = "saved" + old;
        QVERIFY(vttest::writeFile(file, old));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
        QDir(vt::rewriteKeepFolder()).removeRecursively();

        vttest::VtProcess copy;
        copy.setEnv(QStringLiteral("LD_PRELOAD"), QStringLiteral(VT_KILLAT_LIB));
        copy.setEnv(QStringLiteral("VT_KILL_AT_PWRITE"), QString::number(killAt));
        copy.setEnv(QStringLiteral("ASAN_OPTIONS"),
                    qEnvironmentVariable("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
        QVERIFY(startOnDisplay(copy, x, QStringLiteral("8"), file));
        QVERIFY2(x.keys(copy.pid(), typedAndSaved("ctrl+Home", QStringLiteral("saved"))), qPrintable(why(copy)));
        QVERIFY(copy.waitFinished());

        const QByteArray now = contents(file);
        QCOMPARE(contents(second), now);
        // The kill landed where it was meant to.
        QCOMPARE(now == old ? "old" : now == saved ? "new" : "part", left);
        // After the next start's look nothing of the save is beside the file.
        const auto besideIsClear = [&] {
            return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System)
                == QStringList{"second.txt", "shots.txt"};
        };
        if (now == saved) {
            QCOMPARE(vt::takeCutShortRewrites().size(), 0);
            QVERIFY(besideIsClear());
            return;
        }
        QString text;
        askedAtNextStart(QStringLiteral("8"), QStringLiteral("rewrote a file in place"), text);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(text.contains(file), qPrintable(text));
        const QStringList whole = linesAfter(text, QStringLiteral("whole in"));
        if (now == old) {
            QVERIFY2(text.contains(QStringLiteral("still holds its old text whole")), qPrintable(text));
            QCOMPARE(whole.size(), 1);
        } else {
            QCOMPARE(whole.size(), 2);
            QCOMPARE(contents(whole.first()), old);
        }
        QCOMPARE(contents(whole.last()), saved);
        QVERIFY(besideIsClear());
        QDir(vt::rewriteKeepFolder()).removeRecursively();
    }
};

QTEST_MAIN(TestCFileProgram)
#include "tst_cfileProgram.moc"
