// The settings store's writes: gathered into one write per file and burst,
// read back at once by this process, on disk for other copies when the
// burst ends, and every value as QSettings (which reads the files) gives it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

#include "common/fileidentity.h"
#include "common/vtprocess.h"
#include "platform/settings.h"

#include <unistd.h>

namespace {

const QString kApp = QStringLiteral("Vantrell0");

// What another copy reads: the file as it is on disk now.
QString onDisk(const QString &section, const QString &key)
{
    QSettings s(vt::settingsFile(kApp), QSettings::IniFormat);
    return s.value(section + u'/' + key).toString();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        vt::flushSettings();
        QDir(vt::settingsFolder()).removeRecursively();
    }

    void valuesReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("line settings, commas") << QStringLiteral("4800,n,8,1");
        QTest::newRow("blanks at both ends") << QStringLiteral("  padded  ");
        QTest::newRow("quotes and backslashes") << QStringLiteral("C:\\Data\\\"shots\".rtf");
        QTest::newRow("typed-looking text") << QStringLiteral("@Variant(abc)");
        QTest::newRow("comment and equals signs") << QStringLiteral("; x=1 # y");
        QTest::newRow("line ends and tabs") << QStringLiteral("a\r\nb\tc\n");
        QTest::newRow("control character before a hex digit") << (QString(QChar(1)) + QStringLiteral("Af"));
        QTest::newRow("non-ASCII") << QStringLiteral("Ωmega é 😀");
    }

    void valuesReadBackAsWritten()
    {
        QFETCH(QString, value);
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("Probe"), value);
        vt::SaveSetting(kApp, QStringLiteral("odd/section"), QStringLiteral("key with = and %"), value);
        vt::flushSettings();
        QCOMPARE(onDisk(QStringLiteral("frmMDI"), QStringLiteral("Probe")), value);
        QCOMPARE(vt::GetSetting(kApp, QStringLiteral("FRMMDI"), QStringLiteral("probe")), value);
        QCOMPARE(vt::GetSetting(kApp, QStringLiteral("odd/section"), QStringLiteral("key with = and %")), value);
    }

    // A burst of changes is one write of the file, when the burst has settled;
    // this process reads its changes before that.
    void burstIsOneWrite()
    {
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("SizWinX"), QStringLiteral("9000"));
        vt::flushSettings();
        const auto inode = [] {
            return QFileInfo(vt::settingsFile(kApp)).fileTime(QFileDevice::FileMetadataChangeTime);
        };
        const QDateTime written = inode();
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("SizWinX"), QStringLiteral("9100"));
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("SizWinY"), QStringLiteral("6000"));
        vt::DeleteSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("PosWinX"));
        QCOMPARE(vt::GetSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("SizWinX")), QStringLiteral("9100"));
        QCOMPARE(vt::GetAllSettings(kApp, QStringLiteral("frmMDI")).size(), 2);
        QCOMPARE(onDisk(QStringLiteral("frmMDI"), QStringLiteral("SizWinX")), QStringLiteral("9000"));
        QCOMPARE(inode(), written);
        QTRY_VERIFY_WITH_TIMEOUT(!vt::settingsWaiting(), 60000); // a bound for a hung test only
        QCOMPARE(onDisk(QStringLiteral("frmMDI"), QStringLiteral("SizWinX")), QStringLiteral("9100"));
        QCOMPARE(onDisk(QStringLiteral("frmMDI"), QStringLiteral("SizWinY")), QStringLiteral("6000"));
    }

    // The instance records other copies read are on disk as soon as the
    // program's thread returns to its event loop.
    void recordsReachPeersAtTheEndOfTheBurst()
    {
        vt::SaveSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("CommPort"), QStringLiteral("3"));
        vt::SaveSetting(kApp, QStringLiteral("Pemdora"), QStringLiteral("AppRun"), kApp);
        vt::SaveSetting(kApp, QStringLiteral("Pemdora"), QStringLiteral("AppPrt"), QStringLiteral("3"));
        QCOMPARE(onDisk(QStringLiteral("Pemdora"), QStringLiteral("AppRun")), QString());
        QCoreApplication::processEvents();
        QCOMPARE(onDisk(QStringLiteral("Pemdora"), QStringLiteral("AppRun")), kApp);
        QCOMPARE(onDisk(QStringLiteral("Pemdora"), QStringLiteral("AppPrt")), QStringLiteral("3"));
        QCOMPARE(onDisk(QStringLiteral("frmComSet"), QStringLiteral("CommPort")), QStringLiteral("3"));
        QVERIFY(!vt::settingsWaiting());
    }

    // A rewrite changes only the lines of the keys it sets: values of other
    // forms, comments and other sections stay as they were.
    void untouchedLinesStay()
    {
        QFile f(vt::settingsFile(kApp));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("; kept\n[frmMDI]\nList=a, b\nSizWinX=1\n\n[Other]\nX=@Variant(\\0\\0\\0\\x7f)\n");
        f.close();
        vt::SaveSetting(kApp, QStringLiteral("FRMMDI"), QStringLiteral("sizwinx"), QStringLiteral("2"));
        vt::SaveSetting(kApp, QStringLiteral("New"), QStringLiteral("Y"), QStringLiteral("3"));
        vt::DeleteSetting(kApp, QStringLiteral("Gone"));
        vt::flushSettings();
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("; kept\n[frmMDI]\nList=a, b\nSizWinX=\"2\"\n\n[Other]\n"
                                         "X=@Variant(\\0\\0\\0\\x7f)\n\n[New]\nY=\"3\"\n"));
    }

    // A pair under a damaged section header is read into the section the
    // header names, and a write elsewhere keeps it there (the header is
    // mended); a write into that section updates the same pair.
    void damagedSectionHeader_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("no closing bracket") << QByteArray("[Port");
        QTest::newRow("text after the bracket") << QByteArray("[Port]x");
        QTest::newRow("indented, blank inside") << QByteArray("  [ Port ");
    }
    void damagedSectionHeader()
    {
        QFETCH(QByteArray, header);
        QFile f(vt::settingsFile(kApp));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[frmMDI]\nSizWinX=1\n" + header + "\nCommPort=3\n");
        f.close();
        const auto reading = [] {
            return QStringList({vt::GetSetting(kApp, QStringLiteral("Port"), QStringLiteral("CommPort")),
                                vt::GetSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("CommPort")),
                                onDisk(QStringLiteral("Port"), QStringLiteral("CommPort")),
                                onDisk(QStringLiteral("frmMDI"), QStringLiteral("CommPort"))});
        };
        QCOMPARE(reading(), QStringList({"3", "", "3", ""}));
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("SizWinX"), QStringLiteral("2"));
        vt::flushSettings();
        QCOMPARE(reading(), QStringList({"3", "", "3", ""}));
        vt::SaveSetting(kApp, QStringLiteral("Port"), QStringLiteral("CommPort"), QStringLiteral("4"));
        vt::flushSettings();
        QCOMPARE(reading(), QStringList({"4", "", "4", ""}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[frmMDI]\nSizWinX=\"2\"\n[Port]\nCommPort=\"4\"\n"));
    }

    // Removing the whole application's settings is at once, and drops the
    // changes that waited for its file.
    void deletingTheApplicationDropsWaitingChanges()
    {
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("A"), QStringLiteral("1"));
        vt::flushSettings();
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("B"), QStringLiteral("2"));
        vt::DeleteSetting(kApp);
        QVERIFY(!QFile::exists(vt::settingsFile(kApp)));
        QVERIFY(!vt::settingsWaiting());
        QCOMPARE(vt::GetSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("B"), QStringLiteral("none")),
                 QStringLiteral("none"));
    }
    // A value edited by hand reads the same with or without its quotes
    // (QSettings takes commas outside quotes for a list).
    void handEditedValuesReadAsWritten()
    {
        QFile f(vt::settingsFile(kApp));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[frmComSet]\nSettings=4800,n,8,1\nQuoted=\"4800,n,8,1\"\nPlain=4800\n");
        f.close();
        for (const char *key : {"Settings", "Quoted"})
            QCOMPARE(vt::GetSetting(kApp, QStringLiteral("frmComSet"), QString::fromLatin1(key)), QStringLiteral("4800,n,8,1"));
        QCOMPARE(vt::GetSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("Plain")), QStringLiteral("4800"));
        QMap<QString, QString> all;
        for (const auto &[key, value] : vt::GetAllSettings(kApp, QStringLiteral("frmComSet")))
            all.insert(key, value);
        QCOMPARE(all.value(QStringLiteral("Settings")), QStringLiteral("4800,n,8,1"));
    }

    // The settings file saved as the user's files are: a symbolic link (into
    // a dotfiles folder) stays a link and its file is written, keeping its
    // mode, owner, group and attributes; a new file is its owner's alone.
    void savedAsTheUsersFilesAre()
    {
        const QString file = vt::settingsFile(kApp);
        QVERIFY(QDir().mkpath(vt::settingsFolder()));
        QVERIFY(vt::GetSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("A")).isEmpty());
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("A"), QStringLiteral("1"));
        vt::flushSettings();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        QCOMPARE(vttest::identityOf(file).mode, mode_t(0600 & ~mask));

        const QString dotfiles = vt::settingsFolder() + QStringLiteral("/dotfiles");
        QVERIFY(QDir().mkpath(dotfiles));
        const QString real = dotfiles + QStringLiteral("/vantrell.ini");
        QVERIFY(QFile::remove(file));
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[frmMDI]\nA=\"1\"\n");
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0640), 0);
        QCOMPARE(vttest::setXattr(real, "user.origin", "dotfiles"), 0);
        QVERIFY(QFile::link(QStringLiteral("dotfiles/vantrell.ini"), file));
        const vttest::FileIdentity was = vttest::identityOf(real);
        vt::SaveSetting(kApp, QStringLiteral("frmMDI"), QStringLiteral("B"), QStringLiteral("2"));
        vt::flushSettings();
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(QFileInfo(file).symLinkTarget(), real);
        QCOMPARE(onDisk(QStringLiteral("frmMDI"), QStringLiteral("B")), QStringLiteral("2"));
        const vttest::FileIdentity now = vttest::identityOf(real);
        QVERIFY2(now.sameKept(was), qPrintable(now.describe() + " after " + was.describe()));
        QCOMPARE(QDir(dotfiles).entryList(QDir::Files | QDir::Hidden), QStringList{"vantrell.ini"});
    }
    // The real program, its settings file a link into a dotfiles folder
    // (mode 0600): after a run and its end the link is still a link, and the
    // file it names holds the run's settings, still for its owner alone.
    void linkedFileStaysALinkAfterARun()
    {
        const QString file = vt::settingsFile(kApp);
        const QString dotfiles = vt::settingsFolder() + QStringLiteral("/dotfiles");
        QVERIFY(QDir().mkpath(dotfiles));
        const QString real = dotfiles + QStringLiteral("/Vantrell0.ini");
        QFile f(real);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[frmComSet]\nAutoDetect=False\nChronSelect=0\n[frmVipNotes]\nShowVipNotes=0\n");
        f.close();
        QCOMPARE(::chmod(QFile::encodeName(real).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("dotfiles/Vantrell0.ini"), file));

        vttest::VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), QStringLiteral("/dev/vantrell-no-such-port"));
        copy.start({QStringLiteral("N=0")});
        QVERIFY(copy.waitStarted());
        copy.terminate();
        QCOMPARE(copy.exitCode(), 0);
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(QFileInfo(file).symLinkTarget(), real);
        QCOMPARE(vttest::identityOf(real).mode, mode_t(0600));
        QCOMPARE(onDisk(QStringLiteral("Pemdora"), QStringLiteral("AppEnd")), kApp);
        QCOMPARE(QDir(vt::settingsFolder()).entryList({QStringLiteral("*Vantrell0*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{"Vantrell0.ini"});
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
