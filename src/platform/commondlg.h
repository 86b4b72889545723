// The common dialogs (open, save, font, colour, page setup, printer) on Qt's
// dialogs. Every one asks through the answering seam, so a script or a test
// answers it with text and no window ever opens:
//   open, save  one path, or several separated by '|' (open with multiple
//               selection); a relative path is taken in the initial folder;
//               empty or "Cancel" cancels
//   font        "Name,Size[,bold][,italic][,underline][,strikeout][,#rrggbb]"
//   color       "#rrggbb", or a colour number (0x00BBGGRR) in decimal or &H hex
//   page        "left,top,right,bottom", each in thousandths of an inch, or
//               with a unit: "25.4mm", "1in"
//   printer     "OK" for the current printer, or a printer's name, either
//               followed by ",copies=N", ",portrait"/",landscape",
//               ",duplex"/",simplex", ",color"/",grayscale", ",paper=A4",
//               ",file=PATH" (print to that PDF file; the rest of the answer,
//               commas included, is the path)
// A question that gets no answer is cancelled. An answer that cannot be read
// cancels too, with a warning on stderr.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

class QPrintDialog;
class QPrinter;
class QWidget;

namespace vt::dialogs {

// One entry of the platform's filter text "Text (*.txt)|*.txt|All (*.*)|*.*|".
struct FilterItem {
    QString description;
    QStringList patterns;
};
QList<FilterItem> parseFilter(const QString &barFilter);
// The same filter as Qt's name filters ("Text (*.txt)").
QStringList nameFilters(const QString &barFilter);

struct FileRequest {
    bool save = false;
    bool multiSelect = false;
    bool overwritePrompt = false;
    QString title;
    QString filter;      // platform form, '|'-separated
    int filterIndex = 1; // 1-based
    QString initialDir;
    QString defaultName;
    // Save: a file name typed without an extension takes that of the chosen
    // filter ("session1" with "*.xlsx" chosen gives "session1.xlsx"), as
    // desktop programs do. A scripted answer counts as given with the
    // filter of filterIndex chosen.
    bool addExtension = false;
};
// Absolute paths of the chosen files, in the dialog's order; nullopt when cancelled.
// The question asked records the folder the dialog starts in ("Starts in: ").
std::optional<QStringList> chooseFiles(const FileRequest &request);
// Where a file dialog starts: the request's initial folder, else the folder
// of a proposed name that has one, else the folder a file of the same kind
// (the same filter) was last chosen in, else the user's documents folder.
QString startFolder(const FileRequest &request);
// Forgets the folders files were last chosen in.
void forgetLastFolders();

struct FontChoice {
    QString name;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint32_t color = 0; // 0x00BBGGRR
};
// minSize/maxSize limit the size chosen (0: no limit).
std::optional<FontChoice> chooseFont(const FontChoice &initial, int minSize = 0, int maxSize = 0);

std::optional<uint32_t> chooseColor(uint32_t initial, const QList<uint32_t> &customColors = {});

// Page margins in thousandths of an inch.
struct Margins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Margins &) const = default;
};
enum class MarginUnit { SystemDefault, Inches, Millimeters };
std::optional<Margins> choosePageMargins(const Margins &margins, MarginUnit shownIn);

// Shows the printer dialog on `printer` (setupOnly: the setup form, without
// page ranges). The choice is applied to it; false when cancelled.
bool choosePrinter(QPrinter &printer, bool setupOnly);
// That dialog, not yet shown. For a setup only it prints nothing, so its
// accepting button says "Choose" rather than "Print".
std::unique_ptr<QPrintDialog> printerDialog(QPrinter &printer, bool setupOnly);

// Exact conversions between thousandths of an inch and millimetres.
double thousandthsToMm(int thousandths);
int mmToThousandths(double mm);

// The window that owns the dialogs: the window of an OwnerScope that is in
// force, else the main window when it is loaded, else the active window.
QWidget *owner();

// While one lives, the dialogs and boxes asked belong to `window` rather than
// to the main window: a window the program shows beside the main window (the
// spreadsheet window) asks for itself, and the window manager keeps it, with
// its dialog, in front of the main window rather than raising the main window
// over it with the dialog.
class OwnerScope {
public:
    explicit OwnerScope(QWidget *window);
    ~OwnerScope();
    OwnerScope(const OwnerScope &) = delete;
    OwnerScope &operator=(const OwnerScope &) = delete;

private:
    QPointer<QWidget> previous_;
};
// The window of the OwnerScope in force, or null.
QWidget *scopedOwner();

} // namespace vt::dialogs
