// Workbook files through the module that holds their reader and writer
// (src/sheet/module): loaded at the first read or write, so that start-up
// does not load the file libraries. Beside the program in its build folder,
// else in the installed library folder.
#include "sheet/spreadsheet_data.h"

#include "vt_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>

#include <mutex>

namespace vt::xl {

namespace {

using WriteFn = bool (*)(const BookData *, const QString *, QString *);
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
    // whatever prefix it was installed; else the configured one.
    const QString relative = QDir::cleanPath(app + QStringLiteral("/../" VT_XLSX_MODULE_LIBDIR "/vantrell/") + name);
    if (QFile::exists(relative))
        return relative;
    return QStringLiteral(VT_XLSX_MODULE_INSTALLED) + u'/' + name;
}

const Module &module()
{
    static Module m;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept loaded to the end: unloading it would unmap code that the
        // libraries' own exit handlers still need.
        m.lib.setFileName(modulePath());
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

bool writeXlsx(const BookData &book, const QString &path, QString *error)
{
    const Module &m = module();
    return m.write ? m.write(&book, &path, error) : unavailable(error);
}

bool readXlsx(const QString &path, BookData *book, QString *error)
{
    const Module &m = module();
    return m.read ? m.read(&path, book, error) : unavailable(error);
}

} // namespace vt::xl
