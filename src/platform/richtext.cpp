// The rich-text box itself: its text and selection in the platform's
// positions, the edit commands and the clipboard, and its events. Files and
// RTF strings are in richtext_files.cpp, the selection formats in
// richtext_formats.cpp, lines and page formatting in richtext_layout.cpp.
#include "platform/richtext.h"
#include "platform/richtext_append.h"
#include "platform/richtext_parts.h"

#include "platform/errors.h"
#include "platform/rtfmodel.h"
#include "platform/rtfreader.h"
#include "platform/rtfwriter.h"

#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace vt {

namespace {

// The clipboard types that carry RTF. Pasting tries them in this order and takes the first whose
// bytes look like RTF; copying puts the same RTF bytes under every one of them.
const char *const kRtfMimeTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// Turns document text into box form: a line separator becomes one \v and a paragraph separator
// becomes CR LF, so "ab", break, "c" reads "ab\r\nc", five characters. Text() and SelText() both
// pass through here.
QString boxText(QString s)
{
    for (QChar &c : s) {
        if (c == QChar::LineSeparator)
            c = QChar('\v');
    }
    return s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu); // the owner shows its own menu on MouseDown
    QTextOption opt = document()->defaultTextOption();
    // Default tab stops every 720 twips (half an inch), converted to pixels through
    // rtf::kTwipsPerPixel.
    opt.setTabStopDistance(720 / rtf::kTwipsPerPixel);
    document()->setDefaultTextOption(opt);
    document()->setDefaultFont(font());
    keepPaged();
    // Per edit: the counted display lines from the changed position on are dropped, and aligned_
    // is kept up to date. aligned_ is only ever set back to false by a change that replaces the
    // whole text.
    connect(document(), &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        forgetLinesFrom(from);
        // Only the changed paragraphs are looked at, and nothing once an
        // aligned one was seen, so typing costs next to nothing here.
        if (from == 0 && added >= document()->characterCount() - 1)
            aligned_ = false; // a whole new text
        if (aligned_)
            return;
        // The block after the last changed one, so the loop visits only the paragraphs this edit
        // touched.
        const QTextBlock end = document()->findBlock(from + added).next();
        // Alignment bits other than left and leading (right, centre, justify, trailing) mark the
        // text as aligned; the loop stops at the first such paragraph.
        for (QTextBlock b = document()->findBlock(from); b.isValid() && b != end && !aligned_; b = b.next())
            aligned_ = (b.blockFormat().alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft & ~Qt::AlignLeading) != 0;
    });
    // After any change, the page layout FormatRange keeps is dropped and the no-wrap width is
    // fitted again before Change is emitted.
    connect(document(), &QTextDocument::contentsChanged, this, [this] {
        page_.reset();
        fitNoWrapWidth();
        emit Change();
    });
    // Both signals go through emitSelChange, which emits SelChange only when the box start or
    // length actually differs.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::emitSelChange);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::emitSelChange);
    updateSelectionColors();
}

RichTextBox::~RichTextBox()
{
    // The base class destroys the document later; nothing may reach us then.
    disconnect(document(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
}

void RichTextBox::flushHeld() const
{
    // The writer itself works through this box: it must not call itself.
    if (!heldWriter_ || writingHeld_)
        return;
    // The flag makes a nested call from inside the writer return at once. The Reset guard clears
    // it on every way out, an exception included.
    writingHeld_ = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{writingHeld_};
    heldWriter_();
}

// --- positions ------------------------------------------------------------

int RichTextBox::docToBox(int doc) const
{
    // Each earlier paragraph break is one document position but two box positions (CR LF), so the
    // block number is added. For "ab", break, "c", document position 3 ('c') is box 4. A position
    // past the last block uses the last block's number.
    const QTextBlock b = document()->findBlock(doc);
    return doc + (b.isValid() ? b.blockNumber() : document()->blockCount() - 1);
}

// Binary search for the last block whose box start (position plus block number) is at or before
// `box`. `box` is clamped to 0..TextLength() first.
int RichTextBox::boxToDoc(int box, bool roundUp) const
{
    const QTextDocument *doc = document();
    box = std::clamp(box, 0, TextLength());
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        // Rounding mid up lets `lo = mid` always make progress.
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= box)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock b = doc->findBlockByNumber(lo);
    const int offset = box - (b.position() + lo);
    const int len = b.length() - 1;
    if (offset <= len)
        return b.position() + offset;
    // Offset len + 1 is the box position between CR and LF. For "ab", break, "c", box 3 gives 3
    // (start of "c") with roundUp and 2 (end of "ab") without.
    return roundUp ? b.position() + len + 1 : b.position() + len; // between CR and LF
}

// Returns a copy whose anchor is the selection start and whose position is its end, whichever way
// the user selected.
QTextCursor RichTextBox::selectionCursor() const
{
    QTextCursor c = textCursor();
    const int a = c.selectionStart();
    const int b = c.selectionEnd();
    if (a != b) {
        c.setPosition(a);
        c.setPosition(b, QTextCursor::KeepAnchor);
    }
    return c;
}

QString RichTextBox::Text() const
{
    flushHeld();
    QString out;
    // TextLength() is exactly the size of the joined text, so one reservation suffices.
    out.reserve(TextLength());
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        if (b != document()->begin())
            out += QStringLiteral("\r\n");
        out += b.text();
    }
    return boxText(out);
}

// The text gets the box's default font as its character format, the undo history is cleared, and
// the caret goes to the start.
void RichTextBox::SetText(const QString &text)
{
    flushHeld();
    const rtf::CharFormat f = rtf::fromQt(QTextCharFormat(), document()->defaultFont());
    rtf::fillDocument(document(), richtext::plainModel(text, f));
    document()->clearUndoRedoStacks();
    setTextCursor(QTextCursor(document()));
}

int RichTextBox::TextLength() const
{
    flushHeld();
    // characterCount() counts one final separator, hence the -1; each of the blockCount() - 1
    // breaks counts once more as CR LF. For "ab", break, "c": 5 - 1 + 2 - 1 = 5.
    return document()->characterCount() - 1 + document()->blockCount() - 1;
}

int RichTextBox::SelStart() const
{
    flushHeld();
    return docToBox(textCursor().selectionStart());
}

void RichTextBox::SetSelStart(int pos)
{
    flushHeld();
    if (pos < 0)
        vt::raise(380);
    QTextCursor c = textCursor();
    // Rounding down puts a position between CR and LF at the end of its paragraph.
    const int d = boxToDoc(pos, false);
    if (!c.hasSelection() && c.position() == d)
        return; // keep the typing format set at the caret
    c.setPosition(d);
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    flushHeld();
    const QTextCursor c = textCursor();
    // The difference of box positions, so a selected paragraph break counts as two.
    return docToBox(c.selectionEnd()) - docToBox(c.selectionStart());
}

void RichTextBox::SetSelLength(int length)
{
    flushHeld();
    if (length < 0)
        vt::raise(380);
    QTextCursor c = textCursor();
    const int start = c.selectionStart();
    c.setPosition(start);
    // The end is rounded up, so a length that ends between CR and LF takes the whole break.
    c.setPosition(boxToDoc(docToBox(start) + length, true), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QString RichTextBox::SelText() const
{
    flushHeld();
    return boxText(textCursor().selectedText());
}

namespace {

// Writes `text` at the cursor: CR LF, CR or LF start a new paragraph, a
// vertical tab breaks the line.
void insertBoxText(QTextCursor &c, const QString &text)
{
    // Writes the text between two breaks: \v becomes a line separator, and paragraph separators
    // are dropped so only insertBlock() starts paragraphs.
    qsizetype start = 0;
    auto piece = [&](qsizetype end) {
        QString s = text.mid(start, end - start);
        s.replace(QChar('\v'), QChar::LineSeparator);
        s.remove(QChar::ParagraphSeparator);
        if (!s.isEmpty())
            c.insertText(s);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == QChar('\r') || ch == QChar('\n')) {
            piece(i);
            c.insertBlock();
            // CR LF makes one paragraph break, and a lone CR or LF makes one too. "a\r\nb\rc"
            // gives three paragraphs.
            if (ch == QChar('\r') && i + 1 < text.size() && text[i + 1] == QChar('\n'))
                ++i;
            start = i + 1;
        }
    }
    piece(text.size());
}

} // namespace

void RichTextBox::SetSelText(const QString &text)
{
    flushHeld();
    QTextCursor c = textCursor();
    // One edit block, so one Undo removes the deletion and the insertion together.
    c.beginEditBlock();
    if (c.hasSelection()) {
        // The replacement takes the format of the first replaced character.
        const QTextCharFormat f = selectionCursor().charFormat();
        c.removeSelectedText();
        // The format read before the deletion is set on the cursor, so the inserted text takes it.
        c.setCharFormat(f);
    }
    insertBoxText(c, text);
    c.endEditBlock();
    setTextCursor(c);
}

void appendAtEnd(RichTextBox *box, const QString &text)
{
    if (text.isEmpty())
        return;
    const QTextCursor user = box->textCursor();
    // With a bare caret at the end, the appended text takes the caret's typing format; otherwise
    // it takes the format already at the end. A separate cursor does the insertion, so the user's
    // cursor is never used to write.
    const bool caretAtEnd = !user.hasSelection() && user.atEnd();
    QTextCursor end(box->document());
    end.movePosition(QTextCursor::End);
    end.setCharFormat(caretAtEnd ? user.charFormat() : end.charFormat());
    end.beginEditBlock();
    insertBoxText(end, text);
    end.endEditBlock();
    // A selection that reached the end by its anchor would grow with the
    // text: it is put back as it was.
    if (!caretAtEnd) {
        const QTextCursor now = box->textCursor();
        if (now.anchor() != user.anchor() || now.position() != user.position()) {
            QTextCursor back(box->document());
            back.setPosition(user.anchor());
            back.setPosition(user.position(), QTextCursor::KeepAnchor);
            box->setTextCursor(back);
        }
    }
}

void RichTextBox::ReplaceRanges(const QList<int> &starts, int length, const QString &text)
{
    flushHeld();
    if (starts.isEmpty())
        return;
    if (length < 0)
        vt::raise(380);
    // Starts must ascend with no overlap: for length 3, {0, 3} passes and {0, 2} raises 380.
    for (qsizetype i = 1; i < starts.size(); ++i)
        if (starts[i] < starts[i - 1] + length)
            vt::raise(380);
    if (starts.first() < 0 || starts.last() + length > TextLength())
        vt::raise(380);
    // From the last range back, so that the places still to come do not move.
    QTextCursor c(document());
    c.beginEditBlock();
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        // The start is rounded down and the end rounded up, so a range touching a break takes the
        // whole CR LF.
        c.setPosition(boxToDoc(starts[i], false));
        c.setPosition(boxToDoc(starts[i] + length, true), QTextCursor::KeepAnchor);
        if (c.hasSelection()) {
            // A one-character selection from the range's start, used to read the format of the
            // first replaced character.
            QTextCursor first(document());
            first.setPosition(c.selectionStart());
            first.setPosition(c.selectionStart() + 1, QTextCursor::KeepAnchor);
            const QTextCharFormat f = first.charFormat();
            c.removeSelectedText();
            c.setCharFormat(f);
        }
        // The text is inserted even for an empty range, so length 0 inserts at every start.
        insertBoxText(c, text);
    }
    c.endEditBlock();
}

// --- find, files, edit commands ------------------------------------------------

int RichTextBox::Find(const QString &text, int start, int end, int options)
{
    flushHeld();
    // The search runs over box text, so hits are box positions.
    const QString all = Text();
    const int len = int(all.size());
    if (start < 0)
        start = SelStart();
    if (end < 0 || end > len)
        end = len;
    if (text.isEmpty() || start > end)
        return -1;
    const Qt::CaseSensitivity cs = options & rtfMatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Letters, digits and underscore are word characters; a place outside the text counts as none.
    auto isWordChar = [&](qsizetype i) { return i >= 0 && i < len && (all[i].isLetterOrNumber() || all[i] == QChar('_')); };
    // The next try starts one after the last hit, so overlapping hits are seen. For whole word
    // "ab" in "xab ab", 1 is skipped (after 'x') and 4 is answered.
    for (qsizetype pos = all.indexOf(text, start, cs); pos >= 0 && pos + text.size() <= end;
         pos = all.indexOf(text, pos + 1, cs)) {
        if ((options & rtfWholeWord) && (isWordChar(pos - 1) || isWordChar(pos + text.size())))
            continue;
        if (!(options & rtfNoHighlight)) {
            QTextCursor c = textCursor();
            c.setPosition(boxToDoc(int(pos), false));
            c.setPosition(boxToDoc(int(pos + text.size()), true), QTextCursor::KeepAnchor);
            setTextCursor(c);
        }
        return int(pos);
    }
    return -1;
}

bool RichTextBox::CanUndo() const
{
    flushHeld();
    return document()->isUndoAvailable();
}

void RichTextBox::Undo()
{
    // Each edit command writes held text out first, so it acts on the whole text.
    flushHeld();
    undo();
}

void RichTextBox::Cut()
{
    flushHeld();
    cut();
}

void RichTextBox::Copy()
{
    flushHeld();
    copy();
}

void RichTextBox::Paste()
{
    flushHeld();
    paste();
}

void RichTextBox::Clear()
{
    flushHeld();
    QTextCursor c = textCursor();
    // With no selection this removes nothing.
    c.removeSelectedText();
    setTextCursor(c);
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    for (const char *type : kRtfMimeTypes)
        if (source->hasFormat(QLatin1String(type)))
            return true;
    return source->hasImage() || source->hasText();
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    auto *m = new QMimeData;
    QString plain = SelText();
    // The plain form uses LF for both paragraph and line breaks and drops pictures.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\v'), QChar('\n'));
    plain.remove(QChar::ObjectReplacementCharacter);
    m->setText(plain);
    const QByteArray rtf = SelRTF();
    for (const char *type : kRtfMimeTypes)
        m->setData(QLatin1String(type), rtf);
    return m;
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    flushHeld();
    guarded(QStringLiteral("RichTextBox/paste"), [&] {
        // A type whose bytes do not look like RTF falls through to the next type, then to an
        // image, then to plain text.
        for (const char *type : kRtfMimeTypes) {
            const QByteArray bytes = source->data(QLatin1String(type));
            if (rtf::looksLikeRtf(bytes)) {
                SetSelRTF(bytes);
                ensureCursorVisible();
                return;
            }
        }
        // An image is inserted as a one-paragraph model holding one picture run in the caret's
        // format. Its size in twips is its pixel size times rtf::kTwipsPerPixel, rounded.
        if (source->hasImage()) {
            const QImage img = qvariant_cast<QImage>(source->imageData());
            if (!img.isNull()) {
                QTextCursor c = textCursor();
                rtf::Document m;
                rtf::Run r;
                r.format = rtf::fromQt(c.charFormat(), document()->defaultFont());
                r.picture = img;
                r.picWidth = int(std::lround(img.width() * rtf::kTwipsPerPixel));
                r.picHeight = int(std::lround(img.height() * rtf::kTwipsPerPixel));
                m.paragraphs.push_back({{}, r.format, {r}});
                rtf::insertModel(c, m);
                setTextCursor(c);
                ensureCursorVisible();
                return;
            }
        }
        if (source->hasText()) {
            // Plain text goes through SetSelText, so its CR and LF start paragraphs.
            SetSelText(source->text());
            ensureCursorVisible();
        }
    });
}

// --- events ----------------------------------------------------------------------

void RichTextBox::emitSelChange()
{
    const int start = SelStart();
    const int length = SelLength();
    // lastSelStart_ starts at -1, so the first call always emits.
    if (start == lastSelStart_ && length == lastSelLength_)
        return;
    lastSelStart_ = start;
    lastSelLength_ = length;
    emit SelChange();
}

void RichTextBox::keyPressEvent(QKeyEvent *e)
{
    flushHeld();
    const int shift = shiftOf(e->modifiers());
    int key = e->key();
    // A handler may set key to 0, which swallows the key before the box sees it.
    emit KeyDown(key, shift);
    if (key == 0) {
        e->accept();
        return;
    }
    // The character the key types, as the platform reports it: control
    // letters as their codes, nothing for Alt combinations and Delete.
    const QString text = e->text();
    int ascii = 0;
    if (!(shift & vbAltMask)) {
        // Alt combinations give no character, and neither does Delete (0x7F).
        if (!text.isEmpty() && text[0].unicode() != 0x7F)
            ascii = text[0].unicode();
        // Ctrl with a letter reports its control code: Ctrl+A is 1, Ctrl+C is 3.
        if ((shift & vbCtrlMask) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            ascii = e->key() - Qt::Key_A + 1;
    }
    if (ascii) {
        const int typed = ascii;
        emit KeyPress(ascii);
        if (ascii == 0) {
            e->accept();
            return;
        }
        // When a handler changed the character (say 97 to 65) without Ctrl held, a copy of the
        // event typing the new character goes to the base class instead.
        if (ascii != typed && !(shift & vbCtrlMask)) {
            QKeyEvent changed(e->type(), e->key(), e->modifiers(), QString(QChar(char16_t(ascii))));
            QTextEdit::keyPressEvent(&changed);
            return;
        }
    }
    QTextEdit::keyPressEvent(e);
}

void RichTextBox::mousePressEvent(QMouseEvent *e)
{
    flushHeld();
    // The base class runs first, so the caret has already moved when MouseDown is emitted.
    QTextEdit::mousePressEvent(e);
    const int button = e->button() == Qt::LeftButton ? vbLeftButton
                     : e->button() == Qt::RightButton ? vbRightButton
                     : e->button() == Qt::MiddleButton ? vbMiddleButton : 0;
    // Only a left press arms Click.
    pressed_ = button == vbLeftButton;
    const QPoint p = e->position().toPoint();
    emit MouseDown(button, shiftOf(e->modifiers()), p.x(), p.y());
    e->accept(); // reported here, whatever the base class made of it
}

void RichTextBox::mouseReleaseEvent(QMouseEvent *e)
{
    QTextEdit::mouseReleaseEvent(e);
    // Click fires only for a left release that follows a left press in this box.
    if (pressed_ && e->button() == Qt::LeftButton) {
        pressed_ = false;
        emit Click();
    }
}

} // namespace vt
