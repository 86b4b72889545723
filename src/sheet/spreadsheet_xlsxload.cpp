// Workbook files through the module that holds their reader and writer
// (src/sheet/module): loaded at the first read or write, so that start-up
// does not load the file libraries. Beside the program in its build folder,
// else in the installed library folder. The file is looked at before it is
// loaded: only a whole module of this very build is loaded, since loading a
// file cut short ends the process (SIGBUS) and another build's module does
// not fit this program.
#include "sheet/spreadsheet_data.h"
#include "sheet/spreadsheet_modulefile.h"

#include "vt_paths.h"
#include "vt_xlsx_id.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <mutex>

namespace vt::xl {

namespace {

using WriteFn = bool (*)(const BookData *, const QString *, const QString *, QString *);
using ReadFn = bool (*)(const QString *, BookData *, QString *);

struct Module {
    QLibrary lib;
    WriteFn write = nullptr;
    ReadFn read = nullptr;
    QString problem; // why it could not be loaded
};

QString modulePath()
{
    const QString name = QStringLiteral(VT_XLSX_MODULE_NAME);
    // A program (or test) run from the build tree takes the module built
    // with it; an installed program the installed one.
    const QString app = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    const QString build = QDir::cleanPath(QStringLiteral(VT_BINARY_DIR));
    const QString appDir = QDir::cleanPath(app);
    if (app.isEmpty() || appDir == build || appDir.startsWith(build + u'/'))
        return build + u'/' + name;
    // Installed: the library folder beside the program's bin folder, under
    // whatever prefix it was installed; else the configured one, if a module
    // is there. With none in either, the folder this install put it in is
    // the one named: the configured prefix may be one it never used.
    const QString relative = QDir::cleanPath(app + QStringLiteral("/../" VT_XLSX_MODULE_LIBDIR "/vantrell/") + name);
    if (QFile::exists(relative))
        return relative;
    const QString configured = QStringLiteral(VT_XLSX_MODULE_INSTALLED) + u'/' + name;
    return QFile::exists(configured) ? configured : relative;
}

// Why the module file at `path` must not be loaded, as a sentence for the
// user; empty when it is whole and of this build.
QString refusal(const QString &path)
{
    const ModuleFile f = inspectModuleFile(QFile::encodeName(path).toStdString());
    switch (f.state) {
    case ModuleFile::Whole:
        if (f.buildId == VT_XLSX_MODULE_BUILD_ID)
            return {};
        return path + QStringLiteral(" belongs to another build of Vantrell; install Vantrell again.");
    case ModuleFile::Missing:
        return path + QStringLiteral(" is missing; install Vantrell again.");
    case ModuleFile::Unreadable:
        return path + QStringLiteral(" cannot be read (") + QString::fromLocal8Bit(f.reason.c_str())
               + QStringLiteral("); install Vantrell again.");
    case ModuleFile::NotAModule:
        return path + QStringLiteral(" is not a module this program can load; install Vantrell again.");
    case ModuleFile::CutShort:
        return path + QStringLiteral(" is incomplete (a copy or an install that was cut short); install Vantrell again.");
    }
    return {};
}

const Module &module()
{
    static Module m;
    static std::once_flag once;
    std::call_once(once, [] {
        const QString path = modulePath();
        m.problem = refusal(path);
        if (!m.problem.isEmpty())
            return;
        // Kept loaded to the end: unloading it would unmap code that the
        // libraries' own exit handlers still need.
        m.lib.setFileName(path);
        m.lib.setLoadHints(QLibrary::PreventUnloadHint);
        if (!m.lib.load()) {
            m.problem = m.lib.errorString();
            return;
        }
        m.write = reinterpret_cast<WriteFn>(m.lib.resolve("vt_xlsx_write"));
        m.read = reinterpret_cast<ReadFn>(m.lib.resolve("vt_xlsx_read"));
        if (!m.write || !m.read)
            m.problem = m.lib.errorString();
    });
    return m;
}

bool unavailable(QString *error)
{
    if (error)
        *error = workbookFileSupportProblem();
    return false;
}

} // namespace

QString workbookFileSupportProblem()
{
    const Module &m = module();
    if (m.write && m.read)
        return {};
    return QStringLiteral("The workbook file support could not be loaded: ") + m.problem;
}

bool writeXlsxFile(const BookData &book, const QString &file, const QString &path, QString *error)
{
    const Module &m = module();
    return m.write ? m.write(&book, &file, &path, error) : unavailable(error);
}

bool readXlsx(const QString &path, BookData *book, QString *error)
{
    const Module &m = module();
    return m.read ? m.read(&path, book, error) : unavailable(error);
}

} // namespace vt::xl
