// The spreadsheet stand-in's object model: application, workbooks, the sheet
// collection and windows over the data of spreadsheet_data.h (worksheets and
// ranges are in spreadsheet_range.cpp).
#include "sheet/spreadsheet.h"

#include "platform/answers.h"
#include "platform/commondlg.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "sheet/spreadsheet_data.h"
#include "sheet/spreadsheet_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>

namespace vt::xl {

// --- data helpers --------------------------------------------------------------


SheetData *BookData::sheet(const QString &n) const
{
    // Formulas spell the sheet's name as it is: an exact match is found first.
    for (const auto &s : sheets)
        if (s->name == n)
            return s.get();
    // When no sheet has the exact name, the first sheet whose name matches ignoring case is
    // returned, so "sheet1" finds "Sheet1". Null is returned when neither pass finds a match.
    for (const auto &s : sheets)
        if (s->name.compare(n, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

// Every edit reported here marks the workbook unsaved, advances the shared generation counter and
// asks the view to redraw. Without an application or a refresh callback, only the first two
// happen.
void BookData::changed()
{
    saved = false;
    bumpGeneration();
    if (app && app->refresh)
        app->refresh();
}

// Redraws through the application's refresh callback when one is set. With none (no window yet, or
// no GUI) it does nothing.
void refreshView(AppState &st)
{
    if (st.refresh)
        st.refresh();
}
// --- questions and events --------------------------------------------------------

// The application's filter form "Desc (*.x), *.x, Desc2 (*.y), *.y" in the
// platform's form "Desc (*.x)|*.x|Desc2 (*.y)|*.y".
static QString platformFilter(const QString &filter)
{
    // Each comma-separated piece is trimmed and the pieces are rejoined with bars, so "Workbook
    // (*.xlsx), *.xlsx" becomes "Workbook (*.xlsx)|*.xlsx".
    QStringList parts;
    for (const QString &p : filter.split(u','))
        parts << p.trimmed();
    return parts.join(u'|');
}

// Sends the kinds "open" and "save" to the platform file dialog and every other kind to the
// answering seam. The result is the answer text, or an empty string when a file dialog is
// cancelled.
QString ask(const Question &q)
{
    // File dialogs are the platform's, which start where the user expects
    // and record where they started.
    if (q.kind == QLatin1String("open") || q.kind == QLatin1String("save")) {
        dialogs::FileRequest r;
        r.save = q.kind == QLatin1String("save");
        // Only saving asks before an existing file is overwritten.
        r.overwritePrompt = r.save;
        // A name typed without an extension is given the chosen kind's.
        r.addExtension = r.save;
        r.title = q.title;
        r.filter = platformFilter(q.filter);
        r.defaultName = q.initial;
        const std::optional<QStringList> chosen = dialogs::chooseFiles(r);
        // Only the first chosen path is used. A cancelled dialog (no value) or an empty list gives
        // an empty string, which askFileName turns into False.
        return chosen && !chosen->isEmpty() ? chosen->first() : QString();
    }
    answers::Question aq;
    aq.kind = q.kind;
    aq.title = q.title;
    aq.text = q.text;
    aq.buttons = q.buttons;
    aq.defaultAnswer = q.defaultAnswer;
    // The lambda given to answers::ask answers interactively. Without a QApplication (a console
    // run) it returns the default answer at once, and a dismissed text dialog also gives the
    // default.
    return answers::ask(aq, [&]() -> QString {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return q.defaultAnswer;
        bool ok = false;
        const QString v = QInputDialog::getMultiLineText(QApplication::activeWindow(), q.title, q.text,
                                                         q.defaultAnswer, &ok);
        return ok ? v : q.defaultAnswer;
    });
}

// The default handlers do nothing and leave Cancel as it is, so a receiver overrides only the
// events it needs.
void AppEvents::SheetBeforeDoubleClick(SheetPtr, RangePtr, bool &) {}
void AppEvents::WorkbookBeforeClose(BookPtr, bool &) {}

bool raiseBeforeClose(AppState &st, const BookPtr &book)
{
    // Every receiver in turn gets the same Cancel flag, so a later receiver sees, and may clear,
    // what an earlier one set; the value after the last receiver decides.
    bool cancel = false;
    // The receiver list is copied first, so a receiver that calls Advise or Unadvise while the
    // event runs does not disturb the loop.
    const std::vector<AppEvents *> sinks = st.sinks;
    for (AppEvents *s : sinks)
        vt::guarded(QStringLiteral("WorkbookBeforeClose"), [&] { s->WorkbookBeforeClose(book, cancel); });
    return cancel;
}

bool raiseBeforeDoubleClick(AppState &st, const SheetPtr &sheet, int row, int col)
{
    bool cancel = false;
    const std::vector<AppEvents *> sinks = st.sinks;
    // The target is a one-cell range at the clicked row and column, built once and passed to every
    // receiver.
    auto target = std::make_shared<Range>(sheet, row, col, row, col);
    for (AppEvents *s : sinks)
        vt::guarded(QStringLiteral("SheetBeforeDoubleClick"), [&] { s->SheetBeforeDoubleClick(sheet, target, cancel); });
    return cancel;
}

// --- creation ----------------------------------------------------------------------

static void refuseCreation(const QString &progId, const QString &expected)
{
    // Creation raises 429 when VANTRELL_NO_SPREADSHEET holds a non-zero integer, or when the
    // trimmed program name differs from the expected one ignoring case. For example, "
    // Excel.Application " passes for "excel.application".
    if (qEnvironmentVariableIntValue("VANTRELL_NO_SPREADSHEET") != 0
        || progId.trimmed().compare(expected, Qt::CaseInsensitive) != 0)
        vt::raise(429);
}

AppPtr CreateApplication(const QString &progId)
{
    // The environment switches are applied only here, after the plain file application is built.
    // That is why createApplicationForFiles ignores them.
    refuseCreation(progId, QStringLiteral("excel.application"));
    AppPtr app = createApplicationForFiles();
    const QString v = qEnvironmentVariable("VANTRELL_SPREADSHEET_VERSION");
    if (!v.isEmpty())
        app->d_->version = v;
    // Ready is true unless VANTRELL_SPREADSHEET_NOT_READY holds a non-zero integer; a non-numeric
    // value reads as 0 and leaves it ready.
    app->d_->ready = qEnvironmentVariableIntValue("VANTRELL_SPREADSHEET_NOT_READY") == 0;
    return app;
}

AppPtr createApplicationForFiles()
{
    AppPtr app(new Application());
    // The state is handed the owning shared pointer as soon as it exists. The constructor is
    // private, so every application is built here and is always owned by a shared_ptr, which
    // shared_from_this in the members needs.
    app->d_->self = app;
    return app;
}

BookPtr CreateSheetDocument(const QString &progId)
{
    refuseCreation(progId, QStringLiteral("Excel.Sheet"));
    AppPtr app = CreateApplication();
    // The document's workbook gets one sheet, then SheetsInNewWorkbook is set to 3 for any later
    // Add on this application.
    app->setSheetsInNewWorkbook(1);
    BookPtr wb = app->Workbooks()->Add();
    app->setSheetsInNewWorkbook(3);
    // The document keeps its application alive for as long as it is held.
    struct Holder {
        AppPtr app;
        BookPtr book;
    };
    auto holder = std::make_shared<Holder>(Holder{app, wb});
    // The aliasing constructor gives a pointer to the workbook that shares ownership of the
    // holder. The application therefore lives as long as any copy of the result, although the
    // workbook itself holds it only weakly.
    return BookPtr(holder, holder->book.get());
}

// --- Application ----------------------------------------------------------------------

Application::Application() : d_(std::make_unique<AppState>()) {}

Application::~Application()
{
    // The window is held through a plain pointer in the state and is deleted with the application.
    delete d_->window;
}

// Most Application, Workbooks and Windows members pass through here, so after Quit has set gone,
// each of them raises 462. The const_cast lets const getters reach the state.
static AppState &live(const Application *a)
{
    AppState &st = const_cast<Application *>(a)->state();
    if (st.gone)
        vt::raise(462, QStringLiteral("The remote server machine does not exist or is unavailable"));
    return st;
}

QString Application::Version() const { return live(this).version; }
bool Application::Ready() const { return live(this).ready; }
bool Application::Visible() const { return live(this).visible; }

void Application::setVisible(bool on)
{
    AppState &st = live(this);
    st.visible = on;
    // The window is made the first time the application becomes visible, and only when a
    // QApplication exists; in a console run visibility stays a flag.
    if (on && !st.window && qobject_cast<QApplication *>(QCoreApplication::instance()))
        st.window = SpreadsheetWindow::create(shared_from_this());
    if (st.window)
        static_cast<SpreadsheetWindow *>(st.window)->applyVisibility();
}

int Application::WindowState() const { return live(this).windowState; }

void Application::setWindowState(int state)
{
    AppState &st = live(this);
    // Any number but the three constants raises 1004 before the stored state changes.
    if (state != xlNormal && state != xlMinimized && state != xlMaximized)
        vt::raise(1004, QStringLiteral("Unable to set the WindowState property of the Application class"));
    st.windowState = state;
    if (st.window)
        static_cast<SpreadsheetWindow *>(st.window)->applyVisibility();
}

QString Application::Caption() const { return live(this).caption; }

void Application::setCaption(const QString &caption)
{
    live(this).caption = caption;
    refreshView(state());
}

int Application::Calculation() const { return live(this).calculation; }

void Application::setCalculation(int mode)
{
    if (mode != xlCalculationAutomatic && mode != xlCalculationManual && mode != xlCalculationSemiautomatic)
        vt::raise(1004, QStringLiteral("Unable to set the Calculation property of the Application class"));
    live(this).calculation = mode;
}

int Application::MaxIterations() const { return live(this).maxIterations; }

void Application::setMaxIterations(int n)
{
    if (n < 1 || n > 32767)
        vt::raise(1004, QStringLiteral("Unable to set the MaxIterations property of the Application class"));
    live(this).maxIterations = n;
}

double Application::MaxChange() const { return live(this).maxChange; }
void Application::setMaxChange(double change) { live(this).maxChange = change; }
int Application::SheetsInNewWorkbook() const { return live(this).sheetsInNewWorkbook; }

void Application::setSheetsInNewWorkbook(int n)
{
    if (n < 1 || n > 255)
        vt::raise(1004, QStringLiteral("Unable to set the SheetsInNewWorkbook property of the Application class"));
    live(this).sheetsInNewWorkbook = n;
}

BooksPtr Application::Workbooks()
{
    live(this);
    // Each call builds a fresh collection bound to the application. It keeps no data of its own,
    // so counts and items are always read from the current state.
    return std::make_shared<class Workbooks>(shared_from_this());
}

BookPtr Application::Workbooks(int index) { return Workbooks()->Item(index); }
BookPtr Application::Workbooks(const QString &name) { return Workbooks()->Item(name); }

BookPtr Application::ActiveWorkbook()
{
    AppState &st = live(this);
    if (!st.activeBook)
        vt::raise(91);
    return st.activeBook;
}

SheetPtr Application::ActiveSheet() { return ActiveWorkbook()->ActiveSheet(); }

// A new Window object over the active workbook is built on each call; ActiveWorkbook raises 91
// when none is open.
WindowPtr Application::ActiveWindow() { return std::make_shared<Window>(ActiveWorkbook()); }

RangePtr Application::Selection()
{
    SheetPtr sheet = ActiveSheet();
    const SheetData &s = sheet->data();
    // The sheet data stores the selection as rows selR1 to selR2 and columns selC1 to selC2.
    return std::make_shared<Range>(sheet, s.selR1, s.selC1, s.selR2, s.selC2);
}

WindowsPtr Application::Windows()
{
    live(this);
    return std::make_shared<class Windows>(shared_from_this());
}

// A file dialog of the application: the path chosen, or False when cancelled
// (also when a script leaves it unanswered).
static Variant askFileName(const QString &kind, const QString &title, const QString &initial, const QString &filter)
{
    Question q;
    q.kind = kind;
    q.title = title;
    // The dialog's text is the filter when one is given, else the initial name.
    q.text = filter.isEmpty() ? initial : filter;
    q.filter = filter;
    q.initial = initial;
    const QString a = ask(q);
    // An empty answer and the literal "Cancel" both map to False; any other text is returned as
    // the path.
    if (a.isEmpty() || a == QLatin1String("Cancel"))
        return Variant(false);
    return Variant(a);
}

Variant Application::GetOpenFilename(const QString &fileFilter, const QString &title)
{
    live(this);
    return askFileName(QStringLiteral("open"), title.isEmpty() ? QStringLiteral("Open") : title, QString(), fileFilter);
}

Variant Application::GetSaveAsFilename(const QString &initialFilename, const QString &fileFilter, const QString &title)
{
    live(this);
    return askFileName(QStringLiteral("save"), title.isEmpty() ? QStringLiteral("Save As") : title, initialFilename,
                       fileFilter);
}

bool Application::Quit()
{
    AppState &st = live(this);
    // The list is copied because each close removes its book from st.books. Closed books are
    // skipped. The first book that refuses stops the quit with the application still alive, and
    // books closed before it stay closed.
    const std::vector<BookPtr> books = st.books;
    for (const BookPtr &b : books)
        if (!b->isClosed() && !b->Close())
            return false;
    // The application is marked gone only after every book has closed. Because visible is now
    // false, applyVisibility hides the window.
    st.gone = true;
    st.visible = false;
    if (st.window)
        static_cast<SpreadsheetWindow *>(st.window)->applyVisibility();
    return true;
}

void Application::Advise(AppEvents *sink)
{
    AppState &st = live(this);
    // A receiver is added once; advising it again changes nothing.
    if (std::find(st.sinks.begin(), st.sinks.end(), sink) == st.sinks.end())
        st.sinks.push_back(sink);
}

void Application::Unadvise(AppEvents *sink)
{
    // Unadvise uses d_ directly rather than live, so a receiver can detach after Quit without
    // raising 462. Removing a receiver that was never advised does nothing.
    auto &s = d_->sinks;
    s.erase(std::remove(s.begin(), s.end(), sink), s.end());
}

QWidget *Application::window() const { return d_->window; }

// --- Workbooks -----------------------------------------------------------------------

int Workbooks::Count() const { return int(live(app_.get()).books.size()); }

BookPtr Workbooks::Item(int index)
{
    AppState &st = live(app_.get());
    // Indexes are 1-based: index 1 is st.books[0], the earliest added or opened book still open.
    if (index < 1 || index > int(st.books.size()))
        vt::raise(9);
    return st.books[size_t(index - 1)];
}

BookPtr Workbooks::Item(const QString &name)
{
    AppState &st = live(app_.get());
    for (const BookPtr &b : st.books)
        if (b->Name().compare(name, Qt::CaseInsensitive) == 0)
            return b;
    vt::raise(9);
}

static std::shared_ptr<SheetData> newSheet(BookData *book, const QString &name)
{
    auto s = std::make_shared<SheetData>();
    s->name = name;
    s->book = book;
    return s;
}

// A new or opened workbook goes to the end of the list and becomes the active one.
static void adopt(AppState &st, const BookPtr &wb)
{
    st.books.push_back(wb);
    st.activeBook = wb;
    bumpGeneration();
    refreshView(st);
}

BookPtr Workbooks::Add()
{
    AppState &st = live(app_.get());
    auto d = std::make_shared<BookData>();
    d->app = &st;
    // The counter only grows, so names are not reused after a close: add, close and add again
    // gives Book1 and then Book2.
    d->name = QStringLiteral("Book%1").arg(++st.bookCounter);
    for (int i = 1; i <= st.sheetsInNewWorkbook; ++i)
        d->sheets.push_back(newSheet(d.get(), QStringLiteral("Sheet%1").arg(i)));
    auto wb = std::make_shared<Workbook>(app_, d);
    adopt(st, wb);
    return wb;
}

static QString absolutePath(const QString &filename)
{
    // Relative names resolve against the current folder, and cleanPath removes "." and ".." parts.
    // For example, "./a/../b.xlsx" in /home becomes /home/b.xlsx.
    return QDir::cleanPath(QDir::current().absoluteFilePath(filename));
}

BookPtr Workbooks::Open(const QString &filename, bool readOnly)
{
    AppState &st = live(app_.get());
    const QString path = absolutePath(filename);
    const QString name = QFileInfo(path).fileName();
    // A book with the same full path is activated and returned. A different path with the same
    // file name (ignoring case) raises 1004, since two open books cannot share a name.
    for (const BookPtr &b : st.books) {
        if (b->data().fullPath == path) {
            b->Activate();
            return b;
        }
        if (b->Name().compare(name, Qt::CaseInsensitive) == 0)
            vt::raise(1004, QStringLiteral("A document with the name '%1' is already open.").arg(name));
    }
    auto d = std::make_shared<BookData>();
    QString error;
    // An empty name is refused before any read. The reader's own error text is used when it gives
    // one; otherwise the message names the file as it was typed.
    if (filename.trimmed().isEmpty() || !readXlsx(path, d.get(), &error))
        vt::raise(1004, error.isEmpty() ? QStringLiteral("'%1' could not be found.").arg(filename) : error);
    d->app = &st;
    d->name = name;
    d->fullPath = path;
    d->readOnly = readOnly;
    // A book just read counts as saved, and each of its sheets is pointed back at this book data.
    d->saved = true;
    for (auto &s : d->sheets)
        s->book = d.get();
    auto wb = std::make_shared<Workbook>(app_, d);
    adopt(st, wb);
    return wb;
}

bool Workbooks::Close()
{
    AppState &st = live(app_.get());
    // The list is copied as in Quit. Here, though, a refusal does not stop the loop: every
    // remaining book still gets its turn, and false is returned if any refused.
    const std::vector<BookPtr> books = st.books;
    bool all = true;
    for (const BookPtr &b : books)
        if (!b->isClosed() && !b->Close())
            all = false;
    return all;
}

// --- Workbook ----------------------------------------------------------------------------

BookData &Workbook::data() const
{
    // Every automation call passes here: whether the application still
    // lives is read without taking a reference to it.
    if (app_.expired() || !d_->app || d_->app->gone)
        vt::raise(462, QStringLiteral("The remote server machine does not exist or is unavailable"));
    // The closed check comes after the application check, so a closed book after Quit raises 462,
    // not 91.
    if (d_->closed)
        vt::raise(91);
    return *d_;
}

AppPtr Workbook::Application() const
{
    // data() is called only for its checks, so Application raises like any other member on a
    // closed book or a gone application.
    data();
    return app_.lock();
}

QString Workbook::Name() const { return data().name; }
QString Workbook::FullName() const { const BookData &d = data(); return d.fullPath.isEmpty() ? d.name : d.fullPath; }
QString Workbook::Path() const { const BookData &d = data(); return d.fullPath.isEmpty() ? QString() : QFileInfo(d.fullPath).absolutePath(); }
bool Workbook::ReadOnly() const { return data().readOnly; }
bool Workbook::Saved() const { return data().saved; }
void Workbook::setSaved(bool saved) { data().saved = saved; refreshView(*data().app); }
bool Workbook::isClosed() const { return d_->closed; }
bool Workbook::UpdateRemoteReferences() const { return data().updateRemoteReferences; }
void Workbook::setUpdateRemoteReferences(bool on) { data().updateRemoteReferences = on; }
bool Workbook::PrecisionAsDisplayed() const { return data().precisionAsDisplayed; }
void Workbook::setPrecisionAsDisplayed(bool on) { data().precisionAsDisplayed = on; }
bool Workbook::SaveLinkValues() const { return data().saveLinkValues; }
void Workbook::setSaveLinkValues(bool on) { data().saveLinkValues = on; }

void Workbook::Activate()
{
    BookData &d = data();
    // The active book is held as a shared pointer to this workbook; every workbook here is made
    // with make_shared, as shared_from_this needs.
    d.app->activeBook = shared_from_this();
    refreshView(*d.app);
}

SheetsPtr Workbook::Worksheets()
{
    data();
    return std::make_shared<class Sheets>(shared_from_this());
}

SheetPtr Workbook::Worksheets(int index) { return Worksheets()->Item(index); }
SheetPtr Workbook::Worksheets(const QString &name) { return Worksheets()->Item(name); }

SheetPtr Workbook::ActiveSheet()
{
    BookData &d = data();
    if (d.sheets.empty())
        vt::raise(91);
    // d.active is a 0-based index into sheets, hence the + 1 for the 1-based Item.
    return Worksheets()->Item(d.active + 1);
}

WindowPtr Workbook::Windows(int index)
{
    data();
    // Each workbook has exactly one window; any index but 1 raises 9.
    if (index != 1)
        vt::raise(9);
    return std::make_shared<Window>(shared_from_this());
}

void Workbook::SaveAs(const QString &filename)
{
    BookData &d = data();
    const QString path = absolutePath(filename);
    const QString name = QFileInfo(path).fileName();
    // The name is empty for a path that ends in a folder separator, such as "out/".
    if (filename.trimmed().isEmpty() || name.isEmpty())
        vt::raise(1004, QStringLiteral("Method 'SaveAs' of object '_Workbook' failed"));
    // Other open books are compared ignoring case; the book itself may keep its own name.
    for (const BookPtr &b : d.app->books)
        if (b.get() != this && b->Name().compare(name, Qt::CaseInsensitive) == 0)
            vt::raise(1004, QStringLiteral("You cannot save this workbook with the same name as another open workbook."));
    QString error;
    // On a failed write the writer's error is raised, and the book keeps its old name, path and
    // saved flag.
    if (!writeXlsx(d, path, &error))
        vt::raise(1004, error);
    d.fullPath = path;
    d.name = name;
    d.readOnly = false;
    d.saved = true;
    refreshView(*d.app);
}

void Workbook::Save()
{
    BookData &d = data();
    // A book never saved, such as "Book1", is saved as Book1.xls in the current folder; SaveAs
    // still writes .xlsx content.
    if (d.readOnly)
        vt::raise(1004, QStringLiteral("'%1' is read-only.").arg(d.name));
    SaveAs(d.fullPath.isEmpty() ? d.name + QStringLiteral(".xls") : d.fullPath);
}

bool Workbook::Close() { return closeWith(0); }
bool Workbook::Close(bool saveChanges) { return closeWith(saveChanges ? 1 : 2); }

// A file name is asked for a workbook that has none (or is read-only), and a
// failure is shown in a box, so that the caller keeps the workbook open.
bool saveBook(const BookPtr &wb, bool forceAsk)
{
    BookData &d = wb->data();
    QString target = d.fullPath;
    // A name is asked for when forced, when the book has no path, or when it is read-only.
    // Cancelling gives False, not text, and returns false with nothing written.
    if (forceAsk || target.isEmpty() || d.readOnly) {
        // The file is written as an .xlsx workbook: the name proposed says so.
        const QString proposed = d.fullPath.isEmpty() ? d.name + QStringLiteral(".xlsx") : d.fullPath;
        const Variant v = wb->Application()->GetSaveAsFilename(
            proposed, QStringLiteral("Workbook (*.xlsx), *.xlsx, CBoox files (*.xls), *.xls"));
        if (!v.isText())
            return false;
        target = v.toString();
    }
    // SaveAs errors become a message box under the application's caption, so callers such as the
    // close question get false instead of an exception.
    try {
        wb->SaveAs(target);
        return true;
    } catch (const RtError &e) {
        vt::MsgBox(e.description, vbOKOnly | vbExclamation, d.app->caption);
        return false;
    }
}

bool Workbook::closeWith(int mode)
{
    BookData &d = data();
    AppState &st = *d.app;
    BookPtr self = shared_from_this();
    // The event comes first in every mode, including discard; a Cancel returns false with nothing
    // changed.
    if (raiseBeforeClose(st, self))
        return false;
    if (d_->closed)
        return true;                     // a receiver closed it meanwhile
    // In ask mode a saved book closes without a question. Yes saves through saveBook, which asks
    // for a name when needed; a failed or cancelled save keeps the book open.
    if (mode == 0 && !d.saved) {
        const int a = vt::MsgBox(QStringLiteral("Do you want to save the changes you made to '%1'?").arg(d.name),
                                 vbYesNoCancel | vbExclamation, st.caption);
        if (a == vbCancel)
            return false;
        if (a == vbYes && !saveBook(self, false))
            return false;
    } else if (mode == 1) {
        // In save mode a book without a path, or a read-only one, needs a name. A cancel or
        // failure there raises 1004 instead of returning false. Otherwise Save runs, and its
        // errors pass to the caller.
        if (d.fullPath.isEmpty() || d.readOnly) {
            if (!saveBook(self, false))
                vt::raise(1004, QStringLiteral("Method 'Close' of object '_Workbook' failed"));
        } else {
            Save();
        }
    }
    // Once closed is set, every call through stale handles raises 91. The book leaves the list,
    // and when it was active, the last remaining book becomes active, or none.
    d.closed = true;
    auto &books = st.books;
    books.erase(std::remove(books.begin(), books.end(), self), books.end());
    if (st.activeBook == self)
        st.activeBook = books.empty() ? nullptr : books.back();
    bumpGeneration();
    refreshView(st);
    return true;
}

// --- Sheets ---------------------------------------------------------------------------------

static SheetPtr handleOf(const BookPtr &book, const std::shared_ptr<SheetData> &s)
{
    // Each sheet keeps a weak handle, so the same Worksheet object is returned while anyone holds
    // it. When all holders drop it, a new one is made and remembered.
    if (SheetPtr h = s->handle.lock())
        return h;
    auto h = std::make_shared<Worksheet>(book, s);
    s->handle = h;
    return h;
}

int Sheets::Count() const { return int(book_->data().sheets.size()); }

SheetPtr Sheets::Item(int index)
{
    BookData &d = book_->data();
    if (index < 1 || index > int(d.sheets.size()))
        vt::raise(9);
    return handleOf(book_, d.sheets[size_t(index - 1)]);
}

SheetPtr Sheets::Item(const QString &name)
{
    BookData &d = book_->data();
    for (const auto &s : d.sheets)
        if (s->name.compare(name, Qt::CaseInsensitive) == 0)
            return handleOf(book_, s);
    vt::raise(9);
}

SheetPtr Sheets::Add(SheetPtr before, SheetPtr after, int count)
{
    BookData &d = book_->data();
    if (count < 1 || count > 255 || (before && after))
        vt::raise(1004, QStringLiteral("Method 'Add' of object 'Sheets' failed"));
    // With neither before nor after, the new sheets go in at the active sheet's position, that is,
    // before it.
    int at = d.active;
    if (before) {
        if (before->Parent().get() != book_.get())
            vt::raise(1004, QStringLiteral("Method 'Add' of object 'Sheets' failed"));
        // Index is 1-based: before sheet 2 gives at = 1, the slot sheet 2 held; after sheet 2
        // gives at = 2, just behind it.
        at = before->Index() - 1;
    } else if (after) {
        if (after->Parent().get() != book_.get())
            vt::raise(1004, QStringLiteral("Method 'Add' of object 'Sheets' failed"));
        at = after->Index();
    }
    // Names continue from the current count and skip names already taken. With Sheet1 to Sheet3,
    // adding two gives Sheet4 and Sheet5; had Sheet4 existed, they would be Sheet5 and Sheet6.
    int n = int(d.sheets.size());
    for (int i = 0; i < count; ++i) {
        QString name;
        do
            name = QStringLiteral("Sheet%1").arg(++n);
        while (d.sheet(name));
        // Sheets are inserted at at, at + 1 and so on, so they keep the order of their names.
        d.sheets.insert(d.sheets.begin() + at + i, newSheet(&d, name));
    }
    // The first new sheet becomes active, and changed() marks the book unsaved and redraws.
    d.active = at;
    d.changed();
    return Item(at + 1);
}
// --- Window, Windows ------------------------------------------------------------------------------------

static SheetData &activeSheetOf(const BookPtr &b)
{
    BookData &d = b->data();
    // d.active, a 0-based index, picks the sheet; data() raises first for a closed or gone
    // workbook.
    return *d.sheets[size_t(d.active)];
}

int Window::Zoom() const { return activeSheetOf(book_).zoom; }

void Window::setZoom(int percent)
{
    SheetData &s = activeSheetOf(book_);
    // The sheet is looked up first, so a closed workbook raises 91 before a bad percent raises
    // 1004.
    if (percent < 10 || percent > 400)
        vt::raise(1004, QStringLiteral("Unable to set the Zoom property of the Window class"));
    s.zoom = percent;
    s.book->changed();
}

bool Window::FreezePanes() const
{
    const SheetData &s = activeSheetOf(book_);
    return s.splitRow > 0 || s.splitCol > 0;
}

void Window::setFreezePanes(bool on)
{
    SheetData &s = activeSheetOf(book_);
    if (!on) {
        s.splitRow = s.splitCol = 0;
    } else if (s.selC1 == 1 && s.selC2 == MaxColumns && s.selR2 < MaxRows) {
        s.splitRow = s.selR1 - 1;
        s.splitCol = 0;
    } else if (s.selR1 == 1 && s.selR2 == MaxRows && s.selC2 < MaxColumns) {
        s.splitRow = 0;
        s.splitCol = s.selC1 - 1;
    } else {
        // Otherwise the active cell decides both: an active cell C4 freezes 3 rows and 2 columns.
        s.splitRow = s.activeRow - 1;
        s.splitCol = s.activeCol - 1;
    }
    s.book->changed();
}

int Window::SplitRow() const { return activeSheetOf(book_).splitRow; }
int Window::SplitColumn() const { return activeSheetOf(book_).splitCol; }

RangePtr Window::ActiveCell() const
{
    const SheetData &s = activeSheetOf(book_);
    // The handle comes through ActiveSheet, so the range shares the sheet's cached Worksheet
    // object.
    SheetPtr sh = book_->ActiveSheet();
    return std::make_shared<Range>(sh, s.activeRow, s.activeCol, s.activeRow, s.activeCol);
}

// There is one window per open workbook, so the count equals the number of open books.
int Windows::Count() const { return int(live(app_.get()).books.size()); }

// Index checks are those of Workbooks(index): 9 when out of range.
WindowPtr Windows::Item(int index) { return std::make_shared<Window>(app_->Workbooks(index)); }

void Windows::Arrange(int arrangeStyle)
{
    live(app_.get());
    if (arrangeStyle != xlArrangeStyleTiled && arrangeStyle != xlArrangeStyleCascade
        && arrangeStyle != xlArrangeStyleHorizontal && arrangeStyle != xlArrangeStyleVertical)
        vt::raise(1004, QStringLiteral("Arrange method of Windows class failed"));
    // One window shows the active workbook; there is nothing to lay out.
}

} // namespace vt::xl
