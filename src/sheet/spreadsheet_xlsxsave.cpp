// Saving a workbook file: the writer (the module's, or the one linked in)
// fills the temporary file of the program's one safe save, which then puts
// it in the file's place, as for CFiles, so that a workbook keeps what makes
// it the user's. Kept apart from the module's loader: a program that has
// the writer linked in (the export benchmark, the fuzzer) takes this save
// and its own writer, not the loader's stand-ins.
#include "platform/filesave.h"
#include "sheet/spreadsheet_data.h"

#include <QFileInfo>

namespace vt::xl {

bool writeXlsx(const BookData &book, const QString &path, QString *error)
{
    const QFileInfo fi(path);
    if (!QFileInfo(fi.absolutePath()).isDir() || fi.isDir()) {
        *error = cannotAccess(path, {});
        return false;
    }
    FileSave save(path);
    if (!save.ok()) {
        *error = cannotAccess(path, save.errorReason());
        return false;
    }
    if (!writeXlsxFile(book, save.temporaryPath(), path, error))
        return false;
    if (!save.commit()) {
        *error = cannotAccess(path, save.errorReason());
        if (!save.errorNote().isEmpty())
            *error += u' ' + save.errorNote() + u'.';
        return false;
    }
    return true;
}

} // namespace vt::xl
