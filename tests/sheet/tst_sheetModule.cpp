// Workbook files go through a module loaded at their first use: the real
// program starts without the file libraries, and a workbook written and read
// back in this process loads them.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "common/vtprocess.h"
#include "sheet/spreadsheet.h"

namespace {

const char *const kFileLibraries[] = {"libxlsxwriter", "libzip", "libpugixml", "vantrell-xlsx"};

QByteArray mapsOf(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/maps").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
};

QTEST_MAIN(TestSheetModule)
#include "tst_sheetModule.moc"
