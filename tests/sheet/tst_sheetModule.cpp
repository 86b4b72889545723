// Workbook files go through a module loaded at their first use: the real
// program starts without the file libraries, and a workbook written and read
// back in this process loads them. Before it is loaded the module file is
// looked at: one cut short or not a module at all is seen as such.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "common/files.h"
#include "common/modulefixture.h"
#include "common/vtprocess.h"
#include "sheet/spreadsheet.h"
#include "sheet/spreadsheet_modulefile.h"

namespace {

const char *const kFileLibraries[] = {"libxlsxwriter", "libzip", "libpugixml", "vantrell-xlsx"};

QByteArray mapsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

vt::xl::ModuleFile inspect(const QString &path) { return vt::xl::inspectModuleFile(QFile::encodeName(path).toStdString()); }

} // namespace

class TestSheetModule : public QObject {
    Q_OBJECT
private slots:
    void programStartsWithoutTheFileLibraries()
    {
        vttest::VtProcess copy;
        copy.start();
        QVERIFY(copy.waitStarted());
        const QByteArray maps = mapsOf(copy.pid());
        copy.stop();
        QVERIFY(maps.contains("libQt6Widgets"));
        for (const char *lib : kFileLibraries)
            QVERIFY2(!maps.contains(lib), lib);
    }

    void firstWriteLoadsTheModule()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        vt::xl::AppPtr app = vt::xl::CreateApplication();
        vt::xl::BookPtr book = app->Workbooks()->Add();
        book->Worksheets(1)->Range(QStringLiteral("A1"))->setValue(812.5);
        book->SaveAs(path);
        book->Close(false);
        QVERIFY(mapsOf(QCoreApplication::applicationPid()).contains("vantrell-xlsx"));
        vt::xl::BookPtr again = app->Workbooks()->Open(path);
        QCOMPARE(again->Worksheets(1)->Range(QStringLiteral("A1"))->Value().number(), 812.5);
        app->Quit();
    }

    // What is seen of a module file without loading it. A module cut
    // anywhere (inside its file header, within its loaded code, one byte
    // short of its end, where it may still load) is incomplete; an
    // empty file too; text or a folder is no module; a stripped module (an
    // install with --strip) is whole and keeps this build's identity.
    void moduleFileSeenWithoutLoading_data()
    {
        using vttest::ModuleCopy;
        QTest::addColumn<QString>("what"); // "copy", "stripped", "folder", "missing"
        QTest::addColumn<ModuleCopy>("copy");
        QTest::addColumn<int>("state");
        const auto cut = [](qint64 keep) { return ModuleCopy{ModuleCopy::Cut, keep}; };
        QTest::newRow("whole") << "copy" << ModuleCopy{} << int(vt::xl::ModuleFile::Whole);
        QTest::newRow("empty") << "copy" << cut(0) << int(vt::xl::ModuleFile::CutShort);
        QTest::newRow("inside the file header") << "copy" << cut(40) << int(vt::xl::ModuleFile::CutShort);
        QTest::newRow("first 4 KB") << "copy" << cut(4096) << int(vt::xl::ModuleFile::CutShort);
        QTest::newRow("first 64 KB") << "copy" << cut(65536) << int(vt::xl::ModuleFile::CutShort);
        QTest::newRow("one byte short") << "copy" << cut(-1) << int(vt::xl::ModuleFile::CutShort);
        QTest::newRow("text") << "copy" << ModuleCopy{ModuleCopy::Text} << int(vt::xl::ModuleFile::NotAModule);
        QTest::newRow("stripped") << "stripped" << ModuleCopy{} << int(vt::xl::ModuleFile::Whole);
        QTest::newRow("a folder") << "folder" << ModuleCopy{} << int(vt::xl::ModuleFile::NotAModule);
        QTest::newRow("missing") << "missing" << ModuleCopy{} << int(vt::xl::ModuleFile::Missing);
    }

    void moduleFileSeenWithoutLoading()
    {
        QFETCH(QString, what);
        QFETCH(vttest::ModuleCopy, copy);
        QFETCH(int, state);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vantrell-xlsx.so"));
        const std::string ownId = inspect(vttest::builtModulePath()).buildId;
        QVERIFY(!ownId.empty());
        if (what == QLatin1String("copy") || what == QLatin1String("stripped")) {
            QString why;
            const QByteArray bytes = vttest::moduleCopyBytes(copy, &why);
            QVERIFY2(!bytes.isEmpty() || copy.keep == 0, qPrintable(why));
            QVERIFY(vttest::writeFile(path, bytes));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        }
        if (what == QLatin1String("stripped")) {
            const QString strip = QStandardPaths::findExecutable(QStringLiteral("strip"));
            if (strip.isEmpty())
                QSKIP("strip is not installed");
            QVERIFY(QProcess::execute(strip, {QStringLiteral("--strip-all"), path}) == 0);
            QVERIFY(QFileInfo(path).size() < QFileInfo(vttest::builtModulePath()).size());
        }
        const vt::xl::ModuleFile seen = inspect(path);
        QCOMPARE(int(seen.state), state);
        if (state == vt::xl::ModuleFile::Whole)
            QCOMPARE(seen.buildId, ownId);
    }
};

QTEST_MAIN(TestSheetModule)
#include "tst_sheetModule.moc"
