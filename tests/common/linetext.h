// Lines of a text (a CFile's, the terminal's, what the unit sent), picked by
// what they hold. Line ends of any kind split it (CR LF, LF CR, a lone CR or
// LF); empty lines are left out.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vttest {

// Every line of `text` that is not empty.
inline QStringList nonEmptyLines(const QString &text)
{
    static const QRegularExpression ends(QStringLiteral("[\r\n]+"));
    return text.split(ends, Qt::SkipEmptyParts);
}

// The lines of `text` that contain `part` anywhere (an empty part: every line).
inline QStringList linesContaining(const QString &text, const QString &part)
{
    QStringList out;
    for (const QString &line : nonEmptyLines(text))
        if (line.contains(part))
            out << line;
    return out;
}

// The lines of `text` that begin with `start` (an empty start: every line).
inline QStringList linesStartingWith(const QString &text, const QString &start)
{
    QStringList out;
    for (const QString &line : nonEmptyLines(text))
        if (line.startsWith(start))
            out << line;
    return out;
}

} // namespace vttest
