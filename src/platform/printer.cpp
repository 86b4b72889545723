#include "platform/printer.h"

#include "platform/conversions.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <memory>
#include <optional>
#include <utility>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt {

namespace {

std::unique_ptr<QPrinter> &slot()
{
    static std::unique_ptr<QPrinter> p;
    return p;
}

std::optional<bool> &installedOverride()
{
    static std::optional<bool> v;
    return v;
}

bool &failNewPage()
{
    static bool fail = false;
    return fail;
}

[[noreturn]] void printerError(const QString &reason)
{
    raise(482, QStringLiteral("Printer error: ") + reason);
}

// Why the file a printer writes cannot take more bytes, in the system's words;
// empty when it can. The PDF writer keeps its file's errors to itself, so
// after a failure the file is tried once more: a block appended and taken
// back again (a file that is not a plain file keeps nothing of it).
QString writeProblem(const QString &path, bool *diskFull)
{
    *diskFull = false;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    struct stat st = {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::vector<char> block(64 * 1024, 0);
    int err = 0;
    if (::write(fd, block.data(), block.size()) < 0 || ::fsync(fd) != 0)
        err = errno;
    if (plain && ::ftruncate(fd, st.st_size) != 0 && err == 0)
        err = errno;
    ::close(fd);
    if (err == 0)
        return {};
    *diskFull = err == ENOSPC || err == EDQUOT;
    return QString::fromLocal8Bit(std::strerror(err));
}

// The message for a file printer that failed on its file.
[[noreturn]] void fileError(const QString &path, const QString &otherwise)
{
    bool full = false;
    const QString why = writeProblem(path, &full);
    const QString file = QDir::toNativeSeparators(path);
    if (full)
        printerError(QStringLiteral("the disk is full: the PDF file ") + file + QStringLiteral(" cannot be written (")
                     + why + QStringLiteral("). Nothing was printed; make room on the disk or choose another file."));
    if (!why.isEmpty())
        printerError(QStringLiteral("the PDF file ") + file + QStringLiteral(" cannot be written (") + why
                     + QStringLiteral("). Nothing was printed."));
    printerError(otherwise);
}

// Identifies a plain file by device and inode, without following a symbolic
// link; nothing for anything else (a device, a link, a missing file).
std::optional<std::pair<unsigned long long, unsigned long long>> plainFile(const QString &path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return std::make_pair(static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
}

// True when the PDF file is whole: it ends with its trailer, the trailer's
// offset points at the cross-reference table, and its bytes are on the disk.
// The PDF writer does not tell when its writes failed (a full disk cuts the
// file short); this reads the file and writes nothing into it, so a good
// file stays byte for byte what the printer wrote.
bool pdfWhole(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    const qint64 tailAt = std::max<qint64>(0, size - 1024);
    if (!f.seek(tailAt))
        return false;
    const QByteArray tail = f.read(size - tailAt).trimmed();
    const qsizetype at = tail.lastIndexOf("startxref");
    if (!tail.endsWith("%%EOF") || at < 0)
        return false;
    bool number = false;
    const qsizetype from = at + qsizetype(sizeof("startxref")) - 1;
    const qint64 xref = tail.mid(from, tail.size() - 5 - from).trimmed().toLongLong(&number);
    if (!number || xref <= 0 || xref >= size || !f.seek(xref))
        return false;
    const QByteArray table = f.read(4);
    // A table, or a cross-reference stream's object.
    if (table != "xref" && !(table.size() == 4 && table[0] >= '0' && table[0] <= '9'))
        return false;
    // A file system that cannot sync says so with EINVAL; that is no fault of the file.
    return ::fsync(f.handle()) == 0 || errno == EINVAL;
}

// Takes the first free name of path, "name (2).pdf", "name (3).pdf" and on,
// by making the file: the system makes it only where nothing is (not even a
// link), so a name that another program took a moment before is passed by,
// and no file of anybody's is ever opened. The file is left empty for the
// job to write.
QString claimFreeName(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    constexpr int kMost = 9999;
    for (int n = 1; n <= kMost; ++n) {
        const QString candidate =
            n == 1 ? path : info.dir().filePath(stem + QStringLiteral(" (") + QString::number(n) + u')' + suffix);
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST)
            printerError(QStringLiteral("the PDF file ") + QDir::toNativeSeparators(candidate)
                         + QStringLiteral(" cannot be written (") + QString::fromLocal8Bit(std::strerror(errno))
                         + QStringLiteral("). Nothing was printed."));
    }
    printerError(QStringLiteral("the folder ") + QDir::toNativeSeparators(info.absolutePath())
                 + QStringLiteral(" holds ") + QString::number(kMost) + QStringLiteral(" files named like ")
                 + QDir::toNativeSeparators(path)
                 + QStringLiteral(" already. Nothing was printed; move earlier prints away or choose another file in "
                                  "File > Print > Printer."));
}

// The printer must go before the application object does.
void dropPrinter() { slot().reset(); }

} // namespace

QPrinter &Printer()
{
    auto &p = slot();
    if (!p) {
        const QPrinterInfo def = QPrinterInfo::defaultPrinter();
        p = def.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                         : std::make_unique<QPrinter>(def, QPrinter::HighResolution);
        if (def.isNull())
            p->setOutputFormat(QPrinter::PdfFormat);
        qAddPostRoutine(dropPrinter);
    }
    return *p;
}

bool printerInstalled()
{
    if (installedOverride())
        return *installedOverride();
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QStringList printerNames() { return QPrinterInfo::availablePrinterNames(); }

bool setPrinterByName(QPrinter &printer, const QString &name)
{
    const QString wanted = name.trimmed().toUpper();
    bool found = false;
    // Every match is applied, so the last one wins, as the platform's printer
    // list did it.
    for (const QString &n : printerNames())
        if (n.toUpper() == wanted) {
            printer.setPrinterName(n);
            found = true;
        }
    return found;
}

int printerPageWidthTwips()
{
    const QRectF paper = Printer().pageLayout().fullRect(QPageLayout::Millimeter);
    return qRound(paper.width() * 1440.0 / 25.4);
}

QString printerDeviceName(const QPrinter &printer)
{
    return printsToFile(printer) || printer.printerName().isEmpty() ? QStringLiteral("PDF file") : printer.printerName();
}

bool printsToFile(const QPrinter &printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

QString defaultPdfFile()
{
    // The home folder where there is no documents folder: prints never make
    // folders of their own.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("Vantrell print.pdf"));
}

int printerOrientation(const QPrinter &printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

void setPrinterOrientation(QPrinter &printer, int orientation)
{
    printer.setPageOrientation(orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

PageGeometry pageGeometry(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRectF sheet = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    const int dpi = std::max(1, printer.resolution());
    const QRect paintPx = layout.paintRectPixels(dpi);
    PageGeometry g;
    g.pageWidth = CLng(sheet.width() * 20.0); // 20 twips to the point
    g.pageHeight = CLng(sheet.height() * 20.0);
    g.printableWidth = CLng(paint.width() * 20.0);
    g.printableHeight = CLng(paint.height() * 20.0);
    g.offsetX = CLng(paintPx.left() * 1440.0 / dpi);
    g.offsetY = CLng(paintPx.top() * 1440.0 / dpi);
    return g;
}

// --- print jobs ----------------------------------------------------------------

PrintJob::PrintJob(QPrinter &printer) : printer_(printer) {}

PrintJob::~PrintJob()
{
    if (active() || written_)
        trapErrors([this] { abort(); });
    restoreFileName();
}

bool PrintJob::active() const { return painter_ && painter_->isActive(); }

QPainter &PrintJob::painter()
{
    if (!active())
        printerError(QStringLiteral("no document is open."));
    return *painter_;
}

void PrintJob::begin(const QString &documentName, ExistingPdf existing)
{
    if (active())
        printerError(QStringLiteral("a document is already open."));
    if (!documentName.isEmpty())
        printer_.setDocName(documentName);
    file_.clear();
    if (printsToFile(printer_)) {
        if (printer_.outputFileName().isEmpty()) {
            // The program's own choice of name: it never replaces a file.
            printer_.setOutputFileName(defaultPdfFile());
            existing = ExistingPdf::NextFreeName;
        }
        // A folder is never made behind the user's back: a mistyped name
        // would leave the file where nobody looks.
        const QFileInfo file(printer_.outputFileName());
        if (!QFileInfo(file.absolutePath()).isDir())
            printerError(QStringLiteral("the folder ") + QDir::toNativeSeparators(file.absolutePath())
                         + QStringLiteral(" of the PDF file ") + QDir::toNativeSeparators(file.absoluteFilePath())
                         + QStringLiteral(" does not exist. Nothing was printed; choose another file in File > Print > "
                                          "Printer."));
        if (existing == ExistingPdf::NextFreeName) {
            const QString claimed = claimFreeName(printer_.outputFileName());
            // Made by this job: it goes again if the job fails.
            written_ = plainFile(claimed);
            printerFile_ = printer_.outputFileName();
            printer_.setOutputFileName(claimed);
        }
        file_ = printer_.outputFileName();
    }
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        painter_.reset();
        if (printsToFile(printer_)) {
            const QString file = QDir::toNativeSeparators(file_);
            bool full = false;
            // The file could not be opened: the system's reason from a try of our own.
            QFile probe(file_);
            const bool existed = probe.exists();
            QString why;
            if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
                why = probe.errorString();
            else {
                probe.close();
                why = writeProblem(file_, &full);
                if (!existed)
                    probe.remove();
            }
            printerError(QStringLiteral("the PDF file ") + file + QStringLiteral(" cannot be written")
                         + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + u')') + u'.');
        }
        printerError(QStringLiteral("the printer ") + printerDeviceName(printer_)
                     + QStringLiteral(" cannot start a document."));
    }
    // The file is the job's now: made by it, or emptied by it if it was there.
    if (printsToFile(printer_))
        written_ = plainFile(file_);
    pages_ = 1;
}

void PrintJob::newPage()
{
    if (!active())
        printerError(QStringLiteral("no document is open."));
    if (std::exchange(failNewPage(), false) || !printer_.newPage()) {
        const QString otherwise = QStringLiteral("the printer ") + printerDeviceName(printer_)
            + QStringLiteral(" cannot start a new page.");
        if (printsToFile(printer_))
            fileError(file_, otherwise);
        printerError(otherwise);
    }
    ++pages_;
}

void PrintJob::end()
{
    if (!active())
        printerError(QStringLiteral("no document is open."));
    const bool ok = painter_->end();
    painter_.reset();
    const QString otherwise = QStringLiteral("the document could not be finished on ")
        + printerDeviceName(printer_) + QStringLiteral(".");
    if (!ok || printer_.printerState() == QPrinter::Error) {
        if (printsToFile(printer_))
            fileError(file_, otherwise);
        printerError(otherwise);
    }
    // The PDF writer does not tell when its bytes did not reach the disk:
    // the file is checked before the job counts as printed. A device named
    // as the output cannot be read back; it is tried with a write instead.
    if (printsToFile(printer_)) {
        bool full = false;
        if (written_ ? plainFile(file_) != written_ || !pdfWhole(file_) : !writeProblem(file_, &full).isEmpty())
            fileError(file_, otherwise);
    }
    written_.reset();
    restoreFileName();
}

void PrintJob::abort()
{
    if (painter_) {
        // Not every device can take a job back; then the painter is ended.
        printer_.abort();
        if (painter_->isActive())
            painter_->end();
        painter_.reset();
    }
    removeWritten();
    restoreFileName();
}

void PrintJob::removeWritten()
{
    // Only the plain file this job opened goes: a device named as the output
    // (/dev/full), a link, or a file put there since, stays.
    if (written_ && plainFile(file_) == written_)
        QFile::remove(file_);
    written_.reset();
}

void PrintJob::restoreFileName()
{
    // Only once the document is over: a printer refuses a new name mid-job.
    if (printerFile_ && !active())
        printer_.setOutputFileName(*std::exchange(printerFile_, std::nullopt));
}

namespace printer_testing {
void setInstalled(bool installed) { installedOverride() = installed; }
void failNextNewPage() { failNewPage() = true; }
void clear()
{
    installedOverride().reset();
    failNewPage() = false;
    slot().reset();
}
} // namespace printer_testing

} // namespace vt
