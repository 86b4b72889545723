// Saving a whole file: the error a failed save raises names the file and the
// system's reason, and the file that was there survives the failure. A save
// keeps what makes the file the user's: owner, group, mode and access list
// (no permission gained), every name of a file with several, and a symbolic
// link, whose file is written.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "common/fileidentity.h"
#include "common/files.h"
#include "platform/errors.h"
#include "platform/filesave.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vt;

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The error a call raises (number 0 when none).
RtError failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const RtError &e) {
        return e;
    }
    return RtError(0, QStringLiteral("-"));
}

const char *kFullDiskVar = "VT_FULL_DISK_DIR";

// Files a save left beside the ones it saved (a temporary file).
QStringList leftOver(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &e : expected)
        names.removeOne(e);
    return names;
}

enum class Kind { OwnerAndGroup, AccessList, FolderDefaultList, Attributes, HardLink, LinkChain, LinkToNewFile, OthersFile };

constexpr uid_t kNobody = 65534;

// Runs body in a child process, as nobody when this is root (whom no
// permission stops), with a program folder of that user's; its exit code.
int asAnotherUser(const QString &home, const std::function<int()> &body)
{
    if (::geteuid() == 0 && ::chown(QFile::encodeName(home).constData(), kNobody, kNobody) != 0)
        return 90;
    const pid_t child = ::fork();
    if (child < 0)
        return 91;
    if (child == 0) {
        int code = 92;
        if (::setenv("VANTRELL_HOME", QFile::encodeName(home).constData(), 1) == 0
            && (::geteuid() != 0 || (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0))) {
            try {
                code = body();
            } catch (const RtError &e) {
                std::fprintf(stderr, "%s\n", qPrintable(e.description));
                code = 93;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 94;
    return WEXITSTATUS(status);
}

const char *kKillChildVar = "VT_REWRITE_KILLED_IN";

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestFileSave : public QObject {
    Q_OBJECT
private slots:
    void writesAndReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rtf"));
        writeWholeFile(path, "first");
        writeWholeFile(path, "second, longer");
        QCOMPARE(contents(path), QByteArray("second, longer"));
    }

    // A file's stamp tells a version another program wrote from the one
    // written here: a new file renamed over it, a rewrite in place (longer,
    // or of the same length later); not a change of its permissions. A
    // missing file has a stamp of its own.
    void stampTellsAnotherVersion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.txt"));
        QVERIFY(!fileStamp(path).exists);
        const FileStamp written = writeWholeFile(path, "first");
        QVERIFY(written.exists);
        QCOMPARE(fileStamp(path), written);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
        QCOMPARE(fileStamp(path), written);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

        const FileStamp again = writeWholeFile(path, "first");
        QVERIFY(again != written); // a new file in its place
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("firsT");
        QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(2), QFileDevice::FileModificationTime));
        f.close();
        const FileStamp sameLength = fileStamp(path);
        QVERIFY(sameLength != again);
        QCOMPARE(sameLength.inode, again.inode);
        QVERIFY(f.open(QIODevice::Append));
        f.write(" and more");
        f.close();
        QVERIFY(fileStamp(path) != sameLength);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(fileStamp(int(f.handle())), fileStamp(path));
    }

    // The file saved keeps its owner, group, mode and access list exactly (a
    // permission neither gained nor lost), where the new file can be given
    // them or where the old one is rewritten; a file with two names holds
    // the save under both; a symbolic link (a chain of them, relative ones,
    // one to a file not yet there) stays a link, and the file it names is
    // written. No temporary file stays behind.
    void saveKeepsWhatMakesTheFileTheUsers_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("another owner and group, mode 0640") << Kind::OwnerAndGroup;
        QTest::newRow("an access list naming a user") << Kind::AccessList;
        QTest::newRow("no list, in a folder whose default list grants more") << Kind::FolderDefaultList;
        QTest::newRow("extended attributes of the user's") << Kind::Attributes;
        QTest::newRow("a second name (hard link)") << Kind::HardLink;
        QTest::newRow("a link to a link to the file") << Kind::LinkChain;
        QTest::newRow("a link to a file not yet made") << Kind::LinkToNewFile;
        QTest::newRow("another user's file, saved by a user who may write it") << Kind::OthersFile;
    }
    void saveKeepsWhatMakesTheFileTheUsers()
    {
        QFETCH(Kind, kind);
        QTemporaryDir dir;
        const QString folder = dir.path();
        QDir(folder).mkdir(QStringLiteral("real"));
        const QString file = folder + QStringLiteral("/real/shots.rtf");
        QString saveAs = file;                          // the name the save is given
        QStringList names{QStringLiteral("shots.rtf")}; // what real/ holds afterwards
        const QByteArray before = "{\\rtf1 old shots}";
        const QByteArray after = "{\\rtf1 Shot 1 812\\par Shot 2 799\\par}";
        if (kind != Kind::LinkToNewFile)
            QVERIFY(vttest::writeFile(file, before));
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup)
                || kind == Kind::LinkToNewFile);
        QString why;
        switch (kind) {
        case Kind::OwnerAndGroup: {
            uid_t owner = 0;
            gid_t group = 0;
            if (!vttest::anotherOwnerAndGroup(&owner, &group, &why))
                QSKIP(qPrintable(why));
            QCOMPARE(::chown(QFile::encodeName(file).constData(), owner, group), 0);
            break;
        }
        case Kind::AccessList:
            if (!vttest::aclsKeptIn(folder, &why))
                QSKIP(qPrintable(why));
            QCOMPARE(vttest::setXattr(file, vttest::kAclAccess, vttest::aclGrantingUser(65534, 6)), 0);
            break;
        case Kind::FolderDefaultList:
            if (!vttest::aclsKeptIn(folder, &why))
                QSKIP(qPrintable(why));
            QCOMPARE(vttest::setXattr(folder + QStringLiteral("/real"), vttest::kAclDefault,
                                      vttest::aclBytes({{vttest::AclEntry::UserObj, 7},
                                                        {vttest::AclEntry::User, 7, 65534},
                                                        {vttest::AclEntry::GroupObj, 7},
                                                        {vttest::AclEntry::Mask, 7},
                                                        {vttest::AclEntry::Other, 7}})),
                     0);
            break;
        case Kind::Attributes:
            QCOMPARE(vttest::setXattr(file, "user.test", "x"), 0);
            QCOMPARE(vttest::setXattr(file, "user.origin", "range-3"), 0);
            // One only root may set: kept where the user saving is root.
            if (::geteuid() == 0)
                QCOMPARE(vttest::setXattr(file, "trusted.vantrell-test", "kept"), 0);
            break;
        case Kind::HardLink:
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(folder + "/real/copy.rtf").constData()), 0);
            names << QStringLiteral("copy.rtf");
            break;
        case Kind::LinkChain:
            QVERIFY(QFile::link(QStringLiteral("real/shots.rtf"), folder + QStringLiteral("/inner.rtf")));
            QVERIFY(QFile::link(QStringLiteral("inner.rtf"), folder + QStringLiteral("/outer.rtf")));
            saveAs = folder + QStringLiteral("/outer.rtf");
            break;
        case Kind::LinkToNewFile:
            QVERIFY(QFile::link(QStringLiteral("real/shots.rtf"), folder + QStringLiteral("/outer.rtf")));
            saveAs = folder + QStringLiteral("/outer.rtf");
            break;
        case Kind::OthersFile:
            if (::geteuid() != 0)
                QSKIP("not root: no file of another user's that this user may write");
            // Root's file, which the group and everyone may write, in a
            // folder everyone may write, saved by nobody: nobody cannot
            // make a file of root's, so the file itself is rewritten.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                    | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
            QCOMPARE(::chmod(QFile::encodeName(folder + "/real").constData(), 0777), 0);
            break;
        }
        const vttest::FileIdentity was = vttest::identityOf(file);

        if (kind == Kind::OthersFile) {
            const QString home = folder + QStringLiteral("/home");
            QVERIFY(QDir().mkpath(home));
            QCOMPARE(asAnotherUser(home, [&] {
                         writeWholeFile(saveAs, after);
                         return 0;
                     }),
                     0);
        } else {
            writeWholeFile(saveAs, after);
        }

        const vttest::FileIdentity now = vttest::identityOf(file);
        QCOMPARE(contents(file), after);
        QCOMPARE(leftOver(folder + QStringLiteral("/real"), names), QStringList());
        switch (kind) {
        case Kind::LinkToNewFile:
            // As any new file there: the user's, its mode from the umask.
            QCOMPARE(now.owner, ::geteuid());
            QCOMPARE(now.links, nlink_t(1));
            break;
        case Kind::HardLink:
            QCOMPARE(contents(folder + QStringLiteral("/real/copy.rtf")), after);
            QCOMPARE(now.inode, was.inode);
            QCOMPARE(now.links, nlink_t(2));
            QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
            break;
        case Kind::OthersFile:
            QCOMPARE(now.inode, was.inode);
            QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
            break;
        default:
            QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
            QCOMPARE(now.links, nlink_t(1));
        }
        if (kind == Kind::LinkChain || kind == Kind::LinkToNewFile) {
            QCOMPARE(QFileInfo(saveAs).symLinkTarget(), QFileInfo(folder + QStringLiteral("/inner.rtf")).exists()
                                                            ? folder + QStringLiteral("/inner.rtf")
                                                            : file);
            QCOMPARE(leftOver(folder, {QStringLiteral("outer.rtf"), QStringLiteral("inner.rtf")}), QStringList());
            QCOMPARE(vttest::identityOf(saveAs).inode, now.inode);
            if (kind == Kind::LinkChain)
                QVERIFY(QFileInfo(folder + QStringLiteral("/inner.rtf")).isSymLink());
        }
    }

    void failuresNameFileAndReason_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "no/such/x.rtf" << 76 << "No such file or directory";
        QTest::newRow("a folder in the way") << "sub" << 75 << "Is a directory";
    }

    void failuresNameFileAndReason()
    {
        QFETCH(QString, relative);
        QFETCH(int, number);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("sub"));
        const QString path = dir.filePath(relative);
        const RtError e = failureOf([&] { writeWholeFile(path, "x"); });
        QCOMPARE(e.number, number);
        QVERIFY2(e.description.contains(path) && e.description.contains(reason), qPrintable(e.description));
    }

    // A small private file system that fills up: run in a copy of this test
    // inside its own mount namespace, where a tmpfs can be mounted without
    // privileges.
    void fullDiskSaysSoAndKeepsTheOldFile()
    {
        const QString dir = qEnvironmentVariable(kFullDiskVar);
        if (dir.isEmpty()) {
            QTemporaryDir mountPoint;
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            const QString script = QStringLiteral("mount -t tmpfs -o size=64k vtfull \"$1\" 2>/dev/null || exit 77; "
                                                  "%1=\"$1\" exec \"$0\" fullDiskSaysSoAndKeepsTheOldFile")
                                       .arg(QLatin1String(kFullDiskVar));
            p.start(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                               QCoreApplication::applicationFilePath(), mountPoint.path()});
            if (!p.waitForStarted())
                QSKIP("unshare is not available");
            QVERIFY(p.waitForFinished(120000));
            const QByteArray output = p.readAll();
            if (p.exitCode() == 77 || (p.exitCode() != 0 && output.contains("unshare failed")))
                QSKIP("no private mount namespace here");
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, output.constData());
            return;
        }
        const QString path = dir + QStringLiteral("/shots.rtf");
        writeWholeFile(path, "old shots");
        const RtError e = failureOf([&] { writeWholeFile(path, QByteArray(256 * 1024, 'x')); });
        QCOMPARE(e.number, 61);
        QVERIFY2(e.description.startsWith(QStringLiteral("Disk full: ") + path), qPrintable(e.description));
        QVERIFY2(e.description.contains(QStringLiteral("No space left on device")), qPrintable(e.description));
        QCOMPARE(contents(path), QByteArray("old shots"));

        // A file with a second name is rewritten in place: the room its save
        // needs is taken before the file is touched, so a save the disk
        // cannot hold (here its temporary copy fits, the file's growth not)
        // leaves both names whole.
        const QString linked = dir + QStringLiteral("/linked.rtf");
        const QString second = dir + QStringLiteral("/second.rtf");
        const QByteArray old(10 * 1024, 'o');
        writeWholeFile(linked, old);
        QCOMPARE(::link(QFile::encodeName(linked).constData(), QFile::encodeName(second).constData()), 0);
        const RtError grown = failureOf([&] { writeWholeFile(linked, QByteArray(40 * 1024, 'n')); });
        QCOMPARE(grown.number, 61);
        QVERIFY2(grown.description.startsWith(QStringLiteral("Disk full: ") + linked), qPrintable(grown.description));
        QCOMPARE(contents(linked), old);
        QCOMPARE(contents(second), old);
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), (QStringList{"linked.rtf", "second.rtf", "shots.rtf"}));
        // One that fits is under both names.
        writeWholeFile(second, "new shots");
        QCOMPARE(contents(linked), QByteArray("new shots"));
    }
    // The longest name the file system takes is saved, new and over itself
    // (the temporary file's name is bounded). A save cut short (the process
    // gone without its end) leaves its temporary file; the next save of the
    // file removes it, and nothing else: not a temporary file of a save under
    // way, not the user's own file of a like name.
    void longestNameSavedAndLeftoversGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(246, u'n') + QStringLiteral(".txt"));
        QCOMPARE(QFileInfo(path).fileName().size(), 250);
        writeWholeFile(path, "first");
        writeWholeFile(path, "second");
        QCOMPARE(contents(path), QByteArray("second"));
        QCOMPARE(leftOver(dir.path(), {QFileInfo(path).fileName()}), QStringList());

        const QString file = dir.filePath(QStringLiteral("shots.txt"));
        writeWholeFile(file, "old");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            FileSave save(file);
            save.write("cut short");
            ::_exit(save.ok() ? 0 : 1); // no destructor, no cleanup: as a kill
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        const QStringList cutShort = leftOver(dir.path(), {QFileInfo(path).fileName(), QStringLiteral("shots.txt")});
        QCOMPARE(cutShort.size(), 1);
        const QString usersOwn = QStringLiteral(".shots.txt.bak");
        QVERIFY(vttest::writeFile(dir.filePath(usersOwn), "the user's"));
        // Named as this program names them, but another user's: not this user's to remove.
        const QString othersOwn = QStringLiteral(".shots.txt.vtsave.zzzzzz");
        QVERIFY(vttest::writeFile(dir.filePath(othersOwn), "another user's"));
        const bool othersKept = ::geteuid() == 0 && ::chown(QFile::encodeName(dir.filePath(othersOwn)).constData(), kNobody, kNobody) == 0;
        if (!othersKept)
            QVERIFY(QFile::remove(dir.filePath(othersOwn)));

        FileSave underWay(file);
        QVERIFY(underWay.write("under way"));
        writeWholeFile(file, "new");
        QCOMPARE(contents(file), QByteArray("new"));
        QStringList expected{QFileInfo(path).fileName(), QStringLiteral("shots.txt"), usersOwn};
        if (othersKept)
            expected << othersOwn;
        QCOMPARE(leftOver(dir.path(), expected), QStringList{QFileInfo(underWay.temporaryPath()).fileName()});
        QVERIFY(underWay.commit());
        QCOMPARE(contents(file), QByteArray("under way"));
        QCOMPARE(leftOver(dir.path(), expected), QStringList());
        QVERIFY(QFileInfo::exists(dir.filePath(usersOwn)));
        QCOMPARE(QFileInfo::exists(dir.filePath(othersOwn)), othersKept);
    }

    // A file the user may write in a folder the user may not write is
    // rewritten in place, keeping all it had; a new file there cannot be
    // made, and the error names the folder as the reason.
    void fileInAFolderTheUserMayNotWrite()
    {
        QTemporaryDir dir;
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = dir.filePath(QStringLiteral("locked"));
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(folder) && QDir().mkpath(home));
        const QString file = folder + QStringLiteral("/shots.txt");
        QVERIFY(vttest::writeFile(file, "old shots"));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        QCOMPARE(vttest::setXattr(file, "user.origin", "range-3"), 0);
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
        const vttest::FileIdentity was = vttest::identityOf(file);
        QCOMPARE(asAnotherUser(home, [&] {
                     writeWholeFile(file, "new shots, saved in place");
                     const RtError e = failureOf([&] { writeWholeFile(folder + QStringLiteral("/new.txt"), "x"); });
                     const bool namesFolder = e.number == 75 && e.description.contains(QStringLiteral("Permission denied"))
                         && e.description.contains(QStringLiteral("The folder ") + folder);
                     if (!namesFolder)
                         std::fprintf(stderr, "%s\n", qPrintable(e.description));
                     return namesFolder ? 0 : 1;
                 }),
                 0);
        QCOMPARE(contents(file), QByteArray("new shots, saved in place"));
        const vttest::FileIdentity now = vttest::identityOf(file);
        QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
        QCOMPARE(now.inode, was.inode);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"shots.txt"});
        QCOMPARE(QDir(home + QStringLiteral("/recovered")).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    }

    // A file with two names is rewritten in place. Killed at any moment of
    // that (before its first chunk, inside, at its last, once it is on the
    // disk), each name holds the old text whole or the new one; or the next
    // start's look names the file, and where its old and new texts are
    // whole. Nothing of the save stays beside the file.
    void rewriteCutShortLeavesOldOrNewWhole_data()
    {
        QTest::addColumn<int>("killAt");
        // The new text is 64 chunks and a bit: 65 writes.
        for (const int at : {1, 2, 33, 64, 65})
            QTest::addRow("before chunk %d of 65", at) << at;
        QTest::newRow("rewrite on the disk, its record not yet gone") << 0;
        QTest::newRow("not killed") << 1000;
    }
    void rewriteCutShortLeavesOldOrNewWhole()
    {
        QFETCH(int, killAt);
        const QByteArray old = QByteArray(4 * 1024 * 1024, 'o');
        const QByteArray saved = "a line typed\r\n" + QByteArray(4 * 1024 * 1024 + 8192, 'n');
        const QString inFolder = qEnvironmentVariable(kKillChildVar);
        if (!inFolder.isEmpty()) {
            writeWholeFile(inFolder + QStringLiteral("/shots.txt"), saved);
            return;
        }
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("shots.txt"));
        const QString second = dir.filePath(QStringLiteral("second.txt"));
        QVERIFY(vttest::writeFile(file, old));
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kKillChildVar), dir.path());
        env.insert(QStringLiteral("VT_KILL_AT_PWRITE"), QString::number(killAt));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VT_KILLAT_LIB));
        env.insert(QStringLiteral("ASAN_OPTIONS"), env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":verify_asan_link_order=0"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("rewriteCutShortLeavesOldOrNewWhole:") + QString::fromUtf8(QTest::currentDataTag())});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitStatus(), killAt == 1000 ? QProcess::NormalExit : QProcess::CrashExit);

        const QByteArray now = contents(file);
        QCOMPARE(contents(second), now);
        const QList<CutShortRewrite> told = takeCutShortRewrites();
        if (now == saved || killAt == 1000) {
            QCOMPARE(now, saved);
            QCOMPARE(told.size(), 0);
        } else {
            QCOMPARE(told.size(), 1);
            const CutShortRewrite &c = told.first();
            QCOMPARE(c.file, file);
            QCOMPARE(c.wholeOld, now == old);
            QCOMPARE(contents(c.oldText), old);
            QCOMPARE(contents(c.newText), saved);
            QCOMPARE(QFileInfo(c.newText).absolutePath(), rewriteKeepFolder());
        }
        QCOMPARE(leftOver(dir.path(), {QStringLiteral("shots.txt"), QStringLiteral("second.txt")}), QStringList());
        // Told once: a second look finds nothing.
        QCOMPARE(takeCutShortRewrites().size(), 0);
        for (const QString &name : QDir(rewriteKeepFolder()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.endsWith(QStringLiteral(".rewrite")), qPrintable(name));
        QDir(rewriteKeepFolder()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestFileSave)
#include "tst_filesave.moc"
