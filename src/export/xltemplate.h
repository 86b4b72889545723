// The program's workbook template, made by our own code: seven sheets
// "String", "Folder", "eDisk", "CFile", "Capture", "iSetup" and "zOvu"
// (hidden), each data sheet with its header rows (names in row 3 with
// "Sequence" or "Total" in A, units in row 4 with "(Shot #)" or "(Shots)" in A
// and the block marker "BLK" in K), the next-row cell Q2, the bullet weights S1
// (grains) and S2 (grams), a help link in A1; the iSetup sheet with the
// conversion factors D4 (grains to grams), D5 (grams to grains), D6 (feet to
// metres), its next row in L2, and the option table that the iSetup
// synchronisation reads (index rows 2 to 6: column numbers in N and O, row
// numbers in R and S; YES/NO cells at those rows and columns).
//
// The build writes it into the build tree (VT_GENERATED_DIR) with the
// generator in tools/xltemplate; the program can also write it at run time.
#pragma once

#include <QString>
#include <QStringList>

namespace vt {

inline const QString XlTemplateName = QStringLiteral("CBoox.xls");
inline const QString XlPristineName = QStringLiteral("vantboox.ixi");
inline const QString XlHelpPage = QStringLiteral("vanthlpx.htm");

// The sheet names in their order.
QStringList xlTemplateSheets();

// Writes the template workbook to `path`. False (with *error) when it cannot.
bool buildXlTemplate(const QString &path, QString *error = nullptr);

// Makes sure `folder` holds the pristine copy and the template: each missing
// one is written (the template as a copy of the pristine one). False when one
// of them cannot be written.
bool seedXlTemplate(const QString &folder, QString *error = nullptr);

// Makes the template in `folder` again after it could not be read: a copy
// of the pristine copy takes its place, and the unreadable file is kept
// beside it as "CBoox.xls.damaged" (*kept names it), or "CBoox.xls.damaged2"
// and on when that name is taken: a file kept before is never replaced.
// With `fresh` the pristine copy, unreadable too, is first written anew by
// the program, and the template (then a copy of the unreadable pristine copy)
// is replaced without being kept. False (with *error) when a file cannot be
// written; the damaged template then stays where it was.
bool remakeXlTemplate(const QString &folder, bool fresh, QString *error = nullptr, QString *kept = nullptr);
inline const QString XlDamagedSuffix = QStringLiteral(".damaged");

} // namespace vt
