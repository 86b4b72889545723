// Workbooks on disk: Office Open XML spreadsheets (.xlsx content, whatever the
// name's extension). Written with libxlsxwriter, formulas with their computed
// results cached so that other programs show the numbers without
// recalculating; read back with libzip and pugixml. A file that is missing,
// damaged or not a workbook gives a clean failure, never a crash.
#include "sheet/spreadsheet_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>

#include <pugixml.hpp>
#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vt::xl {

// --- writing -----------------------------------------------------------------------

namespace {

std::string utf8(const QString &s) { return s.toStdString(); }

// The text as UTF-8 in a buffer kept from one cell to the next: a sheet's
// texts and formulas are converted by the hundred thousand, nearly all plain
// ASCII. Valid until the buffer's next use.
const char *utf8Into(std::string &buf, QStringView s)
{
    // Copies each UTF-16 unit as one byte while every unit so far is below 0x80. The first unit at
    // or above 0x80 abandons the copy and converts the whole text with toStdString, which can
    // yield more bytes than units. For example, "Año" copies 'A', then meets 'ñ' and is
    // reconverted to four bytes.
    const qsizetype n = s.size();
    // Sized for one byte per unit, which holds only on the ASCII path; the fallback replaces the
    // whole buffer.
    buf.resize(size_t(n));
    const char16_t *p = s.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) {
            buf = s.toString().toStdString();
            return buf.c_str();
        }
        buf[size_t(i)] = char(p[i]);
    }
    return buf.c_str();
}

} // namespace

// Gives null for the default style, so cells with it are written without a format. Otherwise it
// adds a format to the workbook and sets only what differs from the defaults: the number format
// unless it is General in any case, the listed alignments, the font colour, a size other than 11,
// bold and the four underline kinds.
lxw_format *newXlsxFormat(lxw_workbook *wb, const Style &st)
{
    if (st.isDefault())
        return nullptr;
    lxw_format *f = workbook_add_format(wb);
    if (st.numberFormat.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0)
        format_set_num_format(f, utf8(st.numberFormat).c_str());
    switch (st.align) {
    case xlLeft: format_set_align(f, LXW_ALIGN_LEFT); break;
    case xlCenter: format_set_align(f, LXW_ALIGN_CENTER); break;
    case xlRight: format_set_align(f, LXW_ALIGN_RIGHT); break;
    case xlFill: format_set_align(f, LXW_ALIGN_FILL); break;
    case xlCenterAcrossSelection: format_set_align(f, LXW_ALIGN_CENTER_ACROSS); break;
    case xlJustify: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
    case xlDistributed: format_set_align(f, LXW_ALIGN_DISTRIBUTED); break;
    default: break;
    }
    // A negative palette result leaves the font colour unset.
    const int rgb = paletteColor(st.colorIndex);
    if (rgb >= 0)
        format_set_font_color(f, lxw_color_t(rgb));
    if (st.size != 11)
        format_set_font_size(f, st.size);
    if (st.bold)
        format_set_bold(f);
    switch (st.underline) {
    case xlUnderlineStyleSingle: format_set_underline(f, LXW_UNDERLINE_SINGLE); break;
    case xlUnderlineStyleDouble: format_set_underline(f, LXW_UNDERLINE_DOUBLE); break;
    case xlUnderlineStyleSingleAccounting: format_set_underline(f, LXW_UNDERLINE_SINGLE_ACCOUNTING); break;
    case xlUnderlineStyleDoubleAccounting: format_set_underline(f, LXW_UNDERLINE_DOUBLE_ACCOUNTING); break;
    default: break;
    }
    return f;
}

namespace {

// A hyperlink address as the file keeps it: absolute paths as file: URLs,
// other names relative to the workbook's folder.
std::string urlFor(const QString &link)
{
    if (link.contains(QLatin1String("://")) || link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        return utf8(link);
    if (link.startsWith(u'/'))
        return utf8(QUrl::fromLocalFile(link).toString(QUrl::FullyEncoded));
    return utf8(QStringLiteral("external:") + link);
}

// A cell holds at most 32,767 characters.
const char *limitedInto(std::string &buf, const QString &s)
{
    return utf8Into(buf, QStringView(s).left(32767));
}

// The workbook's formats, each made once, when a cell first uses it. A
// sheet's cells name their style by its index in the sheet, which gives the
// format at once after the style's first cell.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : wb_(wb) {}
    // Must be called before of() for each sheet, because the per-sheet vectors are sized by that
    // sheet's style count and reset here. The cross-sheet cache_ is kept.
    void newSheet(const SheetData &s)
    {
        sheet_ = &s;
        ofStyle_.assign(s.styleCount(), nullptr);
        known_.assign(s.styleCount(), false);
    }
    // Style 0 is the default and never has a format. known_ records styles already resolved, so a
    // style that resolved to null is not looked up again. The style must be below the sheet's
    // styleCount, as the vectors are indexed without a check.
    lxw_format *of(uint32_t style)
    {
        if (style == 0)
            return nullptr;
        if (!known_[style]) {
            known_[style] = true;
            ofStyle_[style] = find(sheet_->styleAt(style));
        }
        return ofStyle_[style];
    }

private:
    // A linear search over every distinct style met so far in the workbook, so equal styles on
    // different sheets share one lxw_format. It runs at most once per style index per sheet.
    lxw_format *find(const Style &st)
    {
        if (st.isDefault())
            return nullptr;
        for (const auto &[known, f] : cache_)
            if (known == st)
                return f;
        lxw_format *f = newXlsxFormat(wb_, st);
        cache_.emplace_back(st, f);
        return f;
    }

    lxw_workbook *wb_;
    const SheetData *sheet_ = nullptr;
    // Holds the workbook-wide pairs of style and format; ofStyle_ and known_ are per sheet and
    // indexed by style number.
    std::vector<std::pair<Style, lxw_format *>> cache_;
    std::vector<lxw_format *> ofStyle_;
    std::vector<bool> known_;
};

// Cells whose value is an error value, by reference ("B7"); true for a
// constant (no formula). libxlsxwriter writes them as formula results of text
// type; markErrorCells turns them into error cells afterwards.
using ErrorCells = std::unordered_map<uint64_t, bool>;

// Puts the row above bit 16 and the column in the low 16 bits, so the column must fit in 16 bits.
// B7 gives 7 << 16 | 2 = 458754. With row at least 1, as writeSheet passes it, a key is never 0.
uint64_t errorKey(uint64_t row, uint64_t col) { return row << 16 | col; }

// "B7" as a key; 0 for anything else.
uint64_t errorKey(std::string_view ref)
{
    // Letters are read as base 26 with A = 1, so "AB" gives 1 * 26 + 2 = 28. A reference with no
    // letters, no digits, lowercase, a '$' or a column above 0xFFFF gives 0, which matches no
    // stored key.
    uint64_t col = 0, row = 0;
    size_t i = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        col = col * 26 + uint64_t(ref[i] - 'A' + 1);
    if (i == 0 || i == ref.size() || col > 0xFFFF)
        return 0;
    for (; i < ref.size(); ++i) {
        // The row is tested before each multiplication, which keeps the value from growing without
        // bound on long digit runs.
        if (ref[i] < '0' || ref[i] > '9' || row > (1u << 30))
            return 0;
        row = row * 10 + uint64_t(ref[i] - '0');
    }
    return errorKey(row, col);
}

// Writes column options, then row options, then the cells, then zoom, frozen panes and selection.
// Rows and columns are 1-based in SheetData and 0-based for libxlsxwriter, hence each "- 1".
void writeSheet(lxw_worksheet *ws, const SheetData &s, Formats &formats, ErrorCells &errors)
{
    // A column is written when it has a width or is hidden. s.width(c) is passed even for hidden
    // columns, so a hidden column keeps its width.
    std::set<int> cols;
    for (const auto &[c, w] : s.colWidth) cols.insert(c);
    for (int c : s.hiddenCols) cols.insert(c);
    for (int c : cols) {
        lxw_row_col_options o{};
        o.hidden = s.hiddenCols.count(c) ? 1 : 0;
        worksheet_set_column_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1), s.width(c), nullptr, &o);
    }
    std::set<int> rows;
    for (const auto &[r, h] : s.rowHeight) rows.insert(r);
    for (int r : s.hiddenRows) rows.insert(r);
    for (int r : rows) {
        lxw_row_col_options o{};
        o.hidden = s.hiddenRows.count(r) ? 1 : 0;
        worksheet_set_row_opt(ws, lxw_row_t(r - 1), s.height(r), nullptr, &o);
    }
    // Reused for every cell through utf8Into. Each pointer is consumed by the write call it is
    // passed to, before the buffer is used again.
    std::string text, result;
    s.forEach([&](int row, int col, const Cell &cell) {
        const lxw_row_t r = lxw_row_t(row - 1);
        const lxw_col_t c = lxw_col_t(col - 1);
        lxw_format *f = formats.of(cell.style);
        // The link is written first; the value written below at the same cell replaces the link's
        // displayed text, while the link stays.
        if (cell.hasLink()) {
            const std::string url = urlFor(s.link(row, col));
            // The link's own text is overwritten by the cell's value below.
            worksheet_write_url_opt(ws, r, c, url.c_str(), f, nullptr, nullptr);
        }
        // The formula's computed result is cached in the file. Numbers and truth values go in as
        // numeric results. Error results go in as text results recorded with false, so the later
        // rewrite keeps the formula. Any other result is text cut to the cell limit.
        if (cell.hasFormula()) {
            const Variant v = evaluateCell(cell, s);
            const char *ftext = s.formulaUtf8(cell);
            if (v.isNumber() || v.isBool())
                worksheet_write_formula_num(ws, r, c, ftext, f, v.number());
            else if (v.isError()) {
                worksheet_write_formula_str(ws, r, c, ftext, f, utf8Into(result, errorText(v.error())));
                errors[errorKey(r + 1, c + 1)] = false;
            } else
                worksheet_write_formula_str(ws, r, c, ftext, f, limitedInto(result, v.toString()));
            // Stops here so that a formula cell is not written a second time as a constant.
            return;
        }
        const Variant v = s.constant(cell);
        switch (v.type()) {
        case Variant::Type::Number: worksheet_write_number(ws, r, c, v.number(), f); break;
        case Variant::Type::Boolean: worksheet_write_boolean(ws, r, c, v.boolean() ? 1 : 0, f); break;
        case Variant::Type::Text: worksheet_write_string(ws, r, c, limitedInto(text, v.toString()), f); break;
        // A constant error has no formula, so it is written as a formula whose text and result are
        // both the error text. The true entry tells markErrorCells to drop the <f> element and
        // keep only the value.
        case Variant::Type::Error: {
            const std::string e = utf8(errorText(v.error()));
            worksheet_write_formula_str(ws, r, c, e.c_str(), f, e.c_str());
            errors[errorKey(r + 1, c + 1)] = true;
            break;
        }
        // An empty cell is written only when it has a format or a link; otherwise nothing is
        // written for it.
        case Variant::Type::Empty:
            if (f || cell.hasLink())
                worksheet_write_blank(ws, r, c, f);
            break;
        }
    });
    // Zoom 100 is not written.
    if (s.zoom != 100)
        worksheet_set_zoom(ws, uint16_t(s.zoom));
    // splitRow and splitCol are the counts of frozen rows and columns, given as the first unfrozen
    // row and column.
    if (s.splitRow > 0 || s.splitCol > 0)
        worksheet_freeze_panes(ws, lxw_row_t(s.splitRow), lxw_col_t(s.splitCol));
    // The first corner given is the active cell.
    const bool inSel = s.activeRow >= s.selR1 && s.activeRow <= s.selR2 && s.activeCol >= s.selC1 && s.activeCol <= s.selC2;
    if (inSel && s.activeRow == s.selR1 && s.activeCol == s.selC1)
        worksheet_set_selection(ws, lxw_row_t(s.selR1 - 1), lxw_col_t(s.selC1 - 1), lxw_row_t(s.selR2 - 1), lxw_col_t(s.selC2 - 1));
    else if (inSel && s.activeRow == s.selR2 && s.activeCol == s.selC2)
        worksheet_set_selection(ws, lxw_row_t(s.selR2 - 1), lxw_col_t(s.selC2 - 1), lxw_row_t(s.selR1 - 1), lxw_col_t(s.selC1 - 1));
    else
        worksheet_set_selection(ws, lxw_row_t(s.activeRow - 1), lxw_col_t(s.activeCol - 1), lxw_row_t(s.activeRow - 1), lxw_col_t(s.activeCol - 1));
}

// Rewrites the error cells of each sheet as the file format keeps error
// values (type "e"), so that other programs read them as errors, not text.
bool markErrorCells(const QString &file, const std::vector<ErrorCells> &errors)
{
    // Reopens the finished file with libzip. Entry i of errors belongs to "sheet<i+1>.xml", which
    // matches the order in which writeXlsxFile added the sheets. Sheets without error cells are
    // left untouched.
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), 0, &err);
    if (!z)
        return false;
    // A list, because push_back never moves earlier elements. zip_source_buffer is given freep 0,
    // so it neither copies nor frees the data, and zip_close reads it later.
    std::list<std::string> buffers; // alive until zip_close has written them
    bool ok = true;
    for (size_t i = 0; i < errors.size() && ok; ++i) {
        if (errors[i].empty())
            continue;
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        zip_stat_t st;
        zip_stat_init(&st);
        zip_file_t *f = nullptr;
        // A missing entry or an unknown size fails the whole rewrite.
        if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
            || !(f = zip_fopen(z, name.c_str(), 0))) {
            ok = false;
            break;
        }
        std::string xml(size_t(st.size), '\0');
        // The whole entry is read in one call; a short read counts as failure.
        ok = zip_fread(f, xml.data(), st.size) == zip_int64_t(st.size);
        zip_fclose(f);
        if (!ok)
            break;
        // One pass over the text as libxlsxwriter lays it out
        // (<c r="B7" s="3" t="str"><f>...</f><v>#DIV/0!</v></c>), so that a
        // sheet of a million rows costs no more than copying it.
        std::string out;
        out.reserve(xml.size());
        size_t pos = 0;
        for (;;) {
            // Finds each cell's opening tag, takes its reference up to the next quote, and ends
            // the tag at the next '>'. Tags of cells not in the map are copied through unchanged.
            const size_t c = xml.find("<c r=\"", pos);
            if (c == std::string::npos)
                break;
            const size_t refEnd = xml.find('"', c + 6);
            const size_t tagEnd = xml.find('>', c);
            if (refEnd == std::string::npos || tagEnd == std::string::npos)
                break;
            const auto it = errors[i].find(errorKey(std::string_view(xml).substr(c + 6, refEnd - c - 6)));
            if (it == errors[i].end()) {
                out.append(xml, pos, tagEnd + 1 - pos);
                pos = tagEnd + 1;
                continue;
            }
            std::string tag = xml.substr(c, tagEnd + 1 - c);
            // ` t="str"` is 8 characters long and becomes ` t="e"`.
            const size_t t = tag.find(" t=\"str\"");
            if (t != std::string::npos)
                tag.replace(t, 8, " t=\"e\"");
            out.append(xml, pos, c - pos);
            out += tag;
            pos = tagEnd + 1;
            // Only for constant errors: an <f> element directly after the tag is skipped to its
            // "</f>", leaving the <v> that holds the error text.
            if (it->second && xml.compare(pos, 3, "<f>") == 0) {
                const size_t fEnd = xml.find("</f>", pos);
                if (fEnd != std::string::npos)
                    pos = fEnd + 4;
            }
        }
        // Copies the rest of the entry after the last cell tag handled.
        out.append(xml, pos, std::string::npos);
        buffers.push_back(std::move(out));
        zip_source_t *src = zip_source_buffer(z, buffers.back().data(), buffers.back().size(), 0);
        // ZIP_FL_OVERWRITE replaces the existing entry. The source is freed here only because
        // zip_file_add did not take it.
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            if (src)
                zip_source_free(src);
            ok = false;
        }
    }
    // zip_discard closes without writing, so the file stays exactly as libxlsxwriter wrote it.
    if (!ok) {
        zip_discard(z);
        return false;
    }
    // The rewritten entries are written only at zip_close, which is why the buffers have to live
    // until here.
    return zip_close(z) == 0;
}

} // namespace

// Writes to file; path names the workbook in any error message. The result is true only when
// libxlsxwriter closed the workbook without error and any error-cell rewrite also succeeded.
bool writeXlsxFile(const BookData &book, const QString &file, const QString &path, QString *error)
{
    // The message is built in advance for the case where the workbook cannot even be created.
    const QString cannot = cannotAccess(path, {});
    lxw_workbook_options opts{};
    const std::string filePath = utf8(file);
    lxw_workbook *wb = workbook_new_opt(filePath.c_str(), &opts);
    if (!wb) {
        *error = cannot;
        return false;
    }
    Formats formats(wb);
    std::vector<lxw_worksheet *> sheets;
    std::vector<ErrorCells> errors;
    for (const auto &s : book.sheets) {
        // A name that libxlsxwriter rejects gives null. The workbook is then closed before the
        // failure is reported.
        lxw_worksheet *ws = workbook_add_worksheet(wb, utf8(s->name).c_str());
        if (!ws) {
            workbook_close(wb);
            *error = QStringLiteral("The sheet name '%1' cannot be saved.").arg(s->name);
            return false;
        }
        // Kept parallel to the sheets, one map per sheet, so that index i matches the sheet
        // numbering markErrorCells relies on.
        errors.emplace_back();
        formats.newSheet(*s);
        writeSheet(ws, *s, formats, errors.back());
        sheets.push_back(ws);
    }
    // Hidden and very hidden sheets are both written as hidden. The active sheet is never hidden,
    // whatever its state.
    for (size_t i = 0; i < sheets.size(); ++i)
        if (book.sheets[i]->visible != xlSheetVisible && int(i) != book.active)
            worksheet_hide(sheets[i]);
    // book.active is taken to be a valid index whenever there is a sheet.
    if (!sheets.empty())
        worksheet_activate(sheets[size_t(book.active)]);
    // errno is cleared first, so a value read afterwards comes from this close and not from
    // earlier calls.
    errno = 0;
    const lxw_error rc = workbook_close(wb);
    int err = errno;
    // The zip rewrite runs only when some sheet has error cells, since it reopens and rewrites the
    // whole file.
    const bool anyError = std::any_of(errors.begin(), errors.end(), [](const ErrorCells &e) { return !e.empty(); });
    bool marked = true;
    if (rc == LXW_NO_ERROR && anyError) {
        errno = 0;
        marked = markErrorCells(file, errors);
        err = errno;
    }
    // The reason is the system error when errno was set. Otherwise it is libxlsxwriter's text when
    // the close itself failed. It is left empty when only the marking failed without an errno.
    if (rc != LXW_NO_ERROR || !marked) {
        const QString reason = err ? QString::fromLocal8Bit(std::strerror(err)) : QString();
        *error = cannotAccess(path, reason.isEmpty() && rc != LXW_NO_ERROR ? QString::fromUtf8(lxw_strerror(rc)) : reason);
        return false;
    }
    return true;
}

// --- reading ---------------------------------------------------------------------------

namespace {

// A bound on what one file may unpack to, so that a hostile file cannot
// exhaust memory.
constexpr zip_uint64_t MaxEntryBytes = 128u * 1024 * 1024;
// Checked in Package::read against the sizes the archive declares, before any memory is allocated.
constexpr zip_uint64_t MaxTotalBytes = 512u * 1024 * 1024;

// Owns a read-only libzip handle, which is discarded on destruction. Copying is deleted so the
// handle is released only once. Callers check ok() before reading.
class Package {
public:
    explicit Package(const QString &path)
    {
        int err = 0;
        z_ = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    }
    ~Package() { if (z_) zip_discard(z_); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;
    bool ok() const { return z_ != nullptr; }

    // The entry's bytes; false when it is missing, too large or unreadable.
    bool read(const QString &name, QByteArray *out)
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const QByteArray n = name.toUtf8();
        // Rejects an entry whose size is unknown, above the per-entry limit, or large enough to
        // push the running total past the package limit. total_ grows by the declared size on
        // every read, including repeated reads of the same entry.
        if (zip_stat(z_, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > MaxEntryBytes
            || total_ + st.size > MaxTotalBytes)
            return false;
        zip_file_t *f = zip_fopen(z_, n.constData(), 0);
        if (!f)
            return false;
        out->resize(qsizetype(st.size));
        zip_int64_t got = 0;
        // zip_fread may return fewer bytes than asked, so reading loops until the declared size is
        // reached. It stops at an error or at the end of the data.
        while (zip_uint64_t(got) < st.size) {
            const zip_int64_t k = zip_fread(f, out->data() + got, st.size - zip_uint64_t(got));
            if (k <= 0)
                break;
            got += k;
        }
        zip_fclose(f);
        total_ += st.size;
        return zip_uint64_t(got) == st.size;
    }

    // Reads the entry and parses it; a missing entry or a parse failure gives false.
    bool xml(const QString &name, pugi::xml_document *doc)
    {
        QByteArray bytes;
        if (!read(name, &bytes))
            return false;
        return bool(doc->load_buffer(bytes.constData(), size_t(bytes.size())));
    }

private:
    zip_t *z_ = nullptr;
    zip_uint64_t total_ = 0;
};

QString qs(const char *s) { return QString::fromUtf8(s); }

// Element names may carry a namespace prefix in files of other programs.
const char *local(const pugi::xml_node &n)
{
    // "x:row" gives "row"; a name without a colon is returned as it is.
    const char *name = n.name();
    const char *colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

// Gives a null node when there is no such child. pugixml accepts null nodes, so nested lookups
// such as child(child(...)) end in a null node rather than failing.
pugi::xml_node child(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_node c : n.children())
        if (std::strcmp(local(c), name) == 0)
            return c;
    return {};
}

// Calls f for each child with that local name, in document order.
template <typename F>
void each(const pugi::xml_node &n, const char *name, F f)
{
    for (pugi::xml_node c : n.children())
        if (std::strcmp(local(c), name) == 0)
            f(c);
}

// The attribute whatever its namespace prefix ("r:id").
pugi::xml_attribute attr(const pugi::xml_node &n, const char *name)
{
    for (pugi::xml_attribute a : n.attributes()) {
        const char *an = a.name();
        const char *colon = std::strrchr(an, ':');
        if (std::strcmp(colon ? colon + 1 : an, name) == 0)
            return a;
    }
    return {};
}

// Joins the <t> texts directly under n and those inside <r> runs; other children are skipped.
// <si><r><t>Ab</t></r><r><t>c</t></r></si> gives "Abc".
QString allText(const pugi::xml_node &n)
{
    QString s;
    for (pugi::xml_node c : n.children()) {
        if (std::strcmp(local(c), "t") == 0)
            s += qs(c.text().get());
        else if (std::strcmp(local(c), "r") == 0)
            s += allText(c);
    }
    return s;
}

// A leading '/' marks a path from the package root, and the slash is dropped. Otherwise the target
// is joined to the base folder and cleaned: base "xl/worksheets/" with target "../styles.xml"
// gives "xl/styles.xml".
QString resolveTarget(const QString &base, const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(base + target);
}

// Maps each relationship Id to its target. External targets are kept verbatim and not resolved. A
// missing or unparsable rels part gives an empty map.
QHash<QString, QString> readRels(Package &pkg, const QString &relsName, const QString &base, QHash<QString, bool> *external = nullptr)
{
    QHash<QString, QString> out;
    pugi::xml_document doc;
    if (!pkg.xml(relsName, &doc))
        return out;
    each(child(doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        const QString id = qs(r.attribute("Id").value());
        const QString target = qs(r.attribute("Target").value());
        const bool ext = qs(r.attribute("TargetMode").value()) == QLatin1String("External");
        out.insert(id, ext ? target : resolveTarget(base, target));
        if (external)
            external->insert(id, ext);
    });
    return out;
}

// Any id not in the table reads as General.
QString builtinFormat(int id)
{
    static const QHash<int, QString> table = {
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")}, {11, QStringLiteral("0.00E+00")}, {12, QStringLiteral("# ?/?")},
        {13, QStringLiteral("# ?\?/?\?")}, {14, QStringLiteral("mm-dd-yy")}, {15, QStringLiteral("d-mmm-yy")},
        {16, QStringLiteral("d-mmm")}, {17, QStringLiteral("mmm-yy")}, {18, QStringLiteral("h:mm AM/PM")},
        {19, QStringLiteral("h:mm:ss AM/PM")}, {20, QStringLiteral("h:mm")}, {21, QStringLiteral("h:mm:ss")},
        {22, QStringLiteral("m/d/yy h:mm")}, {37, QStringLiteral("#,##0 ;(#,##0)")},
        {38, QStringLiteral("#,##0 ;[Red](#,##0)")}, {39, QStringLiteral("#,##0.00;(#,##0.00)")},
        {40, QStringLiteral("#,##0.00;[Red](#,##0.00)")}, {45, QStringLiteral("mm:ss")},
        {46, QStringLiteral("[h]:mm:ss")}, {47, QStringLiteral("mmss.0")}, {48, QStringLiteral("##0.0E+0")},
        {49, QStringLiteral("@")},
    };
    return table.value(id, QStringLiteral("General"));
}

// An absent or unknown value gives xlGeneral.
int alignFrom(const QString &h)
{
    if (h == QLatin1String("left")) return xlLeft;
    if (h == QLatin1String("center")) return xlCenter;
    if (h == QLatin1String("right")) return xlRight;
    if (h == QLatin1String("fill")) return xlFill;
    if (h == QLatin1String("centerContinuous")) return xlCenterAcrossSelection;
    if (h == QLatin1String("justify")) return xlJustify;
    if (h == QLatin1String("distributed")) return xlDistributed;
    return xlGeneral;
}

// A <u> element without val means a single underline; unknown values mean none.
int underlineFrom(const pugi::xml_node &u)
{
    if (!u)
        return xlUnderlineStyleNone;
    const QString v = qs(u.attribute("val").value());
    if (v.isEmpty() || v == QLatin1String("single")) return xlUnderlineStyleSingle;
    if (v == QLatin1String("double")) return xlUnderlineStyleDouble;
    if (v == QLatin1String("singleAccounting")) return xlUnderlineStyleSingleAccounting;
    if (v == QLatin1String("doubleAccounting")) return xlUnderlineStyleDoubleAccounting;
    return xlUnderlineStyleNone;
}

// A present element without val counts as on, so <b/> is bold and <b val="0"/> is not.
bool flagOn(const pugi::xml_node &n)
{
    if (!n)
        return false;
    const pugi::xml_attribute v = n.attribute("val");
    return !v || v.as_bool();
}

// For rgb, the last six hex digits are kept, so "FFFF0000" reads as "FF0000", and looked up in the
// palette. A failed parse or a palette index of 0 gives automatic. An indexed colour is shifted
// down by 7 and kept only in 1 to 56.
int colorFrom(const pugi::xml_node &c)
{
    if (!c)
        return xlColorIndexAutomatic;
    if (const auto rgb = c.attribute("rgb")) {
        bool ok = false;
        const int v = qs(rgb.value()).right(6).toInt(&ok, 16);
        const int idx = ok ? paletteIndex(v) : 0;
        return idx ? idx : xlColorIndexAutomatic;
    }
    if (const auto ix = c.attribute("indexed")) {
        const int i = ix.as_int() - 7;
        return (i >= 1 && i <= 56) ? i : xlColorIndexAutomatic;
    }
    return xlColorIndexAutomatic;
}

// Builds one Style per <xf> of cellXfs in order, so a cell's "s" attribute indexes the result
// directly. Font properties come from the font numbered by fontId, and the number format from the
// file's own formats before the built-in table. With no styles part the vector is empty and every
// cell keeps the default style.
std::vector<Style> readStyles(Package &pkg, const QString &name)
{
    std::vector<Style> out;
    pugi::xml_document doc;
    if (name.isEmpty() || !pkg.xml(name, &doc))
        return out;
    const pugi::xml_node root = child(doc, "styleSheet");
    QHash<int, QString> numFmts;
    each(child(root, "numFmts"), "numFmt", [&](pugi::xml_node n) {
        numFmts.insert(n.attribute("numFmtId").as_int(), qs(n.attribute("formatCode").value()));
    });
    std::vector<Style> fonts;
    each(child(root, "fonts"), "font", [&](pugi::xml_node f) {
        Style s;
        s.bold = flagOn(child(f, "b"));
        s.underline = underlineFrom(child(f, "u"));
        if (const auto sz = child(f, "sz"))
            s.size = sz.attribute("val").as_double(11);
        // The negated test also catches NaN, which then falls back to 11 like any size outside 1
        // to 409.
        if (!(s.size >= 1 && s.size <= 409))
            s.size = 11;
        s.colorIndex = colorFrom(child(f, "color"));
        fonts.push_back(s);
    });
    each(child(root, "cellXfs"), "xf", [&](pugi::xml_node x) {
        Style s;
        const int fontId = x.attribute("fontId").as_int();
        if (fontId >= 0 && size_t(fontId) < fonts.size())
            s = fonts[size_t(fontId)];
        const int fmtId = x.attribute("numFmtId").as_int();
        s.numberFormat = numFmts.contains(fmtId) ? numFmts.value(fmtId) : builtinFormat(fmtId);
        if (const auto al = child(x, "alignment"))
            s.align = alignFrom(qs(al.attribute("horizontal").value()));
        out.push_back(s);
    });
    return out;
}

// Accepts only a single cell; a range such as "A1:B2" gives false and leaves row and col
// unchanged.
bool cellRef(const QString &ref, int *row, int *col)
{
    Area a;
    if (!parseArea(ref, &a) || a.r1 != a.r2 || a.c1 != a.c2)
        return false;
    *row = a.r1;
    *col = a.c1;
    return true;
}

// Zero, negative and NaN widths give 0. Others are multiplied by 7, rounded to whole pixels,
// converted back through widthOfPixels and capped at 255.
double columnWidthFromFile(double stored)
{
    if (!(stored > 0))
        return 0;
    return std::min(255.0, widthOfPixels(int(std::lround(stored * 7))));
}

struct SharedFormula {
    int row = 0, col = 0;
    QString text;
};

// The sheet's view: its zoom, its frozen panes, its active cell and selection.
void readSheetView(const pugi::xml_node &ws, SheetData *s)
{
    // Only the first sheetView is read. Frozen pane splits are counts of rows and columns and are
    // clamped into the grid.
    const auto view = child(child(ws, "sheetViews"), "sheetView");
    if (!view)
        return;
    const int zoom = view.attribute("zoomScale").as_int(100);
    // A zoom outside 10 to 400 falls back to 100.
    s->zoom = (zoom >= 10 && zoom <= 400) ? zoom : 100;
    if (const auto pane = child(view, "pane"); pane && qs(pane.attribute("state").value()).startsWith(QLatin1String("frozen"))) {
        s->splitRow = std::clamp(int(pane.attribute("ySplit").as_double()), 0, MaxRows - 1);
        s->splitCol = std::clamp(int(pane.attribute("xSplit").as_double()), 0, MaxColumns - 1);
    }
    pugi::xml_node sel;
    // When several selection elements exist, the last one wins.
    each(view, "selection", [&](pugi::xml_node n) { sel = n; });
    if (!sel)
        return;
    int r = 0, c = 0;
    if (cellRef(qs(sel.attribute("activeCell").value()), &r, &c)) {
        s->activeRow = r;
        s->activeCol = c;
    }
    Area a;
    // Only the first of space-separated ranges is kept. Without a readable range, the selection
    // shrinks to the active cell, which keeps its earlier value if activeCell was unreadable.
    const QString sq = qs(sel.attribute("sqref").value()).section(u' ', 0, 0);
    if (!sq.isEmpty() && parseArea(sq, &a)) {
        s->selR1 = a.r1; s->selC1 = a.c1; s->selR2 = a.r2; s->selC2 = a.c2;
    } else {
        s->selR1 = s->selR2 = s->activeRow;
        s->selC1 = s->selC2 = s->activeCol;
    }
}

// The columns' widths and which columns are hidden.
void readColumns(const pugi::xml_node &ws, SheetData *s)
{
    each(child(ws, "cols"), "col", [&](pugi::xml_node c) {
        // The range is clamped to 1 to MaxColumns; a reversed or empty range changes nothing.
        const int lo = std::max(1, c.attribute("min").as_int());
        const int hi = std::min(MaxColumns, c.attribute("max").as_int());
        const bool hidden = c.attribute("hidden").as_bool();
        const auto wa = c.attribute("width");
        const double w = columnWidthFromFile(wa.as_double());
        for (int k = lo; k <= hi; ++k) {
            if (hidden)
                s->hiddenCols.insert(k);
            // Only a width that is present, positive and not the default is stored, so columns at
            // the default width stay sparse.
            if (wa && w > 0 && w != DefaultColumnWidth)
                s->colWidth[k] = w;
        }
    });
}

// A cell's stored value by its type: a shared or inline text, a truth value,
// an error or a number; empty when it holds none that can be read.
Variant cellValue(const pugi::xml_node &c, const QStringList &strings)
{
    // A shared-string index outside the list, a "str" or "b" cell without <v>, unknown error text,
    // or a number that does not parse or is not finite all give an empty Variant. A truth value is
    // true only for "1".
    const QString t = qs(c.attribute("t").value());
    const pugi::xml_node v = child(c, "v");
    const QString vt = qs(v.text().get());
    if (t == QLatin1String("s")) {
        bool ok = false;
        const int i = vt.toInt(&ok);
        if (ok && i >= 0 && i < strings.size())
            return Variant(strings[i]);
    } else if (t == QLatin1String("str")) {
        if (v)
            return Variant(vt);
    } else if (t == QLatin1String("inlineStr")) {
        return Variant(allText(child(c, "is")));
    } else if (t == QLatin1String("b")) {
        if (v)
            return Variant(vt.trimmed() == QLatin1String("1"));
    } else if (t == QLatin1String("e")) {
        CellError e;
        if (errorFromText(vt, &e))
            return Variant(e);
    } else if (v) {
        bool ok = false;
        const double d = vt.toDouble(&ok);
        if (ok && std::isfinite(d))
            return Variant(d);
    }
    return Variant();
}

// A cell's formula with its "=", empty when it has none. The first cell of a
// shared formula carries its text; the others take it moved to their place.
QString cellFormula(const pugi::xml_node &c, int r, int col, QHash<int, SharedFormula> &shared)
{
    // A shared formula's first cell is stored under its si with "=". Later cells with empty text
    // take that text shifted by their offset from the first cell, for example (2, 0) two rows
    // below it. A follower whose si is unknown keeps empty text and reads as having no formula.
    const pugi::xml_node f = child(c, "f");
    if (!f)
        return {};
    QString text = qs(f.text().get());
    if (qs(f.attribute("t").value()) == QLatin1String("shared")) {
        const int si = f.attribute("si").as_int(-1);
        if (!text.isEmpty())
            shared.insert(si, SharedFormula{r, col, QStringLiteral("=") + text});
        else if (shared.contains(si)) {
            const SharedFormula &m = shared[si];
            text = shiftFormula(m.text, r - m.row, col - m.col).mid(1);
        }
    }
    return text.isEmpty() ? QString() : QStringLiteral("=") + text;
}

// The rows: which are hidden, the heights set, and every cell that holds a
// value, a formula or a style.
void readRows(const pugi::xml_node &ws, SheetData *s, const QStringList &strings, const std::vector<Style> &styles)
{
    // A row without "r" follows the previous row number. Rows out of range are skipped but still
    // set that number, so later rows without "r" go on from it.
    QHash<int, SharedFormula> shared;
    int rowNo = 0;
    each(child(ws, "sheetData"), "row", [&](pugi::xml_node row) {
        rowNo = row.attribute("r") ? row.attribute("r").as_int() : rowNo + 1;
        if (rowNo < 1 || rowNo > MaxRows)
            return;
        if (row.attribute("hidden").as_bool())
            s->hiddenRows.insert(rowNo);
        // A height is kept only when the row is marked custom and the height is within 0 to 409
        // exclusive of 0.
        if (row.attribute("customHeight").as_bool()) {
            const double h = row.attribute("ht").as_double(DefaultRowHeight);
            if (h > 0 && h <= 409)
                s->rowHeight[rowNo] = h;
        }
        int colNo = 0;
        each(row, "c", [&](pugi::xml_node c) {
            // A cell without "r" takes the next column; one whose "r" is not a single cell is
            // skipped without advancing the column. The cell's own reference wins over the row
            // number.
            int r = rowNo, col = colNo + 1;
            if (const auto ra = c.attribute("r"); ra && !cellRef(qs(ra.value()), &r, &col))
                return;
            colNo = col;
            Style style;
            const int xf = c.attribute("s").as_int();
            // Index 0 and indexes outside the style list give the default style.
            if (xf > 0 && size_t(xf) < styles.size())
                style = styles[size_t(xf)];
            const Variant value = cellValue(c, strings);
            const QString formula = cellFormula(c, r, col, shared);
            // Cells with no value, no formula and the default style are not stored, which keeps
            // the sheet sparse.
            if (value.isEmpty() && formula.isEmpty() && style.isDefault())
                return;
            Cell &stored = s->at(r, col);
            if (formula.isEmpty())
                s->setConstant(stored, value);
            else
                s->setFormula(stored, formula, parseFormula(formula), value);
            s->setStyle(stored, style);
        });
    });
}

// The hyperlinks to addresses outside the workbook, named by the sheet's own
// relationships.
void readLinks(Package &pkg, const QString &partName, const pugi::xml_node &ws, SheetData *s)
{
    QHash<QString, bool> external;
    // The sheet's relationships sit beside it: "xl/worksheets/sheet1.xml" gives
    // "xl/worksheets/_rels/sheet1.xml.rels".
    const QString relsName = QFileInfo(partName).path() + QStringLiteral("/_rels/") + QFileInfo(partName).fileName()
        + QStringLiteral(".rels");
    const QHash<QString, QString> rels = readRels(pkg, relsName, QFileInfo(partName).path() + u'/', &external);
    each(child(ws, "hyperlinks"), "hyperlink", [&](pugi::xml_node h) {
        const QString id = qs(attr(h, "id").value());
        // Only external relationships are taken; links without a relationship id, or to places
        // inside the workbook, are skipped.
        if (id.isEmpty() || !rels.contains(id) || !external.value(id))
            return;
        Area a;
        if (!parseArea(qs(h.attribute("ref").value()), &a))
            return;
        // file: URLs become local paths, and other targets without a scheme get '\' turned into
        // '/'. Only the top-left cell of the link's range receives it.
        QString target = rels.value(id);
        if (target.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            target = QUrl(target).toLocalFile();
        else if (!target.contains(QLatin1String("://")))
            target.replace(u'\\', u'/');
        if (!target.isEmpty())
            s->setLink(a.r1, a.c1, target);
    });
}

// One worksheet part into the sheet; false when the part is missing or is no worksheet.
bool readSheet(Package &pkg, const QString &partName, SheetData *s, const QStringList &strings,
               const std::vector<Style> &styles)
{
    // Fills the sheet's view, columns, rows and links, in that order, from one parsed worksheet
    // part.
    pugi::xml_document doc;
    if (!pkg.xml(partName, &doc))
        return false;
    const pugi::xml_node ws = child(doc, "worksheet");
    if (!ws)
        return false;
    readSheetView(ws, s);
    readColumns(ws, s);
    readRows(ws, s, strings, styles);
    readLinks(pkg, partName, ws, s);
    return true;
}

} // namespace

// Checks that the file exists, opens it as a zip, finds the workbook part, then shared strings and
// styles, then reads every sheet. Any sheet that fails makes the whole read fail with the sheets
// cleared, so the book is left either complete or without sheets.
bool readXlsx(const QString &path, BookData *book, QString *error)
{
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("'%1' could not be found. Check the spelling of the file name, and verify that the file location is correct.").arg(name);
        return false;
    }
    const QString notBook = QStringLiteral("'%1' is not a workbook that can be opened.").arg(name);
    Package pkg(path);
    if (!pkg.ok()) {
        *error = notBook;
        return false;
    }
    // The workbook part is named by the package's own relationships.
    QString wbPart = QStringLiteral("xl/workbook.xml");
    {
        const QHash<QString, QString> root = readRels(pkg, QStringLiteral("_rels/.rels"), QString());
        for (auto it = root.begin(); it != root.end(); ++it)
            if (it.value().endsWith(QLatin1String("workbook.xml")))
                wbPart = it.value();
    }
    pugi::xml_document wbDoc;
    if (!pkg.xml(wbPart, &wbDoc) || !child(wbDoc, "workbook")) {
        *error = notBook;
        return false;
    }
    const QString base = QFileInfo(wbPart).path() + u'/';
    // The workbook's relationships resolve relative to its own folder, so "worksheets/sheet1.xml"
    // becomes "xl/worksheets/sheet1.xml".
    const QHash<QString, QString> rels = readRels(pkg, base + QStringLiteral("_rels/") + QFileInfo(wbPart).fileName() + QStringLiteral(".rels"), base);
    // Shared strings and styles are found by their relationship types' file names.
    QString sstPart, stylesPart;
    for (auto it = rels.begin(); it != rels.end(); ++it) {
        if (it.value().endsWith(QLatin1String("sharedStrings.xml"))) sstPart = it.value();
        if (it.value().endsWith(QLatin1String("styles.xml"))) stylesPart = it.value();
    }
    QStringList strings;
    // Without shared strings the list stays empty, and every "s" cell then reads as empty.
    if (!sstPart.isEmpty()) {
        pugi::xml_document sst;
        if (pkg.xml(sstPart, &sst))
            each(child(sst, "sst"), "si", [&](pugi::xml_node si) { strings.append(allText(si)); });
    }
    const std::vector<Style> styles = readStyles(pkg, stylesPart);
    const pugi::xml_node wb = child(wbDoc, "workbook");
    bool failed = false;
    each(child(wb, "sheets"), "sheet", [&](pugi::xml_node sh) {
        // After the first failure, the remaining sheets are skipped.
        if (failed)
            return;
        auto s = std::make_shared<SheetData>();
        s->name = qs(sh.attribute("name").value());
        const QString state = qs(sh.attribute("state").value());
        s->visible = state == QLatin1String("hidden") ? xlSheetHidden
            : state == QLatin1String("veryHidden") ? xlSheetVeryHidden : xlSheetVisible;
        const QString part = rels.value(qs(attr(sh, "id").value()));
        // A sheet fails when it is unnamed, repeats the name of a sheet already read, has no part,
        // or its part is not a readable worksheet.
        if (s->name.isEmpty() || book->sheet(s->name) || part.isEmpty()
            || !readSheet(pkg, part, s.get(), strings, styles)) {
            failed = true;
            return;
        }
        s->book = book;
        book->sheets.push_back(s);
    });
    if (failed || book->sheets.empty()) {
        *error = notBook;
        book->sheets.clear();
        return false;
    }
    const int n = int(book->sheets.size());
    // An active tab outside the sheets falls back to 0. A hidden active sheet gives way to the
    // first visible one. When no sheet is visible, the first is made visible and active.
    const int tab = child(child(wb, "bookViews"), "workbookView").attribute("activeTab").as_int(0);
    book->active = (tab >= 0 && tab < n) ? tab : 0;
    if (book->sheets[size_t(book->active)]->visible != xlSheetVisible) {
        book->active = -1;
        for (int i = 0; i < n && book->active < 0; ++i)
            if (book->sheets[size_t(i)]->visible == xlSheetVisible)
                book->active = i;
        if (book->active < 0) {              // no visible sheet at all: show the first
            book->active = 0;
            book->sheets[0]->visible = xlSheetVisible;
        }
    }
    return true;
}

// A program that has this reader and writer linked in, rather than loading
// them as the module (the export benchmark, the fuzzer), has the support of
// workbook files whatever module is beside it; in the module itself this is
// never called.
QString workbookFileSupportProblem() { return {}; }

} // namespace vt::xl
