// The entry points of the workbook file module (vantrell-xlsx): the .xlsx
// reader and writer with the libraries they need (libxlsxwriter, libzip,
// pugixml and what those pull in), which the program loads only when a
// workbook is first read or written, so that none of them is loaded at
// start-up. The program saves a workbook through its own safe save, whose
// temporary file the writer here fills. The module is linked -Bsymbolic:
// these calls reach its own reader and writer, not the program's loading
// stand-ins of the same names.
#include "sheet/spreadsheet_data.h"

extern "C" {

__attribute__((visibility("default"))) bool vt_xlsx_write(const vt::xl::BookData *book, const QString *file,
                                                          const QString *path, QString *error)
{
    return vt::xl::writeXlsxFile(*book, *file, *path, error);
}

__attribute__((visibility("default"))) bool vt_xlsx_read(const QString *path, vt::xl::BookData *book, QString *error)
{
    return vt::xl::readXlsx(*path, book, error);
}

} // extern "C"
