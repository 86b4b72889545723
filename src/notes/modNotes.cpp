#include "notes/modNotes.h"

#include "platform/conversions.h"
#include "platform/rtfwriter.h"
#include "platform/waiting.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vt {

QString noteKey8(int a, int b, int c, int d)
{
    QString s;
    for (int part : {a, b, c, d})
        s += Format(part, QStringLiteral("00"));
    return s;
}

QString noteKeyText(int a, int b, int c, int d)
{
    return QString::number(a) + u'.' + QString::number(b) + u'.' + QString::number(c) + u'.' + QString::number(d);
}

bool parseKeyText(const QString &text, int16_t parts[4])
{
    const qsizetype p1 = text.indexOf(u'.');
    const qsizetype p2 = p1 >= 0 ? text.indexOf(u'.', p1 + 1) : -1;
    const qsizetype p3 = p2 >= 0 ? text.indexOf(u'.', p2 + 1) : -1;
    if (p1 < 1 || p2 < 0 || p3 < 0)
        return false;
    const QString pieces[4] = {text.left(p1), text.mid(p1 + 1, p2 - p1 - 1), text.mid(p2 + 1, p3 - p2 - 1),
                               text.mid(p3 + 1)};
    int16_t got[4];
    for (int i = 0; i < 4; ++i) {
        const double v = Val(pieces[i]);
        // A part that does not fit two digits would shift the eight-digit key.
        if (!(v >= 0 && v <= 99))
            return false;
        got[3 - i] = CInt(v);
    }
    for (int i = 0; i < 4; ++i)
        parts[i] = got[i];
    return true;
}

bool isTitleLine(const QString &line, QString *keyText)
{
    const qsizetype p1 = line.indexOf(QStringLiteral("<_"));
    if (p1 < 0)
        return false;
    // Positions count from 0 here: the closing mark is looked for from the
    // third character on, and must leave room for at least one key character.
    const qsizetype p2 = line.indexOf(QStringLiteral("_>"), 2);
    if (p2 <= p1 + 2)
        return false;
    if (keyText)
        *keyText = line.mid(p1 + 2, p2 - p1 - 2);
    return true;
}

bool isRefLine(const QString &line)
{
    const qsizetype q1 = line.indexOf(QStringLiteral("<:"));
    if (q1 < 0)
        return false;
    const qsizetype q2 = line.indexOf(QStringLiteral(":>"), 2);
    return q2 > q1 + 1;
}

bool hasTitleMark(const QString &line)
{
    return line.contains(QStringLiteral("<_")) || line.indexOf(QStringLiteral("_>"), 2) >= 0;
}

QString NoteStore::item(int n) const
{
    if (n < 1 || n > count())
        return {};
    return entries_.at(n - 1);
}

int NoteStore::position(const QString &key) const
{
    if (!keys_.contains(key))
        return 0;
    for (int i = 0; i < count(); ++i)
        if (entries_.at(i).left(8) == key)
            return i + 1;
    return 0;
}

bool NoteStore::add(const QString &key, const QString &entry) { return insertBefore(count() + 1, key, entry); }

bool NoteStore::insertBefore(int n, const QString &key, const QString &entry)
{
    if (keys_.contains(key) || n < 1 || n > count() + 1)
        return false;
    entries_.insert(n - 1, entry);
    keys_.insert(key, true);
    return true;
}

bool NoteStore::insertAfter(const QString &afterKey, const QString &key, const QString &entry)
{
    const int at = position(afterKey);
    if (at == 0)
        return false;
    return insertBefore(at + 1, key, entry);
}

bool NoteStore::remove(const QString &key) { return removeAt(position(key)); }

bool NoteStore::removeAt(int n)
{
    if (n < 1 || n > count())
        return false;
    keys_.remove(entries_.at(n - 1).left(8));
    entries_.removeAt(n - 1);
    return true;
}

bool NoteStore::replace(const QString &key, const QString &entry)
{
    const int at = position(key);
    if (at == 0)
        return false;
    entries_[at - 1] = entry;
    return true;
}

void NoteStore::clear()
{
    entries_.clear();
    keys_.clear();
}

QString decodeNotes(const QByteArray &bytes, bool &utf8)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(bytes);
    utf8 = !dec.hasError();
    return utf8 ? text : rtf::cp1252Text(bytes);
}

QByteArray encodeNotes(const QString &text, bool utf8)
{
    if (!utf8)
        if (std::optional<QByteArray> bytes = rtf::cp1252Bytes(text))
            return *bytes;
    return text.toUtf8();
}

namespace {

// The four parts of an entry's key, a first.
void keyParts(const QString &entry, int out[4])
{
    for (int i = 0; i < 4; ++i)
        out[i] = int(Val(entry.mid(2 * i, 2)));
}

// Reads a notes file into a NotesFile, section by section.
class NotesReader {
public:
    explicit NotesReader(NotesFile &file) : f_(file) {}

    void read();

private:
    // Notes a format error of the line being read. The section being read is
    // abandoned.
    void seeFmtErr(int kind, int lineNumber, const QString &line);
    // Stores a section under its key; a second one under a taken key is kept
    // under another (a user note) or replaces the earlier one (a system
    // note). Answers the key it was stored under.
    QString storeSection(const QString &entry);

    NotesFile &f_;
    bool inSection_ = false;
};

void NotesReader::seeFmtErr(int kind, int lineNumber, const QString &line)
{
    NotesFile::FormatErrors &e = f_.errors;
    if (e.lines == 0) {
        e.kind = kind;
        e.lineNumber = lineNumber;
        e.line = line;
    }
    if (lineNumber != e.lastLine)
        ++e.lines;
    e.lastLine = lineNumber;
    inSection_ = false;
}

QString NotesReader::storeSection(const QString &entry)
{
    NoteStore &notes = f_.store;
    const QString key = entry.left(8);
    if (notes.add(key, entry))
        return key;
    // A user note moves to the first free number of its section, so that
    // both texts stay; a system note has only the one key, and the later
    // section wins.
    int p[4];
    keyParts(entry, p);
    const QString was = noteKeyText(p[0], p[1], p[2], p[3]);
    if (p[3] >= 1) {
        for (int d = 1; d <= 99; ++d) {
            const QString free = noteKey8(p[0], p[1], p[2], d);
            if (notes.add(free, free + entry.mid(8))) {
                f_.duplicates << was + QStringLiteral(" was kept as ") + noteKeyText(p[0], p[1], p[2], d);
                return free;
            }
        }
    }
    // In the earlier one's place, so that the file's order stays.
    notes.replace(key, entry);
    f_.duplicates << was + QStringLiteral(": the later section was kept");
    return key;
}

void NotesReader::read()
{
    const QString text = decodeNotes(f_.bytes, f_.utf8);
    // The file's own form, which a save keeps: its line ends (those of its
    // first line) and a byte order mark the decoder passes over.
    if (const qsizetype lf = text.indexOf(u'\n'); lf >= 0)
        f_.lineEnd = lf > 0 && text.at(lf - 1) == u'\r' ? kCrLf : QStringLiteral("\n");
    f_.bom = f_.utf8 && f_.bytes.startsWith("\xEF\xBB\xBF") && !text.startsWith(QChar(0xFEFF));
    // Each line as it stood, with its line end, and as the reader takes it.
    QStringList raw = text.split(u'\n');
    // A final line break ends the last line; it does not start another.
    if (!raw.isEmpty() && raw.last().isEmpty())
        raw.removeLast();
    QStringList lines = raw;
    const qsizetype ended = text.endsWith(u'\n') ? raw.size() : raw.size() - 1;
    for (qsizetype i = 0; i < ended; ++i)
        raw[i] += u'\n';
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);

    int lineNo = 0;
    int next = 0;
    QString section;
    int sectionStart = 0; // 0: no section collected
    // The lines of the file the section being collected stands on.
    int sectionFirst = 0;
    int sectionLast = 0;
    bool skipping = false;
    QString key8;
    // The sections stored, where they stood in the file; a later system note
    // under a taken key takes the earlier one's place, and the earlier one's
    // lines are kept as lines that are no note.
    struct Stored {
        int first;
        int last;
        NotesPiece piece;
    };
    QList<Stored> stored;
    auto store = [&] {
        const QString key = section.left(8);
        const bool taken = f_.store.contains(key);
        const QString under = storeSection(section);
        if (taken && under == key)
            for (Stored &r : stored)
                if (r.piece.key == key)
                    r.piece = {};
        stored.append({sectionFirst, sectionLast, {under, under + section.mid(8), {}, under == key}});
    };
    auto readLine = [&](QString &line) {
        if (next >= lines.size())
            return false;
        line = lines.at(next++);
        ++lineNo;
        if (line.size() > kNoteLineMax)
            seeFmtErr(9, lineNo, line);
        return true;
    };
    QString line;
    while (readLine(line)) {
        QString keyText;
        if (isTitleLine(line, &keyText)) {
            const int titleAt = next - 1;
            skipping = false;
            if (inSection_) {
                store();
                section.clear();
                sectionStart = 0;
            }
            int16_t parts[4];
            if (!parseKeyText(keyText, parts)) {
                seeFmtErr(1, lineNo, line);
                // A section without a usable key is skipped like any other
                // abandoned section, not collected under the key before it.
                section.clear();
                sectionStart = 0;
                skipping = true;
                continue;
            }
            f_.lastKeyText = keyText;
            key8 = noteKey8(parts[3], parts[2], parts[1], parts[0]);
            QString ref;
            const bool got = readLine(ref);
            if (got && isRefLine(ref)) {
                section = key8 + ref + kCrLf;
                inSection_ = true;
                sectionStart = int(section.size());
                sectionFirst = titleAt;
                sectionLast = next - 1;
            } else {
                seeFmtErr(2, lineNo, ref);
            }
            continue;
        }
        if (hasTitleMark(line))
            seeFmtErr(1, lineNo, line);
        if (!inSection_ || skipping)
            continue;
        section += line + kCrLf;
        sectionLast = next - 1;
        if (section.size() - sectionStart > kSectionTextMax) {
            section.truncate(sectionStart + kSectionTextMax);
            section += kCrLf + QStringLiteral("Errot at line number (") + QString::number(lineNo)
                + QStringLiteral(") - Text is  to long...!") + kCrLf + QStringLiteral("A Section size can not exceed ")
                + QString::number(kSectionTextMax) + QStringLiteral(" characters per section,") + kCrLf
                + QStringLiteral("this includes Carriage-Returns and Line-Feeds") + kCrLf
                + QStringLiteral("To reduce memory usage - text was truncated to ") + QString::number(kSectionTextMax)
                + QStringLiteral(" characters per section.");
            store();
            f_.noteMax = std::max(f_.noteMax, int(section.size()) + 10);
            section.clear();
            inSection_ = false;
            sectionStart = 0;
        }
    }
    if (sectionStart > 0)
        store();

    // The file in pieces: every line either in a section stored as a note or
    // among the lines kept as they stood.
    std::stable_sort(stored.begin(), stored.end(), [](const Stored &a, const Stored &b) { return a.first < b.first; });
    auto linesOf = [&](int first, int last) {
        QString t;
        for (int i = first; i <= last; ++i)
            t += raw.at(i);
        return t;
    };
    int at = 0;
    for (Stored &r : stored) {
        if (r.first > at)
            f_.pieces.append({{}, {}, linesOf(at, r.first - 1), true});
        r.piece.text = linesOf(r.first, r.last);
        f_.pieces.append(r.piece);
        at = r.last + 1;
    }
    if (at < raw.size())
        f_.pieces.append({{}, {}, linesOf(at, int(raw.size()) - 1), true});
}

} // namespace

QString noteSectionText(const QString &entry, const QString &lineEnd)
{
    int p[4];
    keyParts(entry, p);
    QString body = entry.mid(8);
    if (lineEnd != kCrLf)
        body.replace(kCrLf, lineEnd);
    QString out = QStringLiteral("<_") + noteKeyText(p[0], p[1], p[2], p[3]) + QStringLiteral("_>") + lineEnd + body;
    if (!body.endsWith(lineEnd))
        out += lineEnd;
    return out;
}

NotesFile readNotesFile(const QByteArray &bytes)
{
    NotesFile file;
    file.read = true;
    file.bytes = bytes;
    NotesReader(file).read();
    return file;
}

QByteArray notesFileBytes(const NotesFile &file, const NoteStore &store)
{
    // The file's sections that are still in the store, by key; the lines
    // that are no note follow the section they followed in the file (the
    // nearest one before them still kept), or come first.
    QHash<QString, int> sectionOf;
    QHash<int, QList<int>> linesAfter;
    int kept = -1;
    for (int i = 0; i < file.pieces.size(); ++i) {
        const NotesPiece &piece = file.pieces.at(i);
        if (piece.key.isEmpty()) {
            linesAfter[kept].append(i);
        } else if (store.contains(piece.key)) {
            sectionOf.insert(piece.key, i);
            kept = i;
        }
    }
    QString out;
    // A last line that had no line end gets one when more follows it.
    auto put = [&](const QString &text) {
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out += file.lineEnd;
        out += text;
    };
    for (const int i : linesAfter.value(-1))
        put(file.pieces.at(i).text);
    for (int n = 1; n <= store.count(); ++n) {
        const QString entry = store.item(n);
        const int i = sectionOf.value(entry.left(8), -1);
        if (i >= 0 && file.pieces.at(i).asRead && file.pieces.at(i).entry == entry)
            put(file.pieces.at(i).text);
        else
            put(noteSectionText(entry, file.lineEnd));
        if (i >= 0)
            for (const int l : linesAfter.value(i))
                put(file.pieces.at(l).text);
    }
    QByteArray bytes = encodeNotes(out, file.utf8);
    if (file.bom && file.utf8)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

NotesMerge mergeNotes(const NoteStore &base, const NoteStore &mine, const NoteStore &file,
                      const std::function<int(const NoteClash &)> &decide)
{
    // A note as the file holds it: the note box gives its last line no line
    // end, the file always does.
    auto asWritten = [](QString entry) {
        if (!entry.isEmpty() && !entry.endsWith(kCrLf))
            entry += kCrLf;
        return entry;
    };
    auto byKey = [&asWritten](const NoteStore &store) {
        QHash<QString, QString> out;
        for (int n = 1; n <= store.count(); ++n)
            out.insert(store.item(n).left(8), asWritten(store.item(n)));
        return out;
    };
    const QHash<QString, QString> was = byKey(base);
    const QHash<QString, QString> now = byKey(file);
    NotesMerge m;
    m.store = file;
    NoteStore &out = m.store;
    // Where this copy's note goes when the file does not hold it: after the
    // nearest note before it in this copy's order that the result holds,
    // else first.
    auto place = [&](int at, const QString &key, const QString &entry) {
        if (out.replace(key, entry))
            return;
        for (int n = at - 1; n >= 1; --n) {
            const QString before = mine.item(n).left(8);
            if (out.insertAfter(m.moved.value(before, before), key, entry))
                return;
        }
        out.insertBefore(1, key, entry);
    };
    // The first number of the key's section that no note here, in the file
    // or in this copy holds; empty when all 99 are taken.
    auto freeKey = [&](const QString &key) {
        int p[4];
        keyParts(key, p);
        for (int d = 1; d <= 99; ++d) {
            const QString k = noteKey8(p[0], p[1], p[2], d);
            if (!out.contains(k) && !mine.contains(k) && !now.contains(k))
                return k;
        }
        return QString();
    };
    auto clash = [&](const NoteClash &c) {
        const int choice = decide ? decide(c) : -1;
        if (choice < 0)
            m.undecided.append(c);
        return choice == 1;
    };

    // Notes this copy deleted.
    for (int n = 1; n <= base.count(); ++n) {
        const QString key = base.item(n).left(8);
        if (mine.contains(key) || !now.contains(key))
            continue;
        if (now.value(key) == was.value(key) || clash({key, base.item(n), QString(), now.value(key)}))
            out.remove(key);
    }
    // Notes this copy added or changed, in its own order.
    for (int n = 1; n <= mine.count(); ++n) {
        const QString entry = mine.item(n);
        const QString key = entry.left(8);
        const QString before = was.value(key);
        const QString theirs = now.value(key);
        if (asWritten(entry) == before || asWritten(entry) == theirs)
            continue;
        if (theirs == before) {
            place(n, key, entry);
            continue;
        }
        int p[4];
        keyParts(key, p);
        if (before.isEmpty() && p[3] >= 1) {
            // Added here and there under one number: both stay.
            const QString free = freeKey(key);
            if (!free.isEmpty()) {
                m.moved.insert(key, free);
                out.insertAfter(key, free, free + entry.mid(8));
                continue;
            }
        }
        if (clash({key, before, entry, theirs}))
            place(n, key, entry);
    }
    return m;
}

NotesFileLock::NotesFileLock(const QString &notesPath)
{
    // Beside the file the name leads to, so that copies reaching one notes
    // file through a symbolic link lock the same folder.
    const QFileInfo info(notesPath);
    const QString folder = info.exists() ? QFileInfo(info.canonicalFilePath()).absolutePath() : info.absolutePath();
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

NotesFileLock::~NotesFileLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool NotesFileLock::take(int boundMs)
{
    if (fd_ < 0 || held_)
        return true;
    const int fd = fd_;
    held_ = waiting::retry([fd] { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }, boundMs, 10);
    return held_;
}

void NotesFileLock::release()
{
    if (held_)
        ::flock(fd_, LOCK_UN);
    held_ = false;
}

} // namespace vt
