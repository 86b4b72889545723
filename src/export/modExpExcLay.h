// The workbook's layout (sheet and source tables, header rows, column and row
// visibility) and the rows of an import block. Whoever calls these says
// which session, parse state and sheet they work on (XlTarget) and which shot
// a row shows (XlShot): the layout knows nothing of the connection.
//
// Sheet types are 1 to 7 ("String", "Folder", "eDisk", "CFile", "Capture",
// "iSetup", "zOvu"); every per-sheet table is indexed by type minus 1. Types 1
// to 3 are the download sheets, 4 and above the capture sheets.
#pragma once

#include "sheet/spreadsheet.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace vt {

// The session's tables: what the layout and the row writers read and advance.
struct XlSession {
    // Template sizes: heights of rows 3 and 4, widths of columns F, G, A, B, C.
    float xlTplSizes[7] = {};
    int16_t xlSheetCount = 7;
    int16_t xlSetupSheet = 6;             // position of the "iSetup" sheet
    int32_t xlLastRow[7] = {5, 5, 5, 5, 5, 5, 5}; // next row to write, by type
    QString xlSheetName[7];
    int32_t xlImpCount = 0;               // import counter of the sheet being written
    int32_t xlShotCnt = 0;                // running number of the shot in the import
    // Rows of the block being written. Wider than the 16 bits they once had,
    // so sheets past row 32767 keep their statistics right.
    int32_t xlBlkFirst = 0;               // download sheets: first shot row of the block
    int32_t xlCurRow = 0;                 // row of the shot being written
    int32_t xlBlkCount = 0;               // capture sheets: shot rows of the block so far
    int16_t xlUnitSys = 1;                // 1 f/s and grains, 2 metric
    float xlBulletWt = 0;                 // from S1 or S2 at the Begin row

    // View options (kept and saved by the export settings); defaults as for
    // missing settings keys.
    bool ExpExcNHed[3] = {true, true, false}; // names: header row 3, rows in blocks
    bool ExpExcUHed[3] = {true, true, false}; // units: header row 4, rows in blocks, columns F H J
    bool ExpExcFSts[3] = {true, true, true};  // deviation P Q, (none), ballistics R to U
    bool ExpExcIPos[3] = {true, true, true};  // folder column B, string column C
    bool ExpExcXSet = false;              // take the options from the iSetup sheet
    bool ExpExcXLog = true;               // bring the main window back after an export
};

// The download parse state; a Begin row of a download block shows its string.
struct EDiskParse {
    bool prsError = false;
    int16_t prsFol = 0, prsStr = 0, prsShot = 0; // folder, string and shot number
    int16_t prsSiz = 0;                   // shots in the string
    int16_t prsLineFol = 0, prsLineStr = 0, prsLineShot = 0;
    int16_t prsState = 0;
    float prsVel = 0, prsTmp = 0, prsTim = 0; // velocity, temperature, time
    // The chronograph's eDisk geometry, copied before every export.
    int16_t prsFolsDisk = 0, prsStrsFol = 0, prsShtsStr = 0;
};

// One shot as its row shows it.
struct XlShot {
    int16_t fol = 0, str = 0, shot = 0;   // folder, string and shot number; 0 or less: missing
    float vel = 0, tim = 0, tmp = 0;      // velocity, time, temperature (998 and above: missing)
    int32_t number = 0;                   // running number of the shot in the import
    QString velUnit, timUnit, tmpUnit;
};

// What the layout works on: the session, the download parse state, the
// spreadsheet application (raising 91 when there is none) and, when set, the
// sheet written in place of the application's active one.
struct XlTarget {
    XlSession &ses;
    EDiskParse &prs;
    std::function<xl::AppPtr()> app;
    xl::SheetPtr sheet;
};

// "LGR", "MMR", "CAP", "TXT" for 0 to 3; error 9 otherwise.
QString getSrcTag(int16_t source);
void setExpDefs(XlSession &ses);
// A new connection: the tables and the readers start afresh.
void iniExpExc(XlTarget &to);
void setXlCols(XlTarget &to, int16_t sheetType);
void setXlHdrs(XlTarget &to, int16_t sheetType);
void setXlBlkHdrs(XlTarget &to, int16_t sheetType);
void putXlSource(XlTarget &to, int16_t source, int16_t sheetType);
void apyXlSetup(XlTarget &to, int16_t sheetType);

// --- import blocks ------------------------------------------------------------------
// Each writes at the sheet type's next row and advances it, also when a cell
// cannot be written; such a failure is left in Err and written to the error
// log, and the row's other cells are written.

// True when `rows` more rows from the sheet type's next row still leave room
// for the End row within the sheet's last row (xl::MaxRows).
bool xlRowsFit(const XlSession &ses, int16_t sheetType, int32_t rows);
// Tells the user that the sheet of the type is full, with the shots that were
// exported and those that were not.
void seeXlSheetFull(const XlSession &ses, int16_t sheetType, int32_t exported, int32_t notExported);

void putXlBegin(XlTarget &to, int16_t source, int16_t sheetType);
void putXlShot(XlTarget &to, int16_t sheetType, const XlShot &shot);
void putXlEnd(XlTarget &to, int16_t source, int16_t sheetType);

} // namespace vt
