// The spreadsheet stand-in's values: cell values and their texts, number
// formats, the colour palette, column sizes, and the generation that tells
// formula results when they are stale.
#include "sheet/spreadsheet.h"

#include "platform/errors.h"
#include "sheet/spreadsheet_data.h"

#include <QRegularExpression>
#include <cmath>

namespace vt::xl {

// --- values -------------------------------------------------------------------

QString errorText(CellError e)
{
    // Values outside the seven listed errors fall through the switch and get "#VALUE!".
    switch (e) {
    case CellError::Null: return QStringLiteral("#NULL!");
    case CellError::Div0: return QStringLiteral("#DIV/0!");
    case CellError::Value: return QStringLiteral("#VALUE!");
    case CellError::Ref: return QStringLiteral("#REF!");
    case CellError::Name: return QStringLiteral("#NAME?");
    case CellError::Num: return QStringLiteral("#NUM!");
    case CellError::NA: return QStringLiteral("#N/A");
    }
    return QStringLiteral("#VALUE!");
}

// Each error's text is compared without regard to case, so "#n/a" gives NA. `*e` is written only
// on a match; on a miss it keeps its old value.
bool errorFromText(const QString &text, CellError *e)
{
    // Every error value's text begins with "#": other texts are not compared.
    if (!text.startsWith(u'#'))
        return false;
    for (CellError c : {CellError::Null, CellError::Div0, CellError::Value, CellError::Ref, CellError::Name,
                        CellError::Num, CellError::NA}) {
        if (text.compare(errorText(c), Qt::CaseInsensitive) == 0) {
            *e = c;
            return true;
        }
    }
    return false;
}

// Both 0 and -0 give "0". The 'g' form's lower-case exponent is raised, e.g. 1.5e+20 shows as
// "1.5E+20".
static QString shortNumber(double v, int digits)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', digits);
    s.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    return s;
}

// Empty counts as 0 and True as -1. Text is parsed after trimming. Text that is not a number, or
// that parses to an infinite or NaN value, raises error 13, as does an error value.
double Variant::toDouble() const
{
    switch (type_) {
    case Type::Empty: return 0;
    case Type::Number: return num_;
    case Type::Boolean: return num_ != 0 ? -1 : 0;
    case Type::Text: {
        bool ok = false;
        const double v = text_.trimmed().toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
        break;
    }
    case Type::Error: break;
    }
    vt::raise(13);
}

QString Variant::toString() const
{
    switch (type_) {
    case Type::Empty: return {};
    case Type::Number: return shortNumber(num_, 15);
    case Type::Boolean: return num_ != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case Type::Text: return text_;
    // An error value is shown by its numeric code, e.g. "Error 7", not by its "#" text.
    case Type::Error: return QStringLiteral("Error %1").arg(int(num_));
    }
    return {};
}

QString Variant::displayText() const
{
    switch (type_) {
    case Type::Empty: return {};
    case Type::Number: {
        const double a = std::fabs(num_);
        // Non-zero magnitudes from 1e11 upward or below 1e-9 take the exponent form with five
        // decimals, so 123456789012 shows as "1.23457E+11". Any other number keeps at most 10
        // significant digits.
        if (a != 0 && (a >= 1e11 || a < 1e-9)) {
            QString s = QString::number(num_, 'E', 5);
            return s;
        }
        return shortNumber(num_, 10);
    }
    case Type::Boolean: return num_ != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Type::Text: return text_;
    case Type::Error: return errorText(error());
    }
    return {};
}

bool Variant::operator==(const Variant &o) const
{
    // Values of different types are never equal. Texts compare exactly, with case. Every other
    // type compares only `num_`, so two errors with the same code are equal.
    if (type_ != o.type_)
        return false;
    if (type_ == Type::Text)
        return text_ == o.text_;
    return num_ == o.num_;
}

QString formatValue(const Variant &v, const QString &numberFormat)
{
    if (!v.isNumber())
        return v.displayText();
    // Only the format's first ';' section counts, and quoted literals are dropped before scanning.
    // A '%' anywhere scales by 100, a ',' anywhere turns on grouping, and decimals are the run of
    // '0' or '#' after the dot. For example, 1234.5 with "#,##0.00" gives "1234.50", then a comma
    // at 1, giving "1,234.50".
    QString fmt = numberFormat.section(u';', 0, 0);
    if (fmt.isEmpty() || fmt.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || fmt == QLatin1String("@"))
        return v.displayText();
    fmt.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"")));
    const bool percent = fmt.contains(u'%');
    const bool thousands = fmt.contains(u',');
    int decimals = 0;
    const qsizetype dot = fmt.indexOf(u'.');
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < fmt.size() && (fmt[i] == u'0' || fmt[i] == u'#'); ++i)
            ++decimals;
    double x = v.number() * (percent ? 100 : 1);
    QString s = QString::number(std::fabs(x), 'f', decimals);
    if (thousands) {
        qsizetype intEnd = s.indexOf(u'.');
        if (intEnd < 0)
            intEnd = s.size();
        for (qsizetype i = intEnd - 3; i > 0; i -= 3)
            s.insert(i, u',');
    }
    // The sign goes back only if a non-zero digit is left, so -0.001 under "0.00" shows "0.00".
    if (x < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        s.prepend(u'-');
    if (percent)
        s += u'%';
    return s;
}

// --- palette and sizes -----------------------------------------------------------

static const int kPalette[56] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

int paletteColor(int colorIndex)
{
    // Indices 1 to 56 map onto the table, and anything else gives -1.
    return (colorIndex >= 1 && colorIndex <= 56) ? kPalette[colorIndex - 1] : -1;
}

int paletteIndex(int rgb)
{
    // The table holds repeated colours, so the lowest matching index wins. A colour not in the
    // table gives 0.
    for (int i = 0; i < 56; ++i)
        if (kPalette[i] == rgb)
            return i + 1;
    return 0;
}

// Widths under 1 take 12 pixels per unit; others take 7 per unit plus 5, so 8.43 gives 64.01.
double columnPixels(double width) { return width < 1 ? width * 12 : width * 7 + 5; }

double widthOfPixels(int pixels)
{
    // This inverts columnPixels and rounds to two decimals: 64 pixels gives 59/7, which rounds to
    // 8.43.
    const double back = pixels < 12 ? pixels / 12.0 : (pixels - 5) / 7.0;
    return std::round(back * 100) / 100;
}

double snapColumnWidth(double width)
{
    if (width <= 0)
        return 0;
    // Rounding to whole pixels and back makes the width match what is drawn: 8.43 goes to 64
    // pixels and back to 8.43.
    return widthOfPixels(int(columnPixels(width) + 0.5));
}
// --- generations -------------------------------------------------------------------

static quint64 g_generation = 1;
// The generation starts at 1 and only goes up, one step per bump.
quint64 generation() { return g_generation; }
void bumpGeneration() { ++g_generation; }

} // namespace vt::xl
