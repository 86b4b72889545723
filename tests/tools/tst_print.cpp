// Page setup, printing and the print preview of the active CFile, reached
// from File > Print. No printer is used: the current printer is the PDF file
// printer, and what it wrote is read back with pdfinfo and pdftotext.
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "common/cfilefixture.h"
#include "common/filesizelimit.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "editor/modEditorNbr.h"
#include "platform/answers.h"
#include "platform/commondlg.h"
#include "platform/conversions.h"
#include "platform/ctlcolor.h"
#include "platform/errors.h"
#include "platform/forms.h"
#include "platform/longwork.h"
#include "platform/msgbox.h"
#include "platform/printer.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "shell/frmMDI.h"
#include "shell/modNeighbours.h"
#include "tools/frmXBoxPrn.h"
#include "tools/modEditorTools.h"
#include "tools/modPrint.h"

using namespace vt;
using vttest::boxTexts;

namespace {

void trigger(const char *item)
{
    QAction *a = menuItem(frmMDI::get(), QString::fromLatin1(item));
    QVERIFY2(a, item);
    a->setEnabled(true);
    a->trigger();
}

RichTextBox *newCFile(const QString &text)
{
    CreateNewCFile();
    RichTextBox *box = ActiveForm()->rtfText;
    box->SetText(text);
    return box;
}

QString lines(int first, int last)
{
    QStringList l;
    for (int i = first; i <= last; ++i)
        l << QStringLiteral("Line %1 of the printed CFile").arg(i);
    return l.join(QStringLiteral("\r\n"));
}

// The text rectangle PrintRTF lays pages out in, from the printable corner.
QRect printRect()
{
    const PageGeometry g = pageGeometry(Printer());
    const auto t = [](int32_t m) { return marginTwips(m); };
    return QRect(QPoint(t(PrnMargins.Left) - g.offsetX, t(PrnMargins.Top) - g.offsetY),
                 QPoint(g.pageWidth - t(PrnMargins.Right) - g.offsetX - 1,
                        g.pageHeight - t(PrnMargins.Bottom) - g.offsetY - 1));
}

int pagesOf(RichTextBox *box, const QRect &rc)
{
    int pages = 1;
    for (int at = 0;; ++pages) {
        const int next = box->FormatRange(nullptr, rc, at);
        if (next >= box->TextLength() || next <= at)
            break;
        at = next;
    }
    box->FormatRangeDone();
    return pages;
}

// A CFile of numbered lines that fills exactly `pages` pages in `rc`.
RichTextBox *cfileOfPages(int pages, const QRect &rc, int *lineCount)
{
    RichTextBox *box = newCFile(QString());
    int n = 20;
    for (; n < 2000; n += 5) {
        box->SetText(lines(1, n));
        if (pagesOf(box, rc) > pages)
            break;
    }
    // Back off to the last count that still gave `pages`.
    while (n > 1 && pagesOf(box, rc) > pages)
        box->SetText(lines(1, --n));
    *lineCount = n;
    return box;
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSizeF pdfPageSize(const QString &pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QString pdfText(const QString &pdf, int page)
{
    return run("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), "-layout", pdf, "-"});
}

// Where the first word of a page stands, in points from the sheet's corner.
QPointF firstWord(const QString &pdf, int page)
{
    const QString html = run("pdftotext", {"-bbox", "-f", QString::number(page), "-l", QString::number(page), pdf, "-"});
    const auto m = QRegularExpression(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"")).match(html);
    return m.hasMatch() ? QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QPointF(-1, -1);
}

QStringList nonEmptyLines(const QString &text)
{
    QStringList out;
    for (const QString &l : text.split(u'\n'))
        if (!l.trimmed().isEmpty())
            out << l.trimmed();
    return out;
}

bool hasColour(const QImage &img, QRgb colour, const QRect &area)
{
    for (int y = std::max(0, area.top()); y <= std::min(img.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(img.width() - 1, area.right()); ++x)
            if (img.pixel(x, y) == colour)
                return true;
    return false;
}

bool inked(const QImage &img)
{
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2)
            if (qGray(img.pixel(x, y)) < 128)
                return true;
    return false;
}

frmXBoxPrn *openPreview()
{
    trigger("mnuPrnPreview");
    return frmXBoxPrn::instance();
}

// A home folder of the test's own while it lives, so that no real documents
// folder is touched.
class OwnHome {
public:
    explicit OwnHome(const QString &home)
        : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")),
          configSet_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        QDir().mkpath(home);
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    }
    ~OwnHome()
    {
        qputenv("HOME", home_);
        if (configSet_)
            qputenv("XDG_CONFIG_HOME", config_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    OwnHome(const OwnHome &) = delete;
    OwnHome &operator=(const OwnHome &) = delete;

private:
    QByteArray home_;
    QByteArray config_;
    bool configSet_;
};

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString statusText() { return frmMDI::get()->SXB->currentMessage(); }

} // namespace

class TestPrint : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        vttest::startEditor();
        installEditorTools();
        printer_testing::clear();
        Printer().setPageSize(QPageSize(QPageSize::Letter));
        Printer().setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
        PrnMargins = PrnMarginsRec();
        dir = std::make_unique<QTemporaryDir>();
        pdf = dir->filePath(QStringLiteral("out/print.pdf"));
        QDir().mkpath(dir->filePath(QStringLiteral("out")));
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"), pdf);
    }
    void cleanup()
    {
        if (frmXBoxPrn::isLoaded())
            delete frmXBoxPrn::instance();
        installTools(nullptr);
        vttest::stopEditor();
        printer_testing::clear();
    }

    // --- page setup ---------------------------------------------------------

    void pageSetupRoundTrips_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QList<int>>("ltrb");
        QTest::newRow("unchanged") << "1000,500,1000,500" << QList<int>{1000, 500, 1000, 500};
        QTest::newRow("inches") << "0.75in,1in,1.25in,2in" << QList<int>{750, 1000, 1250, 2000};
        QTest::newRow("millimetres") << "25.4mm,12.7mm,19.05mm,50.8mm" << QList<int>{1000, 500, 750, 2000};
    }
    void pageSetupRoundTrips()
    {
        QFETCH(QString, answer);
        QFETCH(QList<int>, ltrb);
        PrnMargins.Orientation = 7;
        answers::queue(answer);
        trigger("mnuFilePageSetup");
        // The dialog starts from the margins held, left, top, right, bottom.
        QCOMPARE(answers::last().question.kind, QStringLiteral("page"));
        QVERIFY2(answers::last().question.text.endsWith(QStringLiteral("1000,500,1000,500")),
                 qPrintable(answers::last().question.text));
        QCOMPARE((QList<int>{PrnMargins.Left, PrnMargins.Top, PrnMargins.Right, PrnMargins.Bottom}), ltrb);
        QCOMPARE(PrnMargins.Orientation, int16_t(0));
        QVERIFY(boxTexts().isEmpty());
    }

    void pageSetupCancelledKeepsEverything()
    {
        PrnMargins = PrnMarginsRec{1100, 1200, 1300, 1400, 2, 0};
        answers::queue(QStringLiteral("Cancel"));
        trigger("mnuFilePageSetup");
        QCOMPARE((QList<int>{PrnMargins.Left, PrnMargins.Right, PrnMargins.Top, PrnMargins.Bottom,
                             PrnMargins.Orientation}),
                 (QList<int>{1100, 1200, 1300, 1400, 2}));
        QVERIFY(boxTexts().isEmpty()); // a cancel is no error
    }

    // --- printing -------------------------------------------------------------

    void printsEveryPageAtTheMargins_data()
    {
        QTest::addColumn<double>("offsetInches");
        QTest::newRow("no physical offset") << 0.0;
        QTest::newRow("quarter-inch offsets") << 0.25;
    }
    void printsEveryPageAtTheMargins()
    {
        QFETCH(double, offsetInches);
        if (!havePoppler())
            QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the printed file");
        Printer().setPageMargins(QMarginsF(offsetInches, offsetInches, offsetInches, offsetInches), QPageLayout::Inch);
        const PageGeometry g = pageGeometry(Printer());
        QCOMPARE(g.offsetX, CLng(offsetInches * 1440));
        QCOMPARE(g.pageWidth, 12240);
        PrnMargins.Left = 1000;
        PrnMargins.Top = 1000;
        int n = 0;
        cfileOfPages(3, printRect(), &n);
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(pdfPages(pdf), 3);
        // Every line once, in order, across the three pages.
        QStringList got;
        for (int page = 1; page <= 3; ++page) {
            const QStringList l = nonEmptyLines(pdfText(pdf, page));
            QVERIFY2(!l.isEmpty(), qPrintable(QString("page %1 is empty").arg(page)));
            got << l;
            // One inch from the sheet's left and top edges, whatever the offsets.
            const QPointF at = firstWord(pdf, page);
            QVERIFY2(at.x() >= 71 && at.x() <= 76, qPrintable(QString("x %1 on page %2").arg(at.x()).arg(page)));
            QVERIFY2(at.y() >= 71 && at.y() <= 82, qPrintable(QString("y %1 on page %2").arg(at.y()).arg(page)));
        }
        QCOMPARE(got, lines(1, n).split(QStringLiteral("\r\n")));
        // The status bar tells where the file went.
        QVERIFY(frmMDI::get()->SXB->currentMessage().contains(QDir::toNativeSeparators(pdf)));
    }

    // Paragraphs far wider than the sheet wrap inside the margins whatever
    // the CFile's own wrapping on screen: every character is printed, in
    // order, and the preview counts the same pages as the printed file.
    void wideParagraphsWrapWhole_data()
    {
        QTest::addColumn<int>("wrap");
        QTest::newRow("no wrapping on screen") << int(RichTextBox::Wrap::None);
        QTest::newRow("wrapped at the window") << int(RichTextBox::Wrap::Window);
        QTest::newRow("wrapped at a wider width") << int(RichTextBox::Wrap::Width);
    }
    void wideParagraphsWrapWhole()
    {
        QFETCH(int, wrap);
        if (!havePoppler())
            QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the printed file");
        QStringList paragraphs;
        for (int p = 1; p <= 20; ++p) {
            QStringList words;
            for (int w = 1; w <= 119; ++w)
                words << QStringLiteral("p%1w%2").arg(p, 2, 10, QChar('0')).arg(w, 3, 10, QChar('0'));
            paragraphs << words.join(u' '); // about 950 characters
        }
        // A word longer than a line is broken, not cut.
        paragraphs.insert(10, QStringLiteral("0123456789").repeated(40));
        RichTextBox *box = newCFile(paragraphs.join(QStringLiteral("\r\n")));
        box->SetWrap(RichTextBox::Wrap(wrap), 12240 * 3);
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 4, qPrintable(QString::number(pages)));
        QString printed = run("pdftotext", {pdf, "-"});
        QString expected = paragraphs.join(QString());
        printed.remove(QRegularExpression(QStringLiteral("\\s")));
        expected.remove(QRegularExpression(QStringLiteral("\\s")));
        QCOMPARE(printed, expected);
        // Every word inside the margins: one inch left and right.
        const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
        QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\""));
        int words = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext(); ++words) {
            const auto m = it.next();
            QVERIFY2(m.captured(1).toDouble() >= 71 && m.captured(2).toDouble() <= 612 - 71,
                     qPrintable(m.captured(0)));
        }
        QVERIFY(words >= 20 * 119);

        frmXBoxPrn *f = openPreview();
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of ") + QString::number(pages));
    }

    void fileGoesToTheDocumentsFolderByDefault()
    {
        DeleteSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"));
        const OwnHome home(dir->filePath(QStringLiteral("home")));
        // Without a documents folder the file goes to the home folder; no
        // folder is made for it.
        QCOMPARE(defaultPdfFile(), dir->filePath(QStringLiteral("home/Vantrell print.pdf")));
        QDir().mkpath(dir->filePath(QStringLiteral("home/Documents")));
        const QString expected = defaultPdfFile();
        QCOMPARE(expected, dir->filePath(QStringLiteral("home/Documents/Vantrell print.pdf")));
        newCFile(lines(1, 5));
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QVERIFY(QFile::exists(expected));
        if (havePoppler())
            QCOMPARE(pdfPages(expected), 1); // a short CFile is one sheet
        // The status bar says where the file went, until its next message.
        QCOMPARE(statusText(), QStringLiteral("1 page printed to the PDF file ") + QDir::toNativeSeparators(expected));
    }

    // The default file never replaces a file that is there (an earlier print
    // the user kept, or anything else at that name, a link to nowhere too):
    // the print takes the first free name beside it, and the status bar
    // names that one.
    void defaultFileReplacesNothing_data()
    {
        QTest::addColumn<QStringList>("there");
        QTest::addColumn<bool>("linkFirst"); // the first name is a link to a file that does not exist
        QTest::addColumn<QString>("expected");
        QTest::newRow("an earlier print") << QStringList{"Vantrell print.pdf"} << false << "Vantrell print (2).pdf";
        QTest::newRow("two earlier prints") << QStringList{"Vantrell print.pdf", "Vantrell print (2).pdf"} << false
                                            << "Vantrell print (3).pdf";
        QTest::newRow("a gap is taken") << QStringList{"Vantrell print.pdf", "Vantrell print (3).pdf"} << false
                                        << "Vantrell print (2).pdf";
        QTest::newRow("a link to nowhere") << QStringList{"Vantrell print.pdf"} << true << "Vantrell print (2).pdf";
    }
    void defaultFileReplacesNothing()
    {
        QFETCH(QStringList, there);
        QFETCH(bool, linkFirst);
        QFETCH(QString, expected);
        DeleteSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"));
        const OwnHome home(dir->filePath(QStringLiteral("home")));
        const QDir docs(dir->filePath(QStringLiteral("home/Documents")));
        QVERIFY(docs.mkpath(QStringLiteral(".")));
        const QString nowhere = docs.filePath(QStringLiteral("nowhere.pdf"));
        for (int i = 0; i < there.size(); ++i) {
            if (i == 0 && linkFirst) {
                QVERIFY(QFile::link(nowhere, docs.filePath(there[i])));
                continue;
            }
            QFile f(docs.filePath(there[i]));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept: " + there[i].toUtf8());
        }
        newCFile(lines(1, 5));
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        for (int i = 0; i < there.size(); ++i)
            if (!(i == 0 && linkFirst))
                QCOMPARE(contents(docs.filePath(there[i])), "kept: " + there[i].toUtf8());
        QVERIFY(!QFileInfo::exists(nowhere));
        QVERIFY(contents(docs.filePath(expected)).startsWith("%PDF"));
        QCOMPARE(statusText(),
                 QStringLiteral("1 page printed to the PDF file ") + QDir::toNativeSeparators(docs.filePath(expected)));
    }

    // Print after print with the default file: each takes the next name; a
    // failed one leaves nothing and its name is taken by the next. The
    // printer dialog still shows the default file and makes no setting of a
    // numbered name, so prints after it are numbered on.
    void defaultFilePrintsNumberOn()
    {
        DeleteSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"));
        const OwnHome home(dir->filePath(QStringLiteral("home")));
        const QDir docs(dir->filePath(QStringLiteral("home/Documents")));
        QVERIFY(docs.mkpath(QStringLiteral(".")));
        int n = 0;
        cfileOfPages(2, printRect(), &n);
        trigger("mnuFilePrintNow");
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QCOMPARE(docs.entryList(QDir::Files, QDir::Name), QStringList({"Vantrell print (2).pdf", "Vantrell print.pdf"}));
        const QByteArray first = contents(docs.filePath(QStringLiteral("Vantrell print.pdf")));

        printer_testing::failNextNewPage();
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("cannot start a new page")), qPrintable(boxTexts()[0]));
        QCOMPARE(docs.entryList(QDir::Files, QDir::Name), QStringList({"Vantrell print (2).pdf", "Vantrell print.pdf"}));

        answers::queue(QStringLiteral("OK"));
        trigger("mnuPrintSetup");
        QCOMPARE(answers::last().question.kind, QStringLiteral("printer"));
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile")), QString());
        QCOMPARE(Printer().outputFileName(), defaultPdfFile());
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QCOMPARE(docs.entryList(QDir::Files, QDir::Name),
                 QStringList({"Vantrell print (2).pdf", "Vantrell print (3).pdf", "Vantrell print.pdf"}));
        QCOMPARE(contents(docs.filePath(QStringLiteral("Vantrell print.pdf"))), first);
        QVERIFY(statusText().endsWith(QStringLiteral("Vantrell print (3).pdf")));
        if (havePoppler())
            QCOMPARE(pdfPages(docs.filePath(QStringLiteral("Vantrell print (3).pdf"))), 2);
    }

    // File > Print > Printer chooses the PDF file: the dialog shows the file
    // prints go to now, and the one chosen there is kept for the next prints
    // and the next start.
    void printerItemChoosesThePdfFile()
    {
        const QString chosen = dir->filePath(QStringLiteral("out/range, day 2.pdf"));
        answers::queue(QStringLiteral("OK,file=") + chosen);
        trigger("mnuPrintSetup");
        QCOMPARE(answers::last().question.kind, QStringLiteral("printer"));
        QCOMPARE(GetSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile")), chosen);
        QCOMPARE(frmMDI::get()->SXB->currentMessage(),
                 QStringLiteral("Printing goes to the PDF file ") + QDir::toNativeSeparators(chosen));
        newCFile(lines(1, 5));
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QVERIFY(QFile::exists(chosen));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(frmMDI::get()->SXB->currentMessage().endsWith(QDir::toNativeSeparators(chosen)));
        // The file chosen there is where prints go, as chosen: the next print
        // replaces it and takes no other name.
        {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an older print");
        }
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QVERIFY(contents(chosen).startsWith("%PDF"));
        QCOMPARE(QDir(dir->filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList({"range, day 2.pdf"}));

        // A file in a folder that does not exist is named as such at once.
        answers::queue(QStringLiteral("OK,file=") + dir->filePath(QStringLiteral("nowhere/print.pdf")));
        trigger("mnuPrintSetup");
        QVERIFY2(frmMDI::get()->SXB->currentMessage().contains(QStringLiteral("does not exist")),
                 qPrintable(frmMDI::get()->SXB->currentMessage()));
    }

    // The printer item only chooses where prints go: its dialog's button
    // says so, where the dialog that prints says "Print".
    void printerItemsButtonChooses()
    {
        for (const bool setupOnly : {true, false}) {
            const auto dlg = dialogs::printerDialog(Printer(), setupOnly);
            dlg->show();
            QPushButton *ok = dlg->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
            QCOMPARE(ok->text().remove(u'&'), setupOnly ? QStringLiteral("Choose") : QStringLiteral("Print"));
            QCOMPARE(dlg->windowTitle(), setupOnly ? QStringLiteral("Print Setup") : QStringLiteral("Print"));
            dlg->reject();
        }
    }

    void marginsWithoutRoomAbortCleanly_data()
    {
        QTest::addColumn<QList<int>>("ltrb");
        QTest::newRow("top and bottom fill the sheet") << QList<int>{1000, 5500, 1000, 5500};
        QTest::newRow("left and right cross") << QList<int>{5000, 500, 5000, 500};
        QTest::newRow("huge") << QList<int>{1000, 2000000000, 1000, 500};
    }
    void marginsWithoutRoomAbortCleanly()
    {
        QFETCH(QList<int>, ltrb);
        PrnMargins.Left = ltrb[0];
        PrnMargins.Top = ltrb[1];
        PrnMargins.Right = ltrb[2];
        PrnMargins.Bottom = ltrb[3];
        RichTextBox *box = newCFile(lines(1, 50));
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("no room for a line")), qPrintable(boxTexts()[0]));
        QVERIFY(boxTexts()[0].contains(QStringLiteral("modAPI\\PrintRTF")));
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(Err.Number, 0);
        // The CFile is untouched and still prints once the margins fit.
        PrnMargins = PrnMarginsRec();
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(box->TextLength(), lines(1, 50).size());
    }

    void failingPrinterAbortsTheJob()
    {
        int n = 0;
        cfileOfPages(2, printRect(), &n);
        printer_testing::failNextNewPage();
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("cannot start a new page")), qPrintable(boxTexts()[0]));
        QVERIFY(!QFile::exists(pdf)); // the partial file is gone
        // The next job runs normally.
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(QFile::exists(pdf));
        if (havePoppler())
            QCOMPARE(pdfPages(pdf), 2);
    }

    // The end of the session stops a job at its next page, as Cancel does:
    // nothing half printed is left and no error is reported.
    void sessionEndStopsTheJob()
    {
        int n = 0;
        cfileOfPages(3, printRect(), &n);
        {
            longwork::Scope ending;
            longwork::requestStop();
            trigger("mnuFilePrintNow");
        }
        QVERIFY(boxTexts().isEmpty());
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(frmMDI::get()->SXB->currentMessage(), QStringLiteral("Printing cancelled"));
        trigger("mnuFilePrintNow");
        QVERIFY(QFile::exists(pdf));
    }

    // A folder that is not there (or is a file) is named, and nothing is made.
    void missingFolderIsNamed_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("fileInTheWay");
        QTest::newRow("missing") << "nowhere/deeper" << false;
        QTest::newRow("a file where the folder should be") << "blocker" << true;
    }
    void missingFolderIsNamed()
    {
        QFETCH(QString, folder);
        QFETCH(bool, fileInTheWay);
        const QString where = dir->filePath(folder);
        if (fileInTheWay) {
            QFile blocker(where);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"), where + QStringLiteral("/print.pdf"));
        newCFile(lines(1, 5));
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("the folder ") + QDir::toNativeSeparators(where)
                                        + QStringLiteral(" of the PDF file "))
                     && boxTexts()[0].contains(QStringLiteral("does not exist")),
                 qPrintable(boxTexts()[0]));
        QCOMPARE(QFileInfo(where).isDir(), false);
        QCOMPARE(QFileInfo::exists(where), fileInTheWay);
    }

    // A full disk is named with the system's reason and the file, whether it
    // shows at a new page or only at the end; the device stays.
    void fullDiskIsNamed_data()
    {
        QTest::addColumn<int>("pages");
        QTest::newRow("one page") << 1;
        QTest::newRow("three pages") << 3;
    }
    void fullDiskIsNamed()
    {
        QFETCH(int, pages);
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("/dev/full is needed for a disk that is full");
        SaveSetting(AppTitle, QStringLiteral("frmMDI"), QStringLiteral("PrintFile"), QStringLiteral("/dev/full"));
        int n = 0;
        cfileOfPages(pages, printRect(), &n);
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        const QString text = boxTexts()[0];
        QVERIFY2(text.contains(QStringLiteral("the disk is full: the PDF file /dev/full cannot be written (No space left on device)")),
                 qPrintable(text));
        QVERIFY(!frmMDI::get()->SXB->currentMessage().contains(QStringLiteral("printed")));
        QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists());
    }

    // A good print is the file exactly as the printer wrote it, ending with
    // its trailer (nothing written after it to try the disk), and its Title
    // is the CFile's name, not where the CFile lies.
    void goodPdfIsWhatThePrinterWrote()
    {
        newCFile(lines(1, 5));
        ActiveForm()->SetCaption(dir->filePath(QStringLiteral("range day 2.txt")));
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.endsWith("%%EOF\n"), bytes.right(40).toHex().constData());
        if (!havePoppler())
            QSKIP("pdfinfo (poppler-utils) is needed to read the printed file's title");
        QVERIFY2(run("pdfinfo", {pdf}).contains(QRegularExpression(QStringLiteral("(^|\\n)Title:\\s+range day 2\\.txt\\n"))),
                 qPrintable(run("pdfinfo", {pdf})));
    }

    // A print that cannot be written whole (the file may grow no further, as
    // on a full disk) names the reason and leaves no cut-off PDF behind: a
    // file it made goes, and so does the earlier print it had emptied.
    void failedPdfLeavesNothing_data()
    {
        QTest::addColumn<bool>("printedBefore");
        QTest::newRow("new file") << false;
        QTest::newRow("over an earlier print") << true;
    }
    void failedPdfLeavesNothing()
    {
        QFETCH(bool, printedBefore);
        int n = 0;
        cfileOfPages(3, printRect(), &n);
        if (printedBefore) {
            trigger("mnuFilePrintNow");
            QVERIFY(QFile::exists(pdf));
            frmMDI::get()->SXB->clearMessage();
        }
        {
            vt::test::FileSizeLimit limit(8 * 1024);
            trigger("mnuFilePrintNow");
        }
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY2(boxTexts()[0].contains(QStringLiteral("the PDF file ") + QDir::toNativeSeparators(pdf)
                                        + QStringLiteral(" cannot be written (File too large)")),
                 qPrintable(boxTexts()[0]));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(!frmMDI::get()->SXB->currentMessage().contains(QStringLiteral("printed")));
        // With room again the same CFile prints.
        trigger("mnuFilePrintNow");
        QCOMPARE(boxTexts().size(), 1);
        QVERIFY(QFile::exists(pdf));
    }

    // --- print preview --------------------------------------------------------

    void previewPagesThroughTheCFile()
    {
        // The preview's sheet is Letter with the same margins as the printer's
        // sheet here, so it finds the same three pages.
        int n = 0;
        cfileOfPages(3, printRect(), &n);
        frmXBoxPrn *f = openPreview();
        QVERIFY(f);
        QCOMPARE(answers::last().question.title, QStringLiteral("Print Preview"));
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of 3"));
        QCOMPARE(f->txtPage->text(), QStringLiteral("1"));
        QCOMPARE(f->cboZoom->currentText(), QStringLiteral(" 60"));
        QCOMPARE(f->cboZoom->count(), 8);
        QCOMPARE(f->cboZoom->itemText(0), QStringLiteral(" 100"));
        QCOMPARE(f->cboZoom->itemText(7), QStringLiteral(" 30"));
        // The text area of the factory margins on a portrait page.
        QCOMPARE(f->picX->widthTwips(), 12240);
        QCOMPARE(f->picX->heightTwips(), 15840);
        QCOMPARE(f->prvMargRect, QRect(QPoint(1440, 720), QPoint(10800 - 1, 15120 - 1)));
        // Both buttons are enabled until the first move.
        QVERIFY(f->cmdPrevPage->isEnabled());
        QVERIFY(f->cmdNextPage->isEnabled());

        // The margin lines are on the page shown, not on the print copy.
        const QRgb blue = qRgb(0, 0, 255);
        const int lx = 1440 * PagePicture::kDpi / 1440;
        const QRect marginColumn(lx - 1, 0, 3, f->picX->image.height());
        QVERIFY(hasColour(f->picX->image, blue, marginColumn));
        QVERIFY(!hasColour(f->picP->image, blue, f->picP->image.rect()));
        QVERIFY(inked(f->picP->image));
        const QImage page1 = f->picP->image;

        QTest::mouseClick(f->cmdPrevPage, Qt::LeftButton); // cannot move: nothing happens
        QCOMPARE(f->pagCur, int16_t(1));
        QCOMPARE(f->txtPage->text(), QStringLiteral("1"));
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        QCOMPARE(f->txtPage->text(), QStringLiteral(" 2"));
        QVERIFY(f->cmdPrevPage->isEnabled());
        QVERIFY(f->picP->image != page1);
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        QCOMPARE(f->txtPage->text(), QStringLiteral(" 3"));
        QVERIFY(!f->cmdNextPage->isEnabled());
        const QImage page3 = f->picP->image;
        QTest::mouseClick(f->cmdPrevPage, Qt::LeftButton);
        QTest::mouseClick(f->cmdPrevPage, Qt::LeftButton);
        QCOMPARE(f->txtPage->text(), QStringLiteral(" 1"));
        QVERIFY(!f->cmdPrevPage->isEnabled());
        QCOMPARE(f->picP->image, page1); // the same rendering again
        // Typing a page number does not move there.
        f->txtPage->setText(QStringLiteral("3"));
        QTest::keyClick(f->txtPage, Qt::Key_Return);
        QCOMPARE(f->pagCur, int16_t(1));
        QVERIFY(page3 != page1);

        QTest::mouseClick(f->cmdClose, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmXBoxPrn::isLoaded());
    }

    void previewZoomSteps()
    {
        newCFile(lines(1, 10));
        frmXBoxPrn *f = openPreview();
        const auto shownWidth = [f] { return f->picZ->width(); };
        QCOMPARE(shownWidth(), TwipsToPixels(12240 * 600 / 1000));
        QCOMPARE(f->picZ->toolTip(), QStringLiteral("Click to Zoom in"));
        QTest::mouseClick(f->cmdZoomIn, Qt::LeftButton);
        QCOMPARE(f->cboZoom->currentText(), QStringLiteral(" 70"));
        QCOMPARE(shownWidth(), TwipsToPixels(12240 * 700 / 1000));
        QCOMPARE(f->picZ->toolTip(), QStringLiteral("Click to Zoom In"));
        QCOMPARE(BackColor(f->cmdZoomIn), 0x00FF00u);
        QCOMPARE(BackColor(f->cmdZoomOut), 0xC0C0C0u);
        // A right click on the page zooms out a step and turns the direction.
        QTest::mouseClick(f->picZ, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(f->cboZoom->currentText(), QStringLiteral(" 60"));
        QCOMPARE(f->zoomDir, int16_t(0));
        QCOMPARE(f->picZ->toolTip(), QStringLiteral("Click to Zoom Out"));
        QCOMPARE(BackColor(f->cmdZoomOut), 0x00FF00u);
        // To the smallest step; a further step out changes only the cues.
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(f->picZ, Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(f->cboZoom->currentText(), QStringLiteral(" 30"));
        QVERIFY(!f->cmdZoomOut->isEnabled());
        f->cmdZoomOut_Click();
        QCOMPARE(f->zoomIdx, int16_t(7));
        QCOMPARE(shownWidth(), TwipsToPixels(12240 * 300 / 1000));
        // The list chooses a step directly; 100 % is the page unscaled.
        f->cboZoom->setCurrentIndex(0);
        QCOMPARE(f->picZ->image.size(), f->picX->image.size());
        QCOMPARE(shownWidth(), TwipsToPixels(12240));
        QVERIFY(!f->cmdZoomIn->isEnabled());
        QTest::mouseClick(f->picZ, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(f->zoomIdx, int16_t(0));
        QCOMPARE(f->zoomDir, int16_t(1));
        // A page larger than its box scrolls; the scroll moves the page.
        f->show();
        f->resize(400, 400);
        QCoreApplication::processEvents();
        QVERIFY(f->VScroY->isVisibleTo(f));
        f->VScroY->setValue(f->VScroY->maximum());
        QVERIFY(f->picZ->y() < 0);
    }

    void landscapePreviewPrintsTheShownPage()
    {
        Printer().setPageOrientation(QPageLayout::Landscape);
        int n = 0;
        cfileOfPages(2, QRect(QPoint(1440, 720), QPoint(15840 - 1440 - 1, 12240 - 720 - 1)), &n);
        frmXBoxPrn *f = openPreview();
        QCOMPARE(f->prvOrient, int16_t(2));
        QCOMPARE(f->picX->widthTwips(), 15840);
        QCOMPARE(f->picX->heightTwips(), 12240);
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of 2"));
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        QVERIFY(QFile::exists(pdf));
        QCOMPARE(printerOrientation(Printer()), 2);
        if (!havePoppler())
            QSKIP("pdfinfo (poppler-utils) is needed to read the printed file");
        QCOMPARE(pdfPages(pdf), 1);
        const QSizeF size = pdfPageSize(pdf);
        QVERIFY2(size.width() > size.height(), qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void previewWithMarginsWithoutRoomEnds()
    {
        PrnMargins.Top = 5600;
        PrnMargins.Bottom = 5600;
        newCFile(lines(1, 300));
        frmXBoxPrn *f = openPreview();
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of 1"));
        QVERIFY(f->prvNoRoom);
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        QCOMPARE(f->pagCur, int16_t(1));
        // The page setup brings the room back: page 1 again, with a new count.
        answers::queue(QStringLiteral("1000,500,1000,500"));
        QTest::mouseClick(f->cmdPageSetup, Qt::LeftButton);
        QVERIFY(!f->prvNoRoom);
        QCOMPARE(f->prvMargRect, QRect(QPoint(1440, 720), QPoint(10800 - 1, 15120 - 1)));
        QVERIFY(f->pagCount > 1);
        QCOMPARE(f->txtPage->text(), QStringLiteral("1"));
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of ") + QString::number(f->pagCount));
        // A cancelled setup starts at page 1 again too.
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        answers::queue(QStringLiteral("Cancel"));
        QTest::mouseClick(f->cmdPageSetup, Qt::LeftButton);
        QCOMPARE(f->pagCur, int16_t(1));
    }

    void previewWithoutCFile()
    {
        for (frmDocument *doc : openCFiles())
            doc->unload(vbFormCode);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmXBoxPrn *f = openPreview();
        QCOMPARE(f->txtTotalPages->text(), QStringLiteral("of 0"));
        // The placeholder pattern stays, with the margin lines over it.
        QVERIFY(hasColour(f->picX->image, qRgb(255, 0, 255), f->picX->image.rect()));
        QVERIFY(hasColour(f->picX->image, qRgb(0, 0, 255), f->picX->image.rect()));
        QTest::mouseClick(f->cmdNextPage, Qt::LeftButton);
        QCOMPARE(f->pagCur, int16_t(1));
        QTest::mouseClick(f->cmdPrint, Qt::LeftButton);
        QCOMPARE(answers::last().question.text, QStringLiteral("No Open CFile !"));
        QCOMPARE(answers::last().question.title, QStringLiteral("Jotrix"));
        QCOMPARE(answers::last().question.buttons, QStringList{QStringLiteral("OK")});
        QVERIFY(!QFile::exists(pdf));
    }

    void everyControlIsNamed()
    {
        newCFile(lines(1, 3));
        frmXBoxPrn *f = openPreview();
        for (QWidget *w : f->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(f) || w->focusPolicy() == Qt::NoFocus)
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
    }

    // Left and right margins set apart each stay on their own side of the
    // sheet: the text starts at the left one and its lines reach to the right
    // one, never past it, whatever the printer's offsets.
    void unequalMarginsStayOnTheirSides_data()
    {
        QTest::addColumn<int>("left"); // thousandths of an inch
        QTest::addColumn<int>("right");
        QTest::addColumn<double>("offsetInches");
        QTest::newRow("wide left") << 2000 << 500 << 0.0;
        QTest::newRow("wide right, quarter-inch offsets") << 500 << 2000 << 0.25;
    }
    void unequalMarginsStayOnTheirSides()
    {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(double, offsetInches);
        if (!havePoppler())
            QSKIP("pdfinfo and pdftotext (poppler-utils) are needed to read the printed file");
        Printer().setPageMargins(QMarginsF(offsetInches, offsetInches, offsetInches, offsetInches), QPageLayout::Inch);
        PrnMargins.Left = left;
        PrnMargins.Right = right;
        // Words of one width, many lines of them.
        QStringList words;
        for (int w = 1; w <= 600; ++w)
            words << QStringLiteral("w%1").arg(w, 4, 10, QChar('0'));
        newCFile(words.join(u' '));
        trigger("mnuFilePrintNow");
        QVERIFY2(boxTexts().isEmpty(), qPrintable(boxTexts().join(" | ")));
        const QString boxes = run("pdftotext", {"-bbox", pdf, "-"});
        QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)<"));
        double firstX = 1e9, lastX = -1;
        QStringList printed;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const auto m = it.next();
            firstX = std::min(firstX, m.captured(1).toDouble());
            lastX = std::max(lastX, m.captured(2).toDouble());
            printed << m.captured(3);
        }
        QCOMPARE(printed, words);
        // In points from the sheet's edges (a Letter sheet is 612 wide); a
        // line ends within a word's width of the right margin.
        const double leftEdge = left * 72.0 / 1000, rightEdge = 612 - right * 72.0 / 1000;
        const QString where = QStringLiteral("text from %1 to %2, margins at %3 and %4")
                                  .arg(firstX).arg(lastX).arg(leftEdge).arg(rightEdge);
        QVERIFY2(firstX >= leftEdge - 1 && firstX <= leftEdge + 4, qPrintable(where));
        QVERIFY2(lastX <= rightEdge + 1 && lastX >= rightEdge - 40, qPrintable(where));
    }

private:
    std::unique_ptr<QTemporaryDir> dir;
    QString pdf;
};

QTEST_MAIN(TestPrint)
#include "tst_print.moc"
