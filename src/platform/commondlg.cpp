/*
 * Shows the common dialogs (files, font, colour, page margins, printer) and routes each through
 * answers::ask, so that either a person sees a Qt dialog or a text answer is read in its place.
 * askDialog is the shared path: `show` builds and runs the dialog, `text` turns the person's pick
 * into the recorded answer, and `parse` reads a scripted answer, with an unreadable one warned
 * about and taken as a cancel. Two pieces of state are shared across calls: the window set by
 * OwnerScope, which owner() prefers, and the table of last folders per filter, which chooseFiles
 * fills after each choice and startFolder reads. choosePrinter asks on its own because it changes
 * the printer rather than returning a value, and it applies no setting until every part of a
 * scripted answer has been read.
 */
#include "platform/commondlg.h"

#include "platform/answers.h"
#include "platform/waiting.h"
#include "platform/conversions.h"
#include "platform/forms.h"
#include "platform/printer.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

namespace vt::dialogs {

namespace {

// Both the default answer of every question and the text recorded when a person cancels a dialog.
const QString kCancel = QStringLiteral("Cancel");

// Every common dialog asks in this form; unanswered, it is cancelled.
answers::Question dialogQuestion(const QString &kind, const QString &title, const QString &text)
{
    answers::Question q;
    q.kind = kind;
    q.title = title;
    q.text = text;
    q.defaultAnswer = kCancel;
    return q;
}

// Blank input counts as a cancel too, and the match ignores case and surrounding spaces: " cancel
// " cancels.
bool isCancel(const QString &answer)
{
    const QString a = answer.trimmed();
    return a.isEmpty() || a.compare(kCancel, Qt::CaseInsensitive) == 0;
}

void badAnswer(const QString &kind, const QString &answer)
{
    qWarning("vantrell: the %s dialog cannot use the answer \"%s\"; taken as Cancel", qPrintable(kind),
             qPrintable(answer));
}

// Asks q: a person gets the dialog (show), a script gives text (parse);
// `text` puts the person's choice into the record of questions.
template <class T>
std::optional<T> askDialog(const answers::Question &q, const std::function<std::optional<T>()> &show,
                           const std::function<QString(const T &)> &text,
                           const std::function<std::optional<T>(const QString &)> &parse)
{
    // answers::ask calls the lambda only on the person's path; `shown` records that, so the
    // person's pick is returned as it is and never goes through `text` and `parse`.
    bool shown = false;
    std::optional<T> picked;
    const QString answer = answers::ask(q, [&]() -> QString {
        shown = true;
        picked = show();
        return picked ? text(*picked) : kCancel;
    });
    // A person's cancel gives nullopt here directly, even though "Cancel" is what gets recorded.
    if (shown)
        return picked;
    if (isCancel(answer))
        return std::nullopt;
    // A scripted answer that parse refuses is warned about and gives nullopt, so it acts as a
    // cancel.
    std::optional<T> v = parse(answer);
    if (!v)
        badAnswer(q.kind, answer);
    return v;
}

QString colorText(uint32_t bgr) { return colorFromNumber(bgr).name(); }

// "#rrggbb" or a colour number.
std::optional<uint32_t> parseColor(const QString &text)
{
    // A leading '#' is read by QColor, so "#ff0000" works, and an invalid name such as "#zz" is
    // refused.
    const QString t = text.trimmed();
    if (t.startsWith(u'#')) {
        const QColor c(t);
        if (!c.isValid())
            return std::nullopt;
        return numberFromColor(c);
    }
    // Accepts "&H" followed by 1 to 8 hex digits, or 1 to 10 decimal digits; there is no sign, so
    // negative numbers never match.
    static const QRegularExpression number(QStringLiteral("^(&[hH][0-9a-fA-F]{1,8}|[0-9]{1,10})$"));
    if (!number.match(t).hasMatch())
        return std::nullopt;
    const double v = Val(t);
    // Anything beyond 24 bits is refused, for example "16777216" or "&HFFFFFFFF".
    if (v < 0 || v > 0xFFFFFF)
        return std::nullopt;
    return uint32_t(v);
}

// Gives, for example, "Arial,12,bold,#ff0000"; the colour always comes last, but parseFont accepts
// the words after the size in any order.
QString fontText(const FontChoice &f)
{
    QString s = f.name + u',' + QString::number(f.pointSize);
    if (f.bold) s += QStringLiteral(",bold");
    if (f.italic) s += QStringLiteral(",italic");
    if (f.underline) s += QStringLiteral(",underline");
    if (f.strikeOut) s += QStringLiteral(",strikeout");
    return s + u',' + colorText(f.color);
}

// The name and a positive size are required. Each later word must be an effect or a colour, or the
// whole answer is refused: "Arial,12,heavy" gives nullopt. Both "strikeout" and "strikethru" set
// strikeOut.
std::optional<FontChoice> parseFont(const QString &text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() < 2 || parts[0].trimmed().isEmpty())
        return std::nullopt;
    FontChoice f;
    f.name = parts[0].trimmed();
    bool ok = false;
    f.pointSize = parts[1].trimmed().toDouble(&ok);
    if (!ok || f.pointSize <= 0)
        return std::nullopt;
    for (int i = 2; i < parts.size(); ++i) {
        const QString w = parts[i].trimmed().toLower();
        if (w == QLatin1String("bold")) f.bold = true;
        else if (w == QLatin1String("italic")) f.italic = true;
        else if (w == QLatin1String("underline")) f.underline = true;
        else if (w == QLatin1String("strikeout") || w == QLatin1String("strikethru")) f.strikeOut = true;
        else if (auto c = parseColor(w)) f.color = *c;
        else return std::nullopt;
    }
    return f;
}

QString marginsText(const Margins &m)
{
    return QStringLiteral("%1,%2,%3,%4").arg(m.left).arg(m.top).arg(m.right).arg(m.bottom);
}

// One margin: thousandths of an inch, or a number with "mm" or "in".
std::optional<int> parseMargin(const QString &text)
{
    // Accepts "12", "12.5" and ".5", each optionally followed by "mm" or "in" in any case. A bare
    // number is already in thousandths, so "500" gives 500.
    static const QRegularExpression re(QStringLiteral("^([0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)\\s*(mm|in)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    const QString unit = m.captured(2).toLower();
    double t = v;
    // Millimetres are converted directly: "25.4mm" gives 1000.
    if (unit == QLatin1String("mm"))
        return mmToThousandths(v);
    // Inches are scaled by 1000: "1.5in" gives 1500.
    if (unit == QLatin1String("in"))
        t = v * 1000.0;
    // Keeps the rounded result inside int: "3000000in" is 3e9 and is refused.
    if (t > 2147483647.0)
        return std::nullopt;
    return int(std::lround(t));
}

// Exactly four parts are needed, in the order left, top, right, bottom, and one bad part refuses
// the whole answer.
std::optional<Margins> parseMargins(const QString &text)
{
    const QStringList p = text.split(u',');
    if (p.size() != 4)
        return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
        const auto x = parseMargin(p[i]);
        if (!x)
            return std::nullopt;
        v[i] = *x;
    }
    return Margins{v[0], v[1], v[2], v[3]};
}

// The patterns part of a Qt name filter: "Bitmaps (*.bmp;*.dib)" with the
// patterns "*.bmp;*.dib" shows as "Bitmaps (*.bmp *.dib)".
QString nameFilter(const FilterItem &item)
{
    QString desc = item.description.trimmed();
    // Strips a trailing "(...)" from the description, so the patterns are not shown twice. An
    // entry with no patterns gets "*"; one with an empty description shows its patterns, so
    // "*.txt" becomes "*.txt (*.txt)".
    static const QRegularExpression tail(QStringLiteral("\\s*\\([^()]*\\)$"));
    desc.remove(tail);
    const QStringList pats = item.patterns.isEmpty() ? QStringList{QStringLiteral("*")} : item.patterns;
    if (desc.isEmpty())
        desc = pats.join(u' ');
    return desc + QStringLiteral(" (") + pats.join(u' ') + u')';
}

// A small font dialog: Qt's font chooser with the colour list that the
// platform's font dialog has beside its effects.
class FontColorDialog : public QDialog {
public:
    // Builds the starting QFont from `initial`, then embeds a QFontDialog with no buttons and the
    // Qt::Widget flag. That makes it sit in this dialog's layout as a plain child instead of
    // opening as a window of its own.
    FontColorDialog(const FontChoice &initial, QWidget *parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Font"));
        QFont f(initial.name);
        f.setPointSizeF(initial.pointSize);
        f.setBold(initial.bold);
        f.setItalic(initial.italic);
        f.setUnderline(initial.underline);
        f.setStrikeOut(initial.strikeOut);
        fonts_ = new QFontDialog(f, this);
        fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
        fonts_->setWindowFlags(Qt::Widget);
        colors_ = new QComboBox(this);
        // Sixteen named colours, each stored as item data with the number RGB gives, so findData
        // can match `initial.color` exactly.
        static const struct { const char *name; int r, g, b; } table[] = {
            {"Black", 0, 0, 0},       {"Maroon", 128, 0, 0},   {"Green", 0, 128, 0},   {"Olive", 128, 128, 0},
            {"Navy", 0, 0, 128},      {"Purple", 128, 0, 128}, {"Teal", 0, 128, 128},  {"Gray", 128, 128, 128},
            {"Silver", 192, 192, 192}, {"Red", 255, 0, 0},     {"Lime", 0, 255, 0},    {"Yellow", 255, 255, 0},
            {"Blue", 0, 0, 255},      {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255}, {"White", 255, 255, 255},
        };
        for (const auto &c : table) {
            QPixmap swatch(16, 16);
            swatch.fill(QColor(c.r, c.g, c.b));
            colors_->addItem(QIcon(swatch), QString::fromLatin1(c.name), uint(RGB(c.r, c.g, c.b)));
        }
        // A starting colour that is not in the table is added as "Custom", so accepting the dialog
        // without touching the list keeps it.
        const int at = colors_->findData(uint(initial.color));
        if (at >= 0) {
            colors_->setCurrentIndex(at);
        } else {
            QPixmap swatch(16, 16);
            swatch.fill(colorFromNumber(initial.color));
            colors_->addItem(QIcon(swatch), QStringLiteral("Custom"), uint(initial.color));
            colors_->setCurrentIndex(colors_->count() - 1);
        }
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto *lay = new QVBoxLayout(this);
        lay->addWidget(fonts_);
        lay->addWidget(new QLabel(QStringLiteral("Color:"), this));
        lay->addWidget(colors_);
        lay->addWidget(buttons);
    }
    // A weight of QFont::Bold or heavier counts as bold, so a demi-bold font reads as not bold.
    // The colour comes from the selected item's data.
    FontChoice choice() const
    {
        const QFont f = fonts_->currentFont();
        FontChoice c;
        c.name = f.family();
        c.pointSize = f.pointSizeF();
        c.bold = f.weight() >= QFont::Bold;
        c.italic = f.italic();
        c.underline = f.underline();
        c.strikeOut = f.strikeOut();
        c.color = colors_->currentData().toUInt();
        return c;
    }

private:
    QFontDialog *fonts_ = nullptr;
    QComboBox *colors_ = nullptr;
};

// SystemDefault becomes millimetres when the locale is metric and inches otherwise.
QPageLayout::Unit layoutUnit(MarginUnit u)
{
    if (u == MarginUnit::Millimeters)
        return QPageLayout::Millimeter;
    if (u == MarginUnit::Inches)
        return QPageLayout::Inch;
    return QLocale::system().measurementSystem() == QLocale::MetricSystem ? QPageLayout::Millimeter
                                                                           : QPageLayout::Inch;
}

// 1500 thousandths gives 1.5 in inches, or 38.1 in millimetres.
double toUnit(int thousandths, QPageLayout::Unit u)
{
    return u == QPageLayout::Millimeter ? thousandthsToMm(thousandths) : thousandths / 1000.0;
}

int fromUnit(double v, QPageLayout::Unit u)
{
    return u == QPageLayout::Millimeter ? mmToThousandths(v) : int(std::lround(v * 1000.0));
}

} // namespace

double thousandthsToMm(int thousandths) { return thousandths * 25.4 / 1000.0; }

// Rounds to the nearest thousandth: 10 mm is 393.7, which gives 394.
int mmToThousandths(double mm) { return int(std::lround(mm * 1000.0 / 25.4)); }

namespace {
// One window for the whole process. QPointer turns null when that window is destroyed, so owner()
// then falls through to the main window.
QPointer<QWidget> &scoped()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

// Saves the window that was in force and puts it back in the destructor, so nested scopes unwind
// in reverse order.
OwnerScope::OwnerScope(QWidget *window) : previous_(scoped())
{
    scoped() = window;
}

OwnerScope::~OwnerScope() { scoped() = previous_; }

QWidget *scopedOwner() { return scoped(); }

QWidget *owner()
{
    if (QWidget *w = scoped())
        return w;
    // Used only when forms::find finds "frmMDI". The active window that follows may be null.
    if (Form *f = forms::find(QStringLiteral("frmMDI")))
        return f->widget();
    return QApplication::activeWindow();
}

QList<FilterItem> parseFilter(const QString &barFilter)
{
    // The pieces alternate between a description and its patterns: "Text (*.txt)|*.txt|All
    // (*.*)|*.*|" gives two entries. A final description with no pattern piece still becomes an
    // entry, with no patterns.
    QStringList parts = barFilter.split(u'|');
    // A filter that ends in '|' leaves one empty piece that is no entry.
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QList<FilterItem> out;
    for (int i = 0; i < parts.size(); i += 2) {
        FilterItem item;
        item.description = parts[i];
        if (i + 1 < parts.size())
            for (const QString &p : parts[i + 1].split(u';', Qt::SkipEmptyParts))
                item.patterns << p.trimmed();
        out << item;
    }
    return out;
}

QStringList nameFilters(const QString &barFilter)
{
    QStringList out;
    for (const FilterItem &item : parseFilter(barFilter))
        out << nameFilter(item);
    return out;
}

namespace {

// Shows the dialog modal and answers whether the user accepted it.
bool accepted(QDialog &dlg)
{
    waiting::modal(&dlg);
    return dlg.result() == QDialog::Accepted;
}

// The folder a file of each kind (the dialog's filter) was last chosen in,
// for as long as the program runs.
QHash<QString, QString> &lastFolders()
{
    // Keyed by the exact filter string, so requests with the same filter text share one remembered
    // folder.
    static QHash<QString, QString> folders;
    return folders;
}

// The extension a filter entry stands for: "xlsx" of "*.xlsx"; none for
// "*.*", "*" or wildcards in the extension.
QString filterExtension(const QList<FilterItem> &items, int index)
{
    // Only the first pattern of the entry counts, and the index is 0-based. "*.txt;*.log" gives
    // "txt", while "*.*" does not match because '*' is not in the character class.
    static const QRegularExpression plain(QStringLiteral("^\\*\\.([A-Za-z0-9_]+)$"));
    if (index < 0 || index >= items.size() || items[index].patterns.isEmpty())
        return {};
    const QRegularExpressionMatch m = plain.match(items[index].patterns.first());
    return m.hasMatch() ? m.captured(1) : QString();
}

// A file name with no dot in it takes the extension (the rule of Qt's own
// file dialog for its default suffix).
QString withExtension(const QString &path, const QString &extension)
{
    // Looks only at the file name, so a dot in a folder name does not count: "/a.b/report" becomes
    // "/a.b/report.xlsx", but "report.old" stays as it is.
    if (extension.isEmpty() || QFileInfo(path).fileName().contains(u'.'))
        return path;
    return path + u'.' + extension;
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !docs.isEmpty() && QDir(docs).exists() ? docs : QDir::homePath();
}

} // namespace

QString startFolder(const FileRequest &r)
{
    // The initial folder is used as given, without checking that it exists. A later remembered
    // folder is used only if it still exists.
    if (!r.initialDir.isEmpty())
        return r.initialDir;
    // A proposed name with a folder of its own starts there.
    if (const QFileInfo named(r.defaultName); !r.defaultName.isEmpty() && named.isAbsolute() && named.dir().exists())
        return named.absolutePath();
    const QString last = lastFolders().value(r.filter);
    if (!last.isEmpty() && QDir(last).exists())
        return last;
    // Never the folder the program happened to be started from.
    return documentsFolder();
}

void forgetLastFolders() { lastFolders().clear(); }

std::optional<QStringList> chooseFiles(const FileRequest &r)
{
    const QString folder = startFolder(r);
    // The question records the filter, its index, the initial folder, the proposed name, a
    // MultiSelect line for a multi-select open, and the computed start folder.
    const answers::Question q = dialogQuestion(
        r.save ? QStringLiteral("save") : QStringLiteral("open"),
        r.title.isEmpty() ? (r.save ? QStringLiteral("Save As") : QStringLiteral("Open")) : r.title,
        QStringLiteral("Filter: %1\nFilterIndex: %2\nInitialDir: %3\nFile name: %4%5\nStarts in: %6")
            .arg(r.filter)
            .arg(r.filterIndex)
            .arg(r.initialDir, r.defaultName, r.multiSelect && !r.save ? QStringLiteral("\nMultiSelect") : QString(),
                 folder));

    auto show = [&]() -> std::optional<QStringList> {
        QFileDialog dlg(owner(), q.title, folder);
        dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(r.save ? QFileDialog::AnyFile
                               : (r.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile));
        if (r.save && !r.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
        const QStringList filters = nameFilters(r.filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // filterIndex is 1-based; a value outside the list leaves the dialog's own default
            // filter selected.
            if (r.filterIndex >= 1 && r.filterIndex <= filters.size())
                dlg.selectNameFilter(filters[r.filterIndex - 1]);
        }
        if (r.save && r.addExtension) {
            // The dialog adds it itself, so that its question before
            // replacing a file asks about the file really written.
            const QList<FilterItem> items = parseFilter(r.filter);
            // nameFilters maps parseFilter one entry to one, so the position of the chosen filter
            // string in `filters` is also its position in `items`. A filter with no plain
            // extension clears the suffix.
            const auto follow = [&dlg, filters, items](const QString &chosen) {
                dlg.setDefaultSuffix(filterExtension(items, int(filters.indexOf(chosen))));
            };
            follow(dlg.selectedNameFilter());
            // Using `&dlg` as the context ends the connection when the dialog is destroyed.
            QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, follow);
        }
        if (!r.defaultName.isEmpty())
            dlg.selectFile(r.defaultName);
        // An accepted dialog with no file selected is treated as a cancel.
        if (!accepted(dlg) || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return dlg.selectedFiles();
    };
    auto parse = [&](const QString &answer) -> std::optional<QStringList> {
        QStringList paths;
        const QDir base(folder);
        for (const QString &p : answer.split(u'|', Qt::SkipEmptyParts))
            paths << QDir::cleanPath(base.absoluteFilePath(p.trimmed()));
        if (paths.isEmpty())
            return std::nullopt;
        // One file only, unless the open dialog allows several.
        if (r.save || !r.multiSelect)
            paths = paths.mid(0, 1);
        if (r.save && r.addExtension)
            paths[0] = withExtension(paths[0], filterExtension(parseFilter(r.filter), r.filterIndex - 1));
        return paths;
    };
    std::optional<QStringList> chosen =
        askDialog<QStringList>(q, show, [](const QStringList &p) { return p.join(u'|'); }, parse);
    // Remembers the folder of the first chosen file under the filter string, for answers from a
    // person and from a script alike.
    if (chosen && !chosen->isEmpty())
        lastFolders().insert(r.filter, QFileInfo(chosen->first()).absolutePath());
    return chosen;
}

std::optional<FontChoice> chooseFont(const FontChoice &initial, int minSize, int maxSize)
{
    const answers::Question q = dialogQuestion(QStringLiteral("font"), QStringLiteral("Font"), fontText(initial));
    auto show = [&]() -> std::optional<FontChoice> {
        FontColorDialog dlg(initial, owner());
        if (!accepted(dlg))
            return std::nullopt;
        return dlg.choice();
    };
    std::optional<FontChoice> f = askDialog<FontChoice>(q, show, fontText, parseFont);
    // The limits apply to scripted answers too: with maxSize 72, "Arial,100" gives 72.
    if (f) {
        // The dialog offers only sizes within its limits.
        if (minSize > 0 && f->pointSize < minSize)
            f->pointSize = minSize;
        if (maxSize > 0 && f->pointSize > maxSize)
            f->pointSize = maxSize;
    }
    return f;
}

std::optional<uint32_t> chooseColor(uint32_t initial, const QList<uint32_t> &customColors)
{
    const answers::Question q = dialogQuestion(QStringLiteral("color"), QStringLiteral("Color"), colorText(initial));
    auto show = [&]() -> std::optional<uint32_t> {
        // QColorDialog's custom slots are process-wide, so colours set here remain after the
        // dialog closes. Colours beyond customCount are dropped.
        for (int i = 0; i < customColors.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, colorFromNumber(customColors[i]));
        QColorDialog dlg(colorFromNumber(initial), owner());
        if (!accepted(dlg))
            return std::nullopt;
        return numberFromColor(dlg.selectedColor());
    };
    return askDialog<uint32_t>(q, show, colorText, parseColor);
}

std::optional<Margins> choosePageMargins(const Margins &m, MarginUnit shownIn)
{
    const answers::Question q = dialogQuestion(
        QStringLiteral("page"), QStringLiteral("Page Setup"),
        QStringLiteral("Margins left,top,right,bottom (thousandths of an inch): ") + marginsText(m));
    auto show = [&]() -> std::optional<Margins> {
        const QPageLayout::Unit unit = layoutUnit(shownIn);
        // A temporary printer only carries the page layout for the dialog. Clearing the minimum
        // margins keeps the given margins from being held to a device's minimum.
        QPrinter sheet(QPrinter::HighResolution);
        QPageLayout layout = sheet.pageLayout();
        layout.setUnits(unit);
        layout.setMinimumMargins(QMarginsF());
        const QMarginsF given(toUnit(m.left, unit), toUnit(m.top, unit), toUnit(m.right, unit),
                              toUnit(m.bottom, unit));
        layout.setMargins(given);
        sheet.setPageLayout(layout);
        QPageSetupDialog dlg(&sheet, owner());
        if (!accepted(dlg))
            return std::nullopt;
        // Margins are read back in the unit the dialog showed.
        const QMarginsF got = sheet.pageLayout().margins(unit);
        // A margin the user left alone keeps its exact value: the dialog shows
        // it rounded, and reading the rounded figure back must not move it.
        const double shownStep = unit == QPageLayout::Millimeter ? 0.01 : 0.001;
        // A change smaller than half the shown step counts as untouched, which in millimetres
        // means anything under 0.005 mm; such a margin keeps its original thousandths.
        auto keep = [&](double was, double now, int orig) {
            return std::abs(was - now) < shownStep / 2 ? orig : fromUnit(now, unit);
        };
        return Margins{keep(given.left(), got.left(), m.left), keep(given.top(), got.top(), m.top),
                       keep(given.right(), got.right(), m.right), keep(given.bottom(), got.bottom(), m.bottom)};
    };
    return askDialog<Margins>(q, show, marginsText, parseMargins);
}

// Without setupOnly, this is the plain print dialog. With it, the page range is turned off and the
// title changes. The OK button is renamed only if the dialog has a QDialogButtonBox child.
std::unique_ptr<QPrintDialog> printerDialog(QPrinter &printer, bool setupOnly)
{
    auto dlg = std::make_unique<QPrintDialog>(&printer, owner());
    if (!setupOnly)
        return dlg;
    dlg->setOption(QAbstractPrintDialog::PrintPageRange, false);
    dlg->setWindowTitle(QStringLiteral("Print Setup"));
    if (auto *buttons = dlg->findChild<QDialogButtonBox *>())
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText(QStringLiteral("&Choose"));
            ok->setAccessibleName(QStringLiteral("Choose"));
        }
    return dlg;
}

bool choosePrinter(QPrinter &printer, bool setupOnly)
{
    // The question names the printer, or says "PDF file" when the printer has no name.
    const answers::Question q = dialogQuestion(
        QStringLiteral("printer"), setupOnly ? QStringLiteral("Print Setup") : QStringLiteral("Print"),
        printer.printerName().isEmpty() ? QStringLiteral("PDF file") : printer.printerName());

    bool shown = false;
    bool accepted = false;
    const QString answer = answers::ask(q, [&]() -> QString {
        shown = true;
        const auto dlg = printerDialog(printer, setupOnly);
        // Runs with exec rather than waiting::modal; the choice is already applied to `printer` by
        // the dialog itself.
        accepted = dlg->exec() == QDialog::Accepted;
        return accepted ? QStringLiteral("OK") : kCancel;
    });
    if (shown)
        return accepted;
    if (isCancel(answer))
        return false;

    // split always gives at least one part, so parts[0] exists. Any name other than "OK" selects
    // that printer by name.
    const QStringList parts = answer.split(u',');
    // Check every setting before changing anything.
    QList<std::function<void()>> apply;
    const QString name = parts[0].trimmed();
    if (name.compare(QStringLiteral("OK"), Qt::CaseInsensitive) != 0) {
        apply << [&printer, name] { setPrinterByName(printer, name); };
    }
    for (int i = 1; i < parts.size(); ++i) {
        const QString w = parts[i].trimmed().toLower();
        if (w.startsWith(QLatin1String("file="))) {
            // The dialog's output file: a PDF file in place of the device.
            const QString path = parts.mid(i).join(u',').trimmed().mid(5).trimmed();
            if (path.isEmpty()) {
                badAnswer(QStringLiteral("printer"), answer);
                return false;
            }
            apply << [&printer, path] {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
            };
            break;
        }
        if (w.startsWith(QLatin1String("copies="))) {
            bool ok = false;
            // The count follows "copies=" and must be a whole number of at least 1.
            const int n = w.mid(7).toInt(&ok);
            if (!ok || n < 1) {
                badAnswer(QStringLiteral("printer"), answer);
                return false;
            }
            apply << [&printer, n] { printer.setCopyCount(n); };
        } else if (w == QLatin1String("portrait") || w == QLatin1String("landscape")) {
            const auto o = w == QLatin1String("portrait") ? QPageLayout::Portrait : QPageLayout::Landscape;
            apply << [&printer, o] { printer.setPageOrientation(o); };
        } else if (w == QLatin1String("duplex") || w == QLatin1String("simplex")) {
            const auto d = w == QLatin1String("duplex") ? QPrinter::DuplexAuto : QPrinter::DuplexNone;
            apply << [&printer, d] { printer.setDuplex(d); };
        } else if (w == QLatin1String("color") || w == QLatin1String("grayscale")) {
            const auto c = w == QLatin1String("color") ? QPrinter::Color : QPrinter::GrayScale;
            apply << [&printer, c] { printer.setColorMode(c); };
        } else if (w.startsWith(QLatin1String("paper="))) {
            // The paper name is taken from the original part so its case is kept. Page size ids
            // are searched in order, matching a key or name while ignoring case, and the first
            // match wins.
            const QString paper = parts[i].trimmed().mid(6);
            QPageSize size;
            for (int id = 0; id <= int(QPageSize::LastPageSize) && !size.isValid(); ++id) {
                const QPageSize s{QPageSize::PageSizeId(id)};
                if (s.key().compare(paper, Qt::CaseInsensitive) == 0 || s.name().compare(paper, Qt::CaseInsensitive) == 0)
                    size = s;
            }
            if (!size.isValid()) {
                badAnswer(QStringLiteral("printer"), answer);
                return false;
            }
            apply << [&printer, size] { printer.setPageSize(size); };
        } else {
            badAnswer(QStringLiteral("printer"), answer);
            return false;
        }
    }
    // The closures run in answer order with the printer name first, so later settings act on the
    // chosen printer.
    for (const auto &f : apply)
        f();
    return true;
}

} // namespace vt::dialogs
