// Small files that a case writes before it starts the part under test.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace vttest {

// Writes bytes to a new file at path (an old one is replaced); false when it
// could not be opened or written.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Text as the bytes of a UTF-16 file in either byte order, without a byte
// order mark, spelled out unit by unit (not by the converter under test).
inline QByteArray utf16Bytes(const QString &text, bool littleEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out += littleEndian ? lo : hi;
        out += littleEndian ? hi : lo;
    }
    return out;
}

} // namespace vttest
