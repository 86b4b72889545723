// The real program: its first CFile takes the file named on the command line,
// and closes with the program; two copies with one file open do not save
// over each other's text without asking.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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

} // namespace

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

        auto start = [&](vttest::VtProcess &copy, const QString &n) {
            const QString app = QStringLiteral("Vantrell") + n;
            // No port scan and no start-up note: the CFile is what is looked at.
            vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
            vt::SaveSetting(app, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
            vt::SaveSetting(app, QStringLiteral("frmVipNotes"), QStringLiteral("ShowVipNotes"), QStringLiteral("0"));
            copy.setEnv(QStringLiteral("DISPLAY"), x.display);
            copy.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            copy.setEnv(QStringLiteral("VANTRELL_COM1"), QStringLiteral("/dev/vantrell-no-such-port"));
            copy.start({QStringLiteral("N=") + n + u',' + file});
            return copy.waitStarted() && copy.startedAs() == app;
        };
        auto why = [](vttest::VtProcess &copy) {
            return copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                                  : QStringLiteral("the program ended with ") + QString::number(copy.exitCode());
        };
        vttest::VtProcess first, second;
        second.setAnswers({saveChanges + QStringLiteral("\tYes")});
        QVERIFY(start(first, QStringLiteral("3")));
        QVERIFY(start(second, QStringLiteral("4")));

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
};

QTEST_MAIN(TestCFileProgram)
#include "tst_cfileProgram.moc"
