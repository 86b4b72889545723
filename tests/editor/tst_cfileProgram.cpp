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

QString why(vttest::VtProcess &copy)
{
    return copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                          : QStringLiteral("the program ended with ") + QString::number(copy.exitCode());
}

enum class Kept { OwnerAndGroup, AccessList, SecondName, SymbolicLink };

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
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("range.txt"));
        QVERIFY(vttest::writeFile(file, "shot 1 812\r\n"));
        const QString changed = QStringLiteral("has been changed on disk");
        const QString saveChanges = QStringLiteral("Save changes ?");

        vttest::VtProcess first, second;
        second.setAnswers({saveChanges + QStringLiteral("\tYes")});
        QVERIFY(startOnDisplay(first, x, QStringLiteral("3"), file));
        QVERIFY(startOnDisplay(second, x, QStringLiteral("4"), file));

        QVERIFY2(x.keys(first.pid(), QStringList{"ctrl+End"} + typed("first") + QStringList{"ctrl+s"}), qPrintable(why(first)));
        QTRY_COMPARE_WITH_TIMEOUT(contents(file), QByteArray("shot 1 812\r\nfirst"), 60000);
        QVERIFY(askedAbout(first, changed).isEmpty());

        QVERIFY2(x.keys(second.pid(), QStringList{"ctrl+End"} + typed("second") + QStringList{"ctrl+s"}),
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
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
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
        QVERIFY2(x.keys(copy.pid(), QStringList{"ctrl+End"} + typed("saved") + QStringList{"ctrl+s"}), qPrintable(why(copy)));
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
    // list, with no permission gained; a second name, which holds the save
    // too; the symbolic link it was started on, whose file is written.
    void saveKeepsWhatMakesTheFileTheUsers_data()
    {
        QTest::addColumn<Kept>("kept");
        QTest::newRow("another owner and group, mode 0640") << Kept::OwnerAndGroup;
        QTest::newRow("an access list naming a user") << Kept::AccessList;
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
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        const vttest::FileIdentity was = vttest::identityOf(file);

        vttest::VtProcess copy;
        QVERIFY(startOnDisplay(copy, x, QStringLiteral("6"), opened));
        QVERIFY2(x.keys(copy.pid(), QStringList{"ctrl+End"} + typed("saved") + QStringList{"ctrl+s"}), qPrintable(why(copy)));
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
};

QTEST_MAIN(TestCFileProgram)
#include "tst_cfileProgram.moc"
