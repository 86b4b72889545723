/*
 * Builds the program's workbook template through the spreadsheet automation layer and keeps its
 * copies in a folder. buildXlTemplate makes one sheet per name of xlTemplateSheets, gives iSetup
 * the conversion factors and option table and every other sheet the header rows of a data sheet,
 * hides zOvu and saves. seedXlTemplate writes only the files that are missing, the template as a
 * copy of the pristine copy; remakeXlTemplate replaces an unreadable template, first rebuilding
 * the pristine copy when asked, and writes each file under a ".new" name before renaming it into
 * place. Automation failures arrive as RtError and become false with its description.
 */
#include "export/xltemplate.h"

#include "platform/errors.h"
#include "sheet/spreadsheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vt {

using namespace vt::xl;

// The order carries meaning: buildXlTemplate treats sheet 4 and later (CFile, Capture, zOvu) as
// capture-style data sheets, and setupSheet takes the first five names as the five sheet types of
// its option table.
QStringList xlTemplateSheets()
{
    return {QStringLiteral("String"), QStringLiteral("Folder"), QStringLiteral("eDisk"), QStringLiteral("CFile"),
            QStringLiteral("Capture"), QStringLiteral("iSetup"), QStringLiteral("zOvu")};
}

namespace {

// Column widths of the data sheets, A to U (whole pixels of the default font).
const double kWidths[21] = {10.71, 6.71, 6.71, 8.43, 10.71, 5.71, 8.43, 5.71, 7.71, 5.71, 6.71,
                            9.71, 9.71, 9.71, 9.71, 8.71, 8.71, 8.71, 10.71, 10.71, 10.71};

// Index 0 is empty because dataSheet writes column A's two headings itself and reads these tables
// only from index 1, for columns B to U.
const char *const kNames[21] = {nullptr, "Folder", "String", "Shot", "Velocity", "Unit", "Time", "Unit", "Temp",
                                "Unit", "Pos", "Minimum", "Maximum", "Average", "Spread", "Std Dev", "SD %",
                                "Bullet", "Energy", "Momentum", "Power F."};
const char *const kUnits[21] = {nullptr, "(#)", "(#)", "(#)", "(f/s)", "", "(sec)", "", "(fah)", "", "BLK",
                                "(vel)", "(vel)", "(vel)", "(vel)", "(vel)", "(%)", "(grains)", "(joule)",
                                "(g m/s)", "(PF)"};

// A1 becomes a link to the help page, coloured with palette index 5 and underlined so that it
// looks like a link.
void helpLink(const SheetPtr &ws)
{
    RangePtr a1 = ws->Range(QStringLiteral("A1"));
    a1->Hyperlinks()->Add(a1, XlHelpPage, QStringLiteral("Help"));
    a1->Font()->setColorIndex(5);
    a1->Font()->setUnderline(xlUnderlineStyleSingle);
}

// Defaults to plain 8-point text; titles pass bold and a larger size.
void label(const SheetPtr &ws, const QString &cell, const QString &text, bool bold = false, double size = 8)
{
    RangePtr r = ws->Range(cell);
    r->setValue(text);
    r->Font()->setBold(bold);
    r->Font()->setSize(size);
}

// A data sheet: header rows 1 to 4 and the layout of the shot rows.
void dataSheet(const SheetPtr &ws, bool capture)
{
    helpLink(ws);
    // The title uses the sheet's name, so buildXlTemplate must name the sheet before calling this;
    // on the sheet "eDisk" it reads "Vantrell eDisk".
    label(ws, QStringLiteral("C1"), QStringLiteral("Vantrell ") + ws->Name(), true, 12);
    label(ws, QStringLiteral("P1"), QStringLiteral("Imports:"));
    label(ws, QStringLiteral("P2"), QStringLiteral("Next Row:"));
    // The next row starts at 5, the first row under the four header rows, the same cell that
    // buildXlTemplate selects.
    ws->Range(QStringLiteral("Q2"))->setValue(5);
    label(ws, QStringLiteral("R1"), QStringLiteral("Grains:"));
    label(ws, QStringLiteral("R2"), QStringLiteral("Grams:"));
    // S2 is the grams of S1's 150 grains: 150 × 0.06479891 = 9.7198 to four places.
    ws->Range(QStringLiteral("S1"))->setValue(150);
    ws->Range(QStringLiteral("S1"))->setNumberFormat(QStringLiteral("0.00"));
    ws->Range(QStringLiteral("S2"))->setValue(9.7198);
    ws->Range(QStringLiteral("S2"))->setNumberFormat(QStringLiteral("0.0000"));
    ws->Range(QStringLiteral("P1:S2"))->setHorizontalAlignment(xlRight);

    ws->Cells(3, 1)->setValue(capture ? QStringLiteral("Total") : QStringLiteral("Sequence"));
    ws->Cells(4, 1)->setValue(capture ? QStringLiteral("(Shots)") : QStringLiteral("(Shot #)"));
    // Column c takes entry c - 1 of both tables: for c = 5 that is "Velocity" in E3 and "(f/s)" in
    // E4.
    for (int c = 2; c <= 21; ++c) {
        ws->Cells(3, c)->setValue(QString::fromLatin1(kNames[c - 1]));
        ws->Cells(4, c)->setValue(QString::fromLatin1(kUnits[c - 1]));
    }
    RangePtr names = ws->Range(QStringLiteral("A3:U3"));
    names->Font()->setBold(true);
    names->Font()->setSize(10);
    names->setHorizontalAlignment(xlCenter);
    RangePtr units = ws->Range(QStringLiteral("A4:U4"));
    units->Font()->setSize(8);
    units->Font()->setColorIndex(5);
    units->setHorizontalAlignment(xlCenter);
    ws->Rows(3)->setRowHeight(18);
    ws->Rows(4)->setRowHeight(14.25);
    for (int c = 1; c <= 21; ++c)
        ws->Columns(c)->setColumnWidth(kWidths[c - 1]);
}

// The option table: rows r1 and r2 of each sheet type, the cell blocks at columns c1 and c2.
constexpr int kCol1 = 3, kCol2 = 7;
// Each sheet type takes two rows and leaves one empty: type 1 uses rows 9 and 10, type 2 rows 12
// and 13, type 5 rows 21 and 22.
int firstRow(int type) { return 9 + 3 * (type - 1); }

void setupSheet(const SheetPtr &ws, const QStringList &names)
{
    helpLink(ws);
    label(ws, QStringLiteral("C1"), QStringLiteral("Vantrell Export Setup"), true, 12);
    label(ws, QStringLiteral("K2"), QStringLiteral("Next Row:"));
    ws->Range(QStringLiteral("L2"))->setValue(5);
    // Conversion factors used by the ballistics formulas of the data sheets.
    const char *const header[] = {"Conversion", "From", "To", "Factor"};
    for (int c = 1; c <= 4; ++c)
        ws->Cells(3, c)->setValue(QString::fromLatin1(header[c - 1]));
    ws->Range(QStringLiteral("A3:D3"))->Font()->setBold(true);
    // The second factor is the reciprocal of the first, about 15.432 grains per gram.
    const struct { const char *what, *from, *to; double factor; } factors[] = {
        {"Weight", "grains", "grams", 0.06479891},
        {"Weight", "grams", "grains", 1 / 0.06479891},
        {"Length", "feet", "metres", 0.3048},
    };
    for (int i = 0; i < 3; ++i) {
        ws->Cells(4 + i, 1)->setValue(QString::fromLatin1(factors[i].what));
        ws->Cells(4 + i, 2)->setValue(QString::fromLatin1(factors[i].from));
        ws->Cells(4 + i, 3)->setValue(QString::fromLatin1(factors[i].to));
        ws->Cells(4 + i, 4)->setValue(factors[i].factor);
    }
    ws->Range(QStringLiteral("D4:D6"))->setNumberFormat(QStringLiteral("0.00000000"));

    // Where each data sheet's options lie: column numbers in N and O, row numbers in R and S.
    label(ws, QStringLiteral("M1"), QStringLiteral("Sheet"), true);
    label(ws, QStringLiteral("N1"), QStringLiteral("Col 1"), true);
    label(ws, QStringLiteral("O1"), QStringLiteral("Col 2"), true);
    label(ws, QStringLiteral("R1"), QStringLiteral("Row 1"), true);
    label(ws, QStringLiteral("S1"), QStringLiteral("Row 2"), true);
    // Sheet type t is indexed in row t + 1 (M, N, O, R, S are columns 13, 14, 15, 18, 19):
    // "String" gets M2 "String", N2 3, O2 7, R2 9, S2 10.
    for (int t = 1; t <= 5; ++t) {
        ws->Cells(t + 1, 13)->setValue(names[t - 1]);
        ws->Cells(t + 1, 14)->setValue(kCol1);
        ws->Cells(t + 1, 15)->setValue(kCol2);
        ws->Cells(t + 1, 18)->setValue(firstRow(t));
        ws->Cells(t + 1, 19)->setValue(firstRow(t) + 1);
    }

    const char *const upper[] = {"Units Top Row", "Units Every String", "Units After Value",
                                 "Incremental Stats", "Summery Stats", "Power & Energy"};
    const char *const lower[] = {"Names Top Row", "Names Every String", "(not used)",
                                 "Folder Numbers", "String Numbers", "(not used)"};
    label(ws, QStringLiteral("A7"), QStringLiteral("Upper row:"), true);
    label(ws, QStringLiteral("A8"), QStringLiteral("Lower row:"), true);
    // Columns 3 to 5 and 7 to 9 are C to E and G to I; column F stays empty between the two
    // blocks.
    for (int k = 0; k < 3; ++k) {
        label(ws, columnLetters(kCol1 + k) + QStringLiteral("7"), QString::fromLatin1(upper[k]), true);
        label(ws, columnLetters(kCol2 + k) + QStringLiteral("7"), QString::fromLatin1(upper[3 + k]), true);
        label(ws, columnLetters(kCol1 + k) + QStringLiteral("8"), QString::fromLatin1(lower[k]), true);
        label(ws, columnLetters(kCol2 + k) + QStringLiteral("8"), QString::fromLatin1(lower[3 + k]), true);
    }
    // The defaults of the program's own table.
    const bool units[] = {true, true, false}, heads[] = {true, false, false};
    const bool stats[] = {true, true, true}, ipos[] = {true, true, true};
    const auto yes = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    for (int t = 1; t <= 5; ++t) {
        const int r1 = firstRow(t), r2 = r1 + 1;
        label(ws, QStringLiteral("A%1").arg(r1), names[t - 1], true, 10);
        for (int k = 0; k < 3; ++k) {
            // Upper row r1 holds units in C to E and stats in G to I, lower row r2 the names and
            // the numbering; for "String" that gives YES YES NO in C9:E9 and YES NO NO in C10:E10.
            ws->Cells(r1, kCol1 + k)->setValue(yes(units[k]));
            ws->Cells(r2, kCol1 + k)->setValue(yes(heads[k]));
            ws->Cells(r1, kCol2 + k)->setValue(yes(stats[k]));
            ws->Cells(r2, kCol2 + k)->setValue(yes(ipos[k]));
        }
        ws->Range(QStringLiteral("C%1:I%2").arg(r1).arg(r2))->setHorizontalAlignment(xlCenter);
    }
    ws->Columns(QStringLiteral("A"))->setColumnWidth(14.71);
    ws->Range(QStringLiteral("C:I"))->setColumnWidth(16.71);
}

} // namespace

bool buildXlTemplate(const QString &path, QString *error)
{
    try {
        AppPtr app = createApplicationForFiles();
        const QStringList names = xlTemplateSheets();
        // Set before Add so that the new workbook holds exactly one sheet per name, which
        // Worksheets(i) then reaches by its 1-based position.
        app->setSheetsInNewWorkbook(int(names.size()));
        BookPtr wb = app->Workbooks()->Add();
        for (int i = 1; i <= int(names.size()); ++i) {
            SheetPtr ws = wb->Worksheets(i);
            ws->setName(names[i - 1]);
            if (names[i - 1] == QLatin1String("iSetup"))
                setupSheet(ws, names);
            else
                dataSheet(ws, i >= 4);
            // Each sheet is activated before A5 is selected, since a selection needs its sheet
            // active; the saved file then opens each sheet at its first data row.
            ws->Activate();
            ws->Range(QStringLiteral("A5"))->Select();
        }
        // Hiding waits until every sheet is built, and activating sheet 1 makes the file open on
        // "String".
        wb->Worksheets(QStringLiteral("zOvu"))->setVisible(false);
        wb->Worksheets(1)->Activate();
        wb->SaveAs(path);
        // SaveAs has already written the file, so the workbook is closed without saving again.
        wb->Close(false);
        return true;
    } catch (const RtError &e) {
        if (error)
            *error = e.description;
        return false;
    }
}

bool seedXlTemplate(const QString &folder, QString *error)
{
    const QString pristine = QDir(folder).filePath(XlPristineName);
    const QString tpl = QDir(folder).filePath(XlTemplateName);
    // An existing pristine copy is never rebuilt, and an existing template is kept even when the
    // pristine copy is new.
    if (!QFileInfo::exists(pristine) && !buildXlTemplate(pristine, error))
        return false;
    // The copy is made only when the template is missing; QFile::copy would not overwrite an
    // existing file anyway.
    if (!QFileInfo::exists(tpl) && !QFile::copy(pristine, tpl)) {
        if (error)
            *error = QStringLiteral("Cannot write '%1'.").arg(tpl);
        return false;
    }
    return true;
}

bool remakeXlTemplate(const QString &folder, bool fresh, QString *error, QString *kept)
{
    const QString pristine = QDir(folder).filePath(XlPristineName);
    const QString tpl = QDir(folder).filePath(XlTemplateName);
    const auto cannot = [error](const QString &path) {
        if (error)
            *error = QStringLiteral("Cannot write '%1'.").arg(path);
        return false;
    };
    // Each new file is written beside its place first: a damaged file stays
    // as it was until its replacement is whole.
    if (fresh) {
        const QString next = pristine + QStringLiteral(".new");
        // A ".new" file left by an earlier run is removed first, because neither QFile::copy nor
        // QFile::rename replaces an existing file.
        QFile::remove(next);
        if (!buildXlTemplate(next, error))
            return false;
        // The old pristine copy has to go before the rename can succeed, since rename never
        // overwrites.
        QFile::remove(pristine);
        if (!QFile::rename(next, pristine))
            return cannot(pristine);
    }
    const QString next = tpl + QStringLiteral(".new");
    QFile::remove(next);
    if (!QFile::copy(pristine, next))
        return cannot(next);
    if (fresh) {
        // The template was then only a copy of the damaged pristine copy;
        // the file kept aside before stays the user's.
        QFile::remove(tpl);
    } else {
        // The user's file is only ever moved aside, under a name no other
        // file has: an earlier damaged one stays as it was.
        QString aside = tpl + XlDamagedSuffix;
        // The names tried are ".damaged", ".damaged2", ".damaged3" and so on; a dangling link
        // counts as taken because QFileInfo::exists reports false for it.
        for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
            aside = tpl + XlDamagedSuffix + QString::number(n);
        if (!QFile::rename(tpl, aside)) {
            // When the move fails, the fresh copy is dropped and the damaged template stays under
            // its own name.
            QFile::remove(next);
            return cannot(aside);
        }
        if (kept)
            *kept = aside;
    }
    // By now the template's name is free, either removed or moved aside, so the rename can take
    // it.
    if (!QFile::rename(next, tpl)) {
        QFile::remove(next);
        return cannot(tpl);
    }
    return true;
}

} // namespace vt
