// The spreadsheet export: the driver that every export command goes through,
// the one connection to the spreadsheet program and its workbook, the layout
// of the workbook's typed sheets, and the writers of an import block's rows.
//
// Sheet types are 1 to 7 ("String", "Folder", "eDisk", "CFile", "Capture",
// "iSetup", "zOvu"); every per-sheet table is indexed by type minus 1. Types 1
// to 3 are the download sheets, 4 and above the capture sheets.
#pragma once

#include "export/modExpExcLay.h"
#include "sheet/spreadsheet.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace vt {

// The connection record (its type and the layout that reads it are in
// modExpExcLay.h). Its five flags (xlConnected, xlClosing, xlBookOk,
// xlOpening, xlLinked) and the application object xlApp live with the shell
// (shell/modShared.h), which resets them at start-up and shows them.
inline XlSession XlSes;

// The download parse state. The download reader owns the parse fields; the
// capture-line reader's record is CapExport (serial/modRxEngine.h), beside
// its live queue.
inline EDiskParse EDiskPrs;

// The parts of the export that other modules bring: the two readers and the
// iSetup synchronisation. Each sets its entry when it is installed. A missing
// reader fails the export with code 100; without a synchronisation entry the
// driver reads the iSetup sheet itself (syncISetup).
struct ExpParts {
    std::function<int16_t(int16_t &source, int16_t &sheetType)> expEDisk; // download dump
    std::function<int16_t(int16_t &source, int16_t &sheetType)> expCFile; // CFile shot lines
    std::function<bool(int16_t sheetType)> syncISetup;
};
inline ExpParts expParts;

// --- driver -----------------------------------------------------------------

// The export: action 3 exports, 1 and 4 only connect and prepare (1 with the
// user's own workbook); source 0 capture log, 1 chronograph memory, 2 CFile;
// sheetType 1 to 5; exporter 1 string, 2 folder, 3 eDisk (downloaded first),
// 4 capture log, 5 CFile. Reports in log lines, never raises.
void expExcel(int16_t action, int16_t source, int16_t sheetType, int16_t exporter);
// Set just before expExcel by a caller that has downloaded the dump itself
// (croDump): the next export of a string, folder or eDisk reads that dump
// instead of downloading again. expExcel clears it.
inline bool expDumpHeld = false;
// Lets the user pick an own workbook and prepares it.
void opnXlBook();
// Sets the view options of the sheet type (1 to 5) from the YES/NO cells of
// workbook 1's "iSetup" sheet; false when a cell could not be read.
bool syncISetup(int16_t &sheetType);
// Saves (asking for a name when it has unsaved changes) and closes the
// program's workbook; the connection stays up.
void clsXlBook();
// One of the five export commands (0 string, 1 folder, 2 eDisk, 3 capture
// log, 4 CFile): inside the busy lock, once the chronograph has answered.
void expXlCommand(int16_t item);

// --- connection ----------------------------------------------------------------

// Starts the spreadsheet program when needed and prepares a workbook (action
// 1: the user's own, else a new one from the template). 0 when ready, else the
// number of the step that failed.
int16_t excOpen(int16_t action, int16_t sheetType);
// Waits until the spreadsheet program is ready, at most 10 seconds.
void watXlReady();
// True when the template "CBoox.xls" is in the program folder or could be
// made from its pristine copy "vantboox.ixi".
bool chkXlTemplate();
void setXlEvents();
bool askXlVersion(float version);
void seeNoExcel();
// The reserved-name question about the user's choice of "CBoox.xls".
QString reservedNameText();

// The receiver of the spreadsheet program's events.
class casEveTrp : public xl::AppEvents {
public:
    ~casEveTrp() override;
    void setApp(const xl::AppPtr &app);
    xl::AppPtr App() const { return app_.lock(); }
    // A double-click on the "Capture" sheet offers a new statistics block
    // and never starts editing the cell.
    void SheetBeforeDoubleClick(xl::SheetPtr Sh, xl::RangePtr Target, bool &Cancel) override;
    // The close guard: the program's workbook (workbook 1) stays open while
    // it is prepared, unless the program itself closes it.
    void WorkbookBeforeClose(xl::BookPtr Wb, bool &Cancel) override;

private:
    std::weak_ptr<xl::Application> app_;
};
inline std::unique_ptr<casEveTrp> xlEvents;

// The spreadsheet application of the connection; error 91 when there is none.
xl::AppPtr spreadsheetApp();

// --- layout and import blocks, on the connection ---------------------------------
// The procedures of modExpExcLay.h on this connection: its session, the
// download parse state, and the active sheet of its application.

// Where the layout and the rows of the connection go: `sheet` in place of
// the active one when given (the live link names its Capture sheet, so a
// sheet tab the user clicks meanwhile receives none of its rows).
XlTarget xlTarget(const xl::SheetPtr &sheet = {});
// The current shot as the download reader and the capture-line reader leave
// it (EDiskPrs, xlShotCnt and the status record's units).
XlShot currentShot();

void setExpDefs();
void iniExpExc();
void setXlCols(int16_t sheetType);
void setXlHdrs(int16_t sheetType);
void setXlBlkHdrs(int16_t sheetType);
void putXlSource(int16_t source, int16_t sheetType);
void apyXlSetup(int16_t sheetType);

// Each writes on the active sheet at the sheet type's next row and advances
// it, also when a cell cannot be written; such a failure is left in Err.
bool xlRowsFit(int16_t sheetType, int32_t rows);
void seeXlSheetFull(int16_t sheetType, int32_t exported, int32_t notExported);
void putXlBegin(int16_t source, int16_t sheetType);
void putXlShot(int16_t source, int16_t sheetType);
void putXlEnd(int16_t source, int16_t sheetType);

} // namespace vt
