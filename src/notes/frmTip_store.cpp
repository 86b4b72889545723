// The notes window's store: the note box's text, the key of the note shown,
// adding, deleting and stepping through entries, and the notes file.
#include "notes/frmTip.h"
#include "notes/frmTip_detail.h"

#include "platform/answers.h"
#include "platform/conversions.h"
#include "platform/ctlcolor.h"
#include "platform/errors.h"
#include "platform/filesave.h"
#include "platform/msgbox.h"
#include "platform/progfolder.h"
#include "platform/settings.h"
#include "sheet/spreadsheet.h"
#include "platform/timers.h"
#include "shell/modApi.h"
#include "shell/modBusy.h"
#include "shell/modFileOperations.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStatus.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace vt {

using namespace tipdetail;

// --- the note box's text, with CR LF between lines as the store keeps it ---

QString frmTip::noteBoxText() const
{
    // The raw text: the plain-text view would turn no-break spaces into blanks.
    QString t = txtNotex->document()->toRawText();
    t.replace(QChar::ParagraphSeparator, u'\n');
    return t.replace(u'\n', kCrLf);
}

void frmTip::setNoteBoxText(const QString &crlfText)
{
    txtNotex->setPlainText(QString(crlfText).replace(kCrLf, QStringLiteral("\n")));
}

void frmTip::noteChanged()
{
    if (!Filling) {
        // The box holds at most noteMax characters, each line break counting two.
        const QString text = noteBoxText();
        const int over = int(text.size()) - noteMax;
        if (over > 0) {
            const bool was = Filling;
            Filling = true;
            QTextCursor c = txtNotex->textCursor();
            for (int i = 0; i < over && c.position() > 0; ++i)
                c.deletePreviousChar();
            Filling = was;
        }
    }
    setNotDirty(1);
    updNotBtns();
}

// --- the key ---

void frmTip::setNotKey(int a, int b, int c, int d)
{
    NotesSta &s = NotesState;
    s.KeyPart[3] = int16_t(a);
    s.KeyPart[2] = int16_t(b);
    s.KeyPart[1] = int16_t(c);
    s.KeyPart[0] = int16_t(d);
}

void frmTip::savNotKey()
{
    for (int i = 0; i < 4; ++i)
        NotesState.SavedPart[i] = NotesState.KeyPart[i];
}

void frmTip::rstNotKey()
{
    for (int i = 0; i < 4; ++i)
        NotesState.KeyPart[i] = NotesState.SavedPart[i];
}

void frmTip::zapNotKey()
{
    NotesSta &s = NotesState;
    for (int16_t &p : s.KeyPart)
        p = 0;
    s.NoteKey8 = QStringLiteral("00000000");
    s.NoteKeyText = QStringLiteral("0.0.0.0");
    s.KeyParseErr = 0;
    s.NoteIndex = 1;
}

void frmTip::makNotKey()
{
    NotesSta &s = NotesState;
    const int16_t *p = s.KeyPart;
    s.NoteKey8 = noteKey8(p[3], p[2], p[1], p[0]);
    s.NoteKeyText = noteKeyText(p[3], p[2], p[1], p[0]);
    s.UserNote = p[0] >= 1;
    s.UserEdit = s.EditOn && s.UserNote;
    KeyLocked = p[3] + p[2] + p[1] == 297 && !s.DevMode;
}

void frmTip::getNotKey(int n)
{
    NotesState.PrevKey8 = NotesState.NoteKey8;
    int parts[4];
    partsOf(Notes.item(n), parts);
    setNotKey(parts[0], parts[1], parts[2], parts[3]);
    makNotKey();
}

void frmTip::txt2Key(const QString &text)
{
    NotesSta &s = NotesState;
    s.PrevKey8 = s.NoteKey8;
    s.KeyParseErr = parseKeyText(text, s.KeyPart) ? 0 : 1;
    const QString keep = s.NoteKeyText;
    makNotKey();
    s.NoteKeyText = keep;
}

// --- entries ---

QString frmTip::makNotEntry() const
{
    return NotesState.NoteKey8 + QStringLiteral("<:") + txtRefex->text() + QStringLiteral(":>") + kCrLf + noteBoxText();
}

void frmTip::seeNotEntry()
{
    const QString entry = Notes.item(NotesState.NoteIndex);
    QString ref;
    const qsizetype q1 = entry.indexOf(QStringLiteral("<:"), 8);
    if (q1 >= 0) {
        const qsizetype q2 = entry.indexOf(QStringLiteral(":>"), q1 + 2);
        if (q2 >= 0)
            ref = entry.mid(q1 + 2, q2 - q1 - 2);
    }
    // The note starts on the line after the reference line, whatever stood
    // around the reference marks.
    const qsizetype eol = entry.indexOf(kCrLf, 8);
    const QString note = eol >= 0 ? entry.mid(eol + 2) : QString();
    const bool was = Filling;
    Filling = true;
    txtRefex->setText(ref);
    setNoteBoxText(note);
    Filling = was;
    getNotKey(NotesState.NoteIndex);
}

void frmTip::updNotEntry()
{
    NotesSta &s = NotesState;
    makNotKey();
    if (Notes.isEmpty()) {
        zapNotKey();
        Notes.add(s.NoteKey8, makNotEntry());
        s.NoteIndex = 1;
    } else {
        const QString entry = makNotEntry();
        Notes.remove(s.NoteKey8);
        if (Notes.isEmpty()) {
            Notes.add(s.NoteKey8, entry);
            s.NoteIndex = 1;
        } else if (s.NoteIndex >= 1 && s.NoteIndex <= Notes.count()) {
            Notes.insertBefore(s.NoteIndex, s.NoteKey8, entry);
        } else {
            Notes.add(s.NoteKey8, entry);
        }
    }
    s.EntryDirty = false;
    s.StoreDirty = true;
}

void frmTip::addNotRef()
{
    const QString k = kind(NotesState.UserNote);
    const QString key = QStringLiteral("{") + NotesState.NoteKeyText + u'}';
    const bool was = Filling;
    Filling = true;
    txtRefex->setText(QStringLiteral("New ") + k + QStringLiteral(" Reference Added ") + key);
    setNoteBoxText(QStringLiteral("New ") + k + QStringLiteral(" Chapter Added ") + key);
    Filling = was;
}

void frmTip::addFirstNot()
{
    zapNotKey();
    makNotKey();
    addNotRef();
    Notes.add(QStringLiteral("00000000"), makNotEntry());
    NotesState.StoreNew = true;
}

void frmTip::addNotSect(int level, int mode)
{
    NotesSta &s = NotesState;
    const bool was = Filling;
    Filling = true;
    makNotKey();
    const bool levelOk = level >= 0 && level <= 3;
    if (levelOk && ((mode == 0 && s.KeyPart[level] >= 99) || (mode != 0 && s.KeyPart[level] > 99))) {
        MsgBox(QStringLiteral("You have to many rUvuzu already...!\r\nOnly 99 rUvuzu per section are allowed.\r\n"
                              "Your current section is {")
                   + s.NoteKeyText + u'}',
               kBox);
        Filling = was;
        return;
    }
    if (mode == 0 && levelOk) {
        ++s.KeyPart[level];
        for (int i = 0; i < level; ++i)
            s.KeyPart[i] = 0;
    }
    makNotKey();
    addNotRef();
    const QString entry = s.NoteKey8 + QStringLiteral("<:") + txtRefex->text() + QStringLiteral(":>") + kCrLf + noteBoxText();
    bool added = false;
    if (!Notes.contains(s.NoteKey8)) {
        // Placed after the note shown before; when that one is gone, at the end.
        added = Notes.insertAfter(s.PrevKey8, s.NoteKey8, entry) || Notes.add(s.NoteKey8, entry);
    }
    s.NoteIndex = int16_t(Notes.position(s.NoteKey8));
    if (added) {
        s.EditOn = true;
        seeCurNot();
    } else {
        seeCurNot();
        MsgBox(QStringLiteral("Section {") + s.NoteKeyText
                   + QStringLiteral("} Already Exists..!\r\nScroll to the end with blue <Down> button\r\n"
                                    "until you reach the end, then click on <Add>,\r\n"
                                    "or keep clinking on <Add> until end is reached.  "),
               kBox);
    }
    Filling = was;
}

void frmTip::delNotEntry(int level, int mode)
{
    (void)level;
    NotesSta &s = NotesState;
    if (mode == 0) {
        getNotKey(s.NoteIndex);
        if (s.NoteIndex == 0) {
            zapNotKey();
            s.NoteIndex = 0;
        } else if (s.NoteIndex == 1) {
            Notes.removeAt(1);
            s.NoteIndex = Notes.isEmpty() ? 0 : 1;
        } else {
            Notes.removeAt(s.NoteIndex);
            --s.NoteIndex;
        }
        if (!Filling)
            s.EntryDirty = s.StoreDirty = true;
    } else {
        makNotKey();
        Notes.remove(s.NoteKey8);
        --s.NoteIndex;
        if (s.NoteIndex < 0)
            s.NoteIndex = 1;
        s.StoreDirty = true;
    }
}

void frmTip::seeNotList(int direction, int level)
{
    if (level < 0 || level > 3)
        return;
    NotesSta &s = NotesState;
    int16_t kept[4];
    for (int i = 0; i < 4; ++i)
        kept[i] = s.KeyPart[i];
    if (direction == 0)
        s.KeyPart[level] = int16_t(std::max(0, s.KeyPart[level] - 1));
    else if (direction == 1)
        s.KeyPart[level] = int16_t(std::min(99, s.KeyPart[level] + 1));
    for (int i = 0; i < level; ++i)
        s.KeyPart[i] = 0;
    makNotKey();
    if (const int at = Notes.position(s.NoteKey8)) {
        s.NoteIndex = int16_t(at);
        return;
    }
    QString text = QStringLiteral("End of ") + kind(s.UserNote) + QStringLiteral(" rUvuzu...!");
    if (SoftTest)
        text += QStringLiteral(" {") + s.NoteKeyText + QStringLiteral("} ");
    if (s.UserNote)
        text += kCrLf + QStringLiteral("To add your own rUvuzu, click on <Add>  ");
    MsgBox(text, kBox);
    for (int i = 0; i < 4; ++i)
        s.KeyPart[i] = kept[i];
    makNotKey();
}

// --- the file ---

QString frmTip::notesPath() const { return programFolder() + u'/' + kNotesFile; }

bool frmTip::LoadTips(const QString &path)
{
    NotesSta &s = NotesState;
    s.KeyParseErr = 0;
    notesFile_ = NotesFile();
    if (path.isEmpty() || !QFileInfo(path).isFile() || !filExist(path))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    notesFile_ = readNotesFile(file.readAll());
    file.close();
    Notes = notesFile_.store;
    noteMax = std::max(noteMax, notesFile_.noteMax);
    // The key is left on the last section read, as reading it line by line
    // leaves it.
    if (!notesFile_.lastKeyText.isEmpty())
        txt2Key(notesFile_.lastKeyText);
    s.KeyParseErr = 0;
    s.InSection = false;
    s.NoteIndex = int16_t(Notes.count());
    if (notesFile_.errors.lines > 0)
        askFmtErrs();
    if (!notesFile_.duplicates.isEmpty())
        seeDupNotes();
    return true;
}

void frmTip::seeDupNotes()
{
    constexpr int kShown = 8;
    const QStringList &dups = notesFile_.duplicates;
    QString text = QStringLiteral("The rUvuzu file holds ") + QString::number(dups.size())
        + (dups.size() == 1 ? QStringLiteral(" section") : QStringLiteral(" sections"))
        + QStringLiteral(" under a number that an earlier section already has:");
    for (int i = 0; i < dups.size() && i < kShown; ++i)
        text += kCrLf + dups.at(i);
    if (dups.size() > kShown)
        text += kCrLf + QStringLiteral("and ") + QString::number(dups.size() - kShown) + QStringLiteral(" more");
    text += kCrLf + kCrLf + notesPath();
    MsgBox(text, kBox);
}

void frmTip::askFmtErrs()
{
    static const char *const names[3] = {"Section ID Numbers", "Reference Line", "Title Line"};
    const NotesFile::FormatErrors &errs = notesFile_.errors;
    const int kind = errs.kind;
    QString why;
    if (kind == 1)
        why = QString::fromLatin1(names[0]) + QStringLiteral(" - format example: <_nn.nn.nn.nn_>");
    else if (kind == 2)
        why = QString::fromLatin1(names[1]) + QStringLiteral(" - format example: <:your refence text:>");
    else if (kind == 9)
        why = QStringLiteral("Input Line Size - maximum allowed (") + QString::number(kNoteLineMax)
            + QStringLiteral(") characters.");
    // A line of a damaged file can be long and hold anything: the box shows
    // its start, in characters that can be read.
    QString shown = errs.line.left(kNoteLineMax);
    for (QChar &c : shown)
        if ((c.category() == QChar::Other_Control && c != u'\t') || c.category() == QChar::Other_Format
            || c.category() == QChar::Other_NotAssigned || c.isSurrogate())
            c = u'?';
    QString text = QStringLiteral("Format Error on Line Number (") + QString::number(errs.lineNumber)
        + QStringLiteral(")  ") + kCrLf + QStringLiteral("Invalid ") + why + kCrLf + QStringLiteral("Input Was: ''")
        + shown + QStringLiteral("''") + kCrLf + QStringLiteral("Number of valid sections added: (")
        + QString::number(Notes.count()) + u')' + kCrLf;
    text += QStringLiteral("Number of lines that could not be read: (") + QString::number(errs.lines) + u')' + kCrLf
        + QStringLiteral("Continue Anyway..?");
    if (MsgBox(text, vbYesNo | vbDefaultButton1 | vbSystemModal | vbMsgBoxSetForeground) == vbNo) {
        // The program ends here; its instance record must not stay "running".
        trapErrors([] { savAppEnd(); });
        endProgram(0);
    }
}

QString frmTip::notesText()
{
    QString out;
    for (int n = 1; n <= Notes.count(); ++n)
        out += noteSectionText(Notes.item(n), kCrLf);
    return out;
}

QByteArray frmTip::notesFileBytes() const { return vt::notesFileBytes(notesFile_, Notes); }

namespace {

// How long a save waits for another copy to finish writing the notes file
// before it asks whether to wait on.
constexpr int kLockWaitMs = 10000;
// Rounds of questions about notes changed both here and in the file. The
// file is read again after each round (it was free for others meanwhile),
// and a note changed there once more is asked about again.
constexpr int kAskRounds = 4;

// The text between a reference line's marks.
QString refOf(const QString &entry)
{
    const qsizetype q1 = entry.indexOf(QStringLiteral("<:"), 8);
    const qsizetype q2 = q1 >= 0 ? entry.indexOf(QStringLiteral(":>"), q1 + 2) : -1;
    return q2 >= 0 ? entry.mid(q1 + 2, q2 - q1 - 2) : QString();
}

// Asks which version of a note that this copy and the file both changed is
// to stay; the default keeps the file's. True takes this copy's.
bool askClash(const NoteClash &c, const QString &path)
{
    int p[4];
    partsOf(c.key, p);
    const QString note = QStringLiteral("rUvuzu {") + noteKeyText(p[0], p[1], p[2], p[3]) + u'}';
    const QString since = QStringLiteral(" the rUvuzu file since this copy of Vantrell last read or saved it "
                                         "(another copy has, or someone by hand), and you have ");
    QString text;
    if (c.base.isEmpty())
        text = note + QStringLiteral(" has been added to") + since + QStringLiteral("added it here too.");
    else if (c.file.isEmpty())
        text = note + QStringLiteral(" has been deleted from") + since + QStringLiteral("changed it here.");
    else if (c.mine.isEmpty())
        text = note + QStringLiteral(" has been changed in") + since + QStringLiteral("deleted it here.");
    else
        text = note + QStringLiteral(" has been changed in") + since + QStringLiteral("changed it here too.");
    text += kCrLf + kCrLf;
    if (!c.file.isEmpty())
        text += QStringLiteral("In the file: ") + refOf(c.file) + kCrLf;
    if (!c.mine.isEmpty())
        text += QStringLiteral("Yours: ") + refOf(c.mine) + kCrLf;
    text += kCrLf;
    if (c.mine.isEmpty())
        text += QStringLiteral("Delete it from the file?");
    else if (c.file.isEmpty())
        text += QStringLiteral("Put yours back into the file?");
    else
        text += QStringLiteral("Replace the file's with yours?");
    text += QStringLiteral(" No keeps the file's.") + kCrLf + kCrLf + path;
    return MsgBox(text, vbYesNo | vbExclamation | vbDefaultButton2 | vbSystemModal | vbMsgBoxSetForeground) == vbYes;
}

} // namespace

frmTip::NotesSaved frmTip::writeNotesFile(const QString &path, QHash<QString, QString> &moved, QString &why)
{
    NotesSta &s = NotesState;
    // The answers given, each for the file's version of the note it was
    // asked about.
    struct Decided {
        QString file;
        bool mine;
    };
    QHash<QString, Decided> decided;
    for (int round = 0;; ++round) {
        // Copies sharing the folder read, merge and write one at a time, so
        // that none writes over a note another has just saved.
        NotesFileLock lock(path);
        while (!lock.take(kLockWaitMs)) {
            const QString text = QStringLiteral("Another copy of Vantrell is writing the rUvuzu file:") + kCrLf + path
                + kCrLf + kCrLf + QStringLiteral("Retry waits for it again; Cancel leaves your rUvuzu changes unsaved.");
            if (MsgBox(text, vbRetryCancel | vbExclamation | vbDefaultButton2 | vbSystemModal | vbMsgBoxSetForeground)
                != vbRetry)
                return NotesSaved::Cancelled;
        }
        // The file as it is now. One that is gone gets this copy's notes
        // whole, as one never read does.
        const QFileInfo info(path);
        QByteArray bytes;
        moved.clear();
        QByteArray disk;
        if (info.isFile()) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                why = QStringLiteral("It cannot be read: ") + f.errorString();
                return NotesSaved::Failed;
            }
            disk = f.readAll();
            if (f.error() != QFileDevice::NoError) {
                why = QStringLiteral("It cannot be read: ") + f.errorString();
                return NotesSaved::Failed;
            }
        }
        if (!info.isFile() || (notesFile_.read && disk == notesFile_.bytes)) {
            bytes = notesFileBytes();
        } else {
            const NotesFile now = readNotesFile(disk);
            const NotesMerge merged = mergeNotes(notesFile_.store, Notes, now.store, [&decided](const NoteClash &c) {
                const auto it = decided.constFind(c.key);
                return it != decided.cend() && it->file == c.file ? int(it->mine) : -1;
            });
            if (!merged.undecided.isEmpty() && round < kAskRounds) {
                // No other copy waits while the user decides.
                lock.release();
                for (const NoteClash &c : merged.undecided)
                    decided.insert(c.key, {c.file, askClash(c, path)});
                continue;
            }
            bytes = vt::notesFileBytes(now, merged.store);
            moved = merged.moved;
        }
        // With no notes file yet there is nothing to keep a copy of.
        if (chkBackup->isChecked() && info.exists()) {
            QString name = path;
            while (QFileInfo::exists(name)) {
                ++s.BackupCount;
                name = path.left(path.size() - 4) + Format(s.BackupCount, QStringLiteral("000")) + u'.' + path.right(3);
            }
            QFile original(path);
            if (!original.copy(name)) {
                why = QStringLiteral("Its backup copy ") + name + QStringLiteral(" cannot be made: ") + original.errorString();
                return NotesSaved::Failed;
            }
        }
        try {
            writeWholeFile(path, bytes);
        } catch (const RtError &e) {
            why = e.description;
            return NotesSaved::Failed;
        }
        notesFile_ = readNotesFile(bytes);
        return NotesSaved::Written;
    }
}

void frmTip::savNots()
{
    NotesSta &s = NotesState;
    updNotEntry();
    const QString path = notesPath();
    QHash<QString, QString> moved;
    QString why;
    const NotesSaved saved = writeNotesFile(path, moved, why);
    if (saved != NotesSaved::Written) {
        if (saved == NotesSaved::Failed)
            MsgBox(QStringLiteral("Error in saving rUvuzu file...!") + kCrLf + path + kCrLf + kCrLf + why, kBox);
        s.StoreDirty = true;
        return;
    }
    // This copy now holds the file as written, with the notes other copies
    // saved into it; the note shown stays shown, under its new key if it
    // moved.
    Notes = notesFile_.store;
    noteMax = std::max(noteMax, notesFile_.noteMax);
    const int at = Notes.position(moved.value(s.NoteKey8, s.NoteKey8));
    if (at > 0)
        s.NoteIndex = int16_t(at);
    else
        s.NoteIndex = int16_t(std::clamp(int(s.NoteIndex), Notes.isEmpty() ? 0 : 1, Notes.count()));
    s.StoreNew = s.EntryDirty = s.StoreDirty = false;
    updNotBtns();
}

void frmTip::seeNoNotsFile()
{
    zapNotKey();
    const bool was = Filling;
    Filling = true;
    txtRefex->setText(QStringLiteral("Error - rUvuzu file missing"));
    setNoteBoxText(QStringLiteral("Help rUvuzu file is mising...\r\n\r\nDirectory Location,\r\n''") + programFolder()
                   + QStringLiteral("''\r\n\r\nMissing File Name,\r\n''") + kNotesFile
                   + QStringLiteral("''\r\n\r\nFor help, ask whoever installed Vantrell for you,\r\n"
                                    "or try to find the missing file.\r\n"
                                    "You can always download a new copy of this software\r\nfrom ''")
                   + resourcesFolder() + QStringLiteral("''"));
    Filling = was;
    updNotEntry();
    // The explanation is no change of the user's: a notes file that turns
    // up before the next save does not get it.
    notesFile_.store = Notes;
    NotesState.NoteIndex = 1;
    NotesState.StoreDirty = false;
}

} // namespace vt
