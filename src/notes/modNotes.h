// The notes (rUvuzu): their four-part keys, the key state the notes window
// works on, the ordered store of entries and the lines of the notes file.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace vt {

inline const QString kNotesFile = QStringLiteral("vantnots.ini");
inline const QString kCrLf = QStringLiteral("\r\n");
// Longest line of the notes file, and most text of one section.
constexpr int kNoteLineMax = 500;
constexpr int kSectionTextMax = 10000;

// Key state of the notes window. KeyPart is stored backwards: [3] = a ... [0] = d,
// the index being the level that moves and additions change.
struct NotesSta {
    int16_t KeyPart[4] = {};
    int16_t SavedPart[4] = {};
    QString NoteKey8 = QStringLiteral("00000000");
    QString NoteKeyText = QStringLiteral("0.0.0.0");
    QString PrevKey8;
    int16_t NoteIndex = 0;
    int16_t KeyParseErr = 0;
    bool InSection = false;
    int16_t BackupCount = 0;
    bool EntryDirty = false;
    bool StoreDirty = false;
    bool StoreNew = false;
    bool UserNote = false;
    bool EditOn = false;
    bool UserEdit = false;
    bool DevMode = false;
};
inline NotesSta NotesState;

// "60000100" of the parts 60.0.1.0 (parts given a first).
QString noteKey8(int a, int b, int c, int d);
// "60.0.1.0".
QString noteKeyText(int a, int b, int c, int d);
// Parses a key text "a.b.c.d" into parts[3..0]. False (parts untouched) when
// it is not well formed: nothing before the first dot, fewer than three dots,
// or a part outside 0 to 99.
bool parseKeyText(const QString &text, int16_t parts[4]);
// A title line "<_a.b.c.d_>" (other characters around it ignored); keyText
// gets the text between the marks.
bool isTitleLine(const QString &line, QString *keyText = nullptr);
// A reference line "<:text:>".
bool isRefLine(const QString &line);
// A text line that holds what looks like a broken title mark.
bool hasTitleMark(const QString &line);

// The ordered store of entries. Each entry starts with its eight-digit key,
// which is also its collection key; keys are unique and positions count from 1.
class NoteStore {
public:
    int count() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.isEmpty(); }
    // Entry n (1 to count); empty outside.
    QString item(int n) const;
    bool contains(const QString &key) const { return keys_.contains(key); }
    // Position of the entry under key, 0 when none.
    int position(const QString &key) const;
    // Appends; false when the key is taken.
    bool add(const QString &key, const QString &entry);
    // Inserts before position n (1 to count); false when the key is taken.
    bool insertBefore(int n, const QString &key, const QString &entry);
    // Inserts right after the entry under afterKey; false when the key is
    // taken or afterKey is not there.
    bool insertAfter(const QString &afterKey, const QString &key, const QString &entry);
    bool remove(const QString &key);
    bool removeAt(int n);
    // Gives the entry under key a new text in its place; false when none.
    bool replace(const QString &key, const QString &entry);
    void clear();

private:
    QList<QString> entries_;
    QHash<QString, bool> keys_;
};

// One piece of the notes file as read, in file order: a section stored as a
// note, or lines that are no note (before the first section, sections the
// reader could not take, an earlier section under a taken system key).
struct NotesPiece {
    QString key;        // empty: lines that are no note
    QString entry;      // the entry the section gave when read
    QString text;       // the lines as they stood, with their own line ends
    bool asRead = true; // false: the section went under another key
};

// The notes file as it was read: its bytes, its own form, its pieces and the
// store of the notes it gives, and what the reader found wrong with it.
struct NotesFile {
    bool read = false; // false: there was no file
    QByteArray bytes;
    bool utf8 = false;
    bool bom = false;
    QString lineEnd = kCrLf; // those of its first line
    QList<NotesPiece> pieces;
    NoteStore store;
    // A second section under a key an earlier one has: what became of each.
    QStringList duplicates;
    // Format errors: the first one, and how many lines could not be read.
    struct FormatErrors {
        int lines = 0;
        int lastLine = 0;
        int kind = 0; // 1 key, 2 reference line, 9 line too long
        int lineNumber = 0;
        QString line;
    } errors;
    // Most characters of a note as read (a section cut at the limit carries
    // the reader's remark beyond it).
    int noteMax = kSectionTextMax;
    // The key text of the last title line whose key could be read.
    QString lastKeyText;
};

// One entry as a section of the notes file, every line ended by lineEnd.
QString noteSectionText(const QString &entry, const QString &lineEnd);

// Reads the bytes of a notes file; asks nothing.
NotesFile readNotesFile(const QByteArray &bytes);

// What a save writes: the store in the form of the file it was read from.
// The lines that are no note stay where they stood (after the section they
// followed), a section read and not changed is written as it stood, a new
// or changed one in the file's line ends; a byte order mark stays. Without
// a file read, every note in CR LF.
QByteArray notesFileBytes(const NotesFile &file, const NoteStore &store);

// One note this copy and the file have both changed since the file was read,
// each its own way. An empty entry: deleted on that side (or, for the base,
// not there yet).
struct NoteClash {
    QString key;
    QString base;
    QString mine;
    QString file;
};

// The file's notes as they are now with this copy's own changes since it read
// the file (base) written into them: its new, changed and deleted notes.
// Every other note of the file stays as the file has it. A user note that
// this copy and the file have each added under one key, with different
// texts, keeps the file's there and this copy's moves to the first free
// number of its section. Any other note that both changed is a clash, which
// `decide` settles: 1 takes this copy's, 0 the file's, -1 not decided yet.
struct NotesMerge {
    NoteStore store;
    // This copy's notes that moved to another key: old key to new.
    QHash<QString, QString> moved;
    // Clashes left undecided; the file's version stands for them.
    QList<NoteClash> undecided;
};
NotesMerge mergeNotes(const NoteStore &base, const NoteStore &mine, const NoteStore &file,
                      const std::function<int(const NoteClash &)> &decide);

// Held by a copy while it reads, merges and writes the notes file, so that
// copies sharing a program folder save one after the other. An flock on
// the folder that holds the file: the file itself is replaced at each save,
// so a lock on it would not outlast one. The kernel drops it with the
// process, however that ends.
class NotesFileLock {
public:
    explicit NotesFileLock(const QString &notesPath);
    ~NotesFileLock();
    NotesFileLock(const NotesFileLock &) = delete;
    NotesFileLock &operator=(const NotesFileLock &) = delete;
    // Takes the lock, waiting at most boundMs with the windows painted.
    // True when held, and when the folder cannot be opened to lock at all
    // (a save then goes on as it would without other copies).
    bool take(int boundMs);
    void release();

private:
    int fd_ = -1;
    bool held_ = false;
};

// The bytes of the notes file as text: UTF-8 when they are valid UTF-8, else
// code page 1252; utf8 tells which.
QString decodeNotes(const QByteArray &bytes, bool &utf8);
// Text back to bytes: UTF-8 when utf8 or when a character has no code page
// 1252 byte, else code page 1252.
QByteArray encodeNotes(const QString &text, bool utf8);

} // namespace vt
