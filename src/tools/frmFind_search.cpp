// The Find window's engine: the histories in its boxes, reading its options,
// taking the selection, and searching and replacing in the active CFile.
#include "tools/frmFind.h"
#include "tools/frmFind_detail.h"

#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "platform/answers.h"
#include "platform/conversions.h"
#include "platform/errors.h"
#include "platform/msgbox.h"
#include "platform/richtext.h"
#include "platform/settings.h"
#include "platform/timers.h"
#include "shell/frmMDI.h"
#include "shell/modErrMsgs.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "tools/modFind.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vt {

using namespace finddetail;

RichTextBox *frmFind::activeBox() const
{
    frmDocument *doc = ActiveForm();
    return doc ? doc->rtfText : nullptr;
}

// Copies both boxes into FindState, index 0 being Find and 1 Replace: the current edit text and
// every list item in box order. Item 0 is where addToHistory puts the newest entry, so the newest
// stays first in the stored history.
void frmFind::usr2Hst()
{
    FindStateRec &s = FindState;
    QStringList *lists[2] = {&s.FindHistory, &s.ReplaceHistory};
    QString *texts[2] = {&s.FindText, &s.ReplaceText};
    for (int i = 0; i < 2; ++i) {
        *texts[i] = cboText[i]->currentText();
        lists[i]->clear();
        for (int k = 0; k < cboText[i]->count(); ++k)
            *lists[i] << cboText[i]->itemText(k);
    }
}

// Does the reverse of usr2Hst: refills both boxes from FindState. bLockEvt is set for the whole
// refill, so the clear, the new items and the edit text arrive while events are locked.
void frmFind::hst2Usr()
{
    FindStateRec &s = FindState;
    const QStringList *lists[2] = {&s.FindHistory, &s.ReplaceHistory};
    const QString *texts[2] = {&s.FindText, &s.ReplaceText};
    lokEvents();
    for (int i = 0; i < 2; ++i) {
        cboText[i]->clear();
        cboText[i]->addItems(*lists[i]);
        // The edit text is set after addItems because filling an empty box makes item 0 current
        // and shows its text; setting it last brings back the saved text rather than the newest
        // history entry.
        cboText[i]->setEditText(*texts[i]);
    }
    unlEvents();
}

// Puts the box's text at the head of its history unless the history already
// holds known, dropping the oldest entry when the history is full.
bool frmFind::addToHistory(int index, const QString &known)
{
    // The check for known is exact and case-sensitive. When known is already an item, nothing
    // changes and false is returned; otherwise the box's current text, not known, is what gets
    // inserted.
    QComboBox *box = cboText[index];
    for (int k = 0; k < box->count(); ++k)
        if (box->itemText(k) == known)
            return false;
    lokEvents();
    const QString current = box->currentText();
    // At the limit the last item, the oldest, is removed before the insert, so a full history
    // keeps kFindHistoryMax entries.
    if (box->count() >= kFindHistoryMax)
        box->removeItem(box->count() - 1);
    box->insertItem(0, current);
    // Removing and inserting items can move the current index and with it the edit text; setting
    // it again keeps the text that was just added.
    box->setEditText(current);
    unlEvents();
    return true;
}

void frmFind::chkNewText(int16_t mode)
{
    // Mode 0 never records. In other modes a Find text that is new to the history is added and
    // clears FindHistPending; when the text was already there, the pending flag keeps its value.
    if (mode != 0 && addToHistory(0, FindState.FindText))
        FindState.FindHistPending = false;
}

// Records the Replace box's text, unless FindState.ReplaceText is already one of its items.
void frmFind::chkHstText() { addToHistory(1, FindState.ReplaceText); }

// --- reading the window ---------------------------------------------------------

void frmFind::getFndPars()
{
    FindStateRec &s = FindState;
    // Index 0, or no selection (-1), counts as direction 0; every other entry of the list carries
    // its direction code as item data.
    s.Direction = cmbDirection->currentIndex() <= 0 ? 0 : int16_t(cmbDirection->currentData().toInt());
    s.WholeWord = chkWholeWord->isChecked();
    s.MatchCase = chkMatchCase->isChecked();
    s.PatternMatch = chkPatternMatch->isChecked();
    s.BlockMode = chkBlock->isChecked();
    s.TrackFocus = !chkFcsTrkOff->isChecked();
    // SheetOption is 3 when no radio is checked. The loop runs from 2 down to 0, so the lowest
    // checked index is the one left: 0 when Current CFile is checked.
    s.SheetOption = 3;
    for (int i = 2; i >= 0; --i)
        if (chkSheet[i]->isChecked())
            s.SheetOption = int16_t(i);
    s.FindText = cboText[0]->currentText();
    // makFndOpts is called with FindText already updated and before ReplaceText is read.
    makFndOpts(s);
    s.ReplaceText = cboText[1]->currentText();
}

bool frmFind::chkFndPars() const
{
    // Reports whether FindState already matches every control, so callers re-read with getFndPars
    // only when something differs. Direction and sheet are derived exactly as getFndPars derives
    // them, and both texts are compared by textEquals under HistCompare.
    const FindStateRec &s = FindState;
    int16_t sheet = 3;
    for (int i = 2; i >= 0; --i)
        if (chkSheet[i]->isChecked())
            sheet = int16_t(i);
    const int16_t direction = cmbDirection->currentIndex() <= 0 ? 0 : int16_t(cmbDirection->currentData().toInt());
    return s.Direction == direction && s.WholeWord == chkWholeWord->isChecked()
        && s.MatchCase == chkMatchCase->isChecked() && s.PatternMatch == chkPatternMatch->isChecked()
        && s.BlockMode == chkBlock->isChecked() && s.TrackFocus == !chkFcsTrkOff->isChecked()
        && s.SheetOption == sheet && textEquals(s.FindText, cboText[0]->currentText(), s.HistCompare)
        && textEquals(s.ReplaceText, cboText[1]->currentText(), s.HistCompare);
}

void frmFind::setFindBoxText(int index, const QString &text)
{
    // The box's text is set with bLockEvt raised around the change.
    lokEvents();
    cboText[index]->setEditText(text);
    unlEvents();
}

// --- taking the selection --------------------------------------------------------

void frmFind::sel2Find(int16_t mode)
{
    if (hasOpenCFile())
        return;
    RichTextBox *box = activeBox();
    FindStateRec &s = FindState;
    box->SetHideSelection(false);
    // The selection is saved so that a search that fails can put it back; mexFind restores
    // SavedSelStart and SavedSelLen whenever its result is not positive.
    s.SavedSelStart = box->SelStart();
    s.SavedSelLen = box->SelLength();
    // BlockValid is cleared first, so only block mode with a nonempty selection sets it again.
    s.BlockValid = false;
    const int length = s.SavedSelLen;
    // In block mode the selection is the region to search rather than the text to find. For
    // example, start 10 and length 5 give BlockStart 10 and BlockEnd 15, and the Find box is left
    // as it was.
    if (s.BlockMode) {
        s.BlockValid = length > 0;
        s.BlockLen = length;
        s.BlockStart = s.SavedSelStart;
        s.BlockEnd = s.SavedSelStart + length;
        return;
    }
    lokEvents();
    // A selection longer than kFindTextMax is copied only when the user accepts truncation, and an
    // empty selection never replaces the Find text.
    if (askTruncCopy(mode, length, QStringLiteral("Find")) && length > 0) {
        s.FindText = cut(box->SelText());
        cboText[0]->setEditText(s.FindText);
    }
    unlEvents();
}

bool frmFind::askTruncCopy(int16_t mode, int length, const QString &name)
{
    // Returns true without asking when the length fits within kFindTextMax. Otherwise it asks Yes
    // or No: in the question panel for mode 1, and for any other mode in a system-modal message
    // box with No as the default. Only Yes returns true.
    if (length <= kFindTextMax)
        return true;
    const QString text = QStringLiteral("Selected text being copied to ''") + name + QStringLiteral(":'' is to long...!") + kCRLF
        + QStringLiteral("It will be truncated to (") + QString::number(kFindTextMax) + QStringLiteral(") characters.") + kCRLF
        + QStringLiteral("Copy Truncated Text Anyway.?");
    if (mode == 1)
        return askQText(text, vbYesNo) == vbYes;
    return MsgBox(text, vbYesNo | vbDefaultButton2 | vbSystemModal | vbMsgBoxSetForeground) == vbYes;
}

// --- buttons and panels ---------------------------------------------------------

void frmFind::rstFndButtons()
{
    FindStateRec &s = FindState;
    // Returns the window to its not-found state: the plain Find caption, all three found flags
    // cleared, the four replace buttons disabled and setFindNextMenu(false).
    cmdFind->setText(QStringLiteral("&Find"));
    s.Found = s.FoundByNext = s.TextChanged = false;
    for (QPushButton *b : {cmdReplace[1], cmdReplace[0], cmdRepAtt[1], cmdReplaceAll})
        b->setEnabled(false);
    setFindNextMenu(false);
}

// --- the search ----------------------------------------------------------------

void frmFind::SetFound(int16_t code, int16_t mode, int position)
{
    FindStateRec &s = FindState;
    // Codes 0 and 3 are treated as a miss and any other code as a hit at position. Code 2 marks a
    // hit made by continuing (FoundByNext). The buttons change only in mode 1, while the flags and
    // setFindNextMenu change in every mode.
    if (code == 0 || code == 3) {
        if (mode == 1) {
            cmdFind->setText(QStringLiteral("&Find"));
            // With the Replace panel open, all four replace buttons are disabled. With it closed,
            // only cmdReplace[1] is enabled, the one seeFndPanels shows while the panel is closed.
            if (ws().bRepOpen) {
                for (QPushButton *b : {cmdReplace[1], cmdReplace[0], cmdRepAtt[1], cmdReplaceAll})
                    b->setEnabled(false);
            } else {
                cmdReplace[1]->setEnabled(true);
            }
        }
        setFindNextMenu(false);
        s.Found = s.FoundByNext = false;
        // mexReplaceAll turns ShowNotFound off while it works, so the miss that ends a Replace All
        // stays silent.
        if (s.ShowNotFound) {
            if (!s.FindText.isEmpty()) {
                QString text = QStringLiteral("Text Not Found");
                if (s.BlockValid && s.BlockMode)
                    text += QStringLiteral(" <Within Selected Block>");
                text += QStringLiteral("...!") + kCRLF + QStringLiteral("All of Specified  <") + directionKey(s.Direction)
                    + QStringLiteral(">  Region Searched. ") + kCRLF + directionDescription(s.Direction);
                notice(mode, text);
            } else {
                // The hint shows in the empty box without becoming the text.
                cboText[0]->lineEdit()->setPlaceholderText(kEmptyHint);
                notice(mode, QStringLiteral("There Is Nothing To Find..!") + kCRLF + QStringLiteral("Find: ''Is Empty...''"));
            }
        }
    } else {
        // NextPos takes the hit's position, and doReplace compares the selection against it before
        // it replaces.
        s.Found = true;
        s.FoundByNext = code == 2;
        s.NextPos = position;
        if (mode == 1) {
            for (QPushButton *b : {cmdRepAtt[1], cmdReplace[0], cmdReplace[1], cmdReplaceAll})
                b->setEnabled(true);
            cmdFind->setText(QStringLiteral("&Find Next"));
        }
        setFindNextMenu(true);
    }
    seeErrLoc(QStringLiteral("frmFind-SetFound"));
}

// Searches from NextPos up to LimitPos. After a miss with WrapPasses left, it starts again from
// the far end (DocEnd going backward, TopPos going forward) up to WrapLimit, spending one pass
// each time. For example, with WrapPasses 1 the sequence is search, miss, wrap, search, and a
// second miss reports not found through SetFound(0).
bool frmFind::searchLoop(int16_t code, int16_t mode)
{
    FindStateRec &s = FindState;
    RichTextBox *box = activeBox();
    // The backward search reads the whole text: once per search, not once
    // per skipped occurrence.
    QString text;
    bool haveText = false;
    for (;;) {
        int pos = -1;
        if (s.Backward) {
            if (!haveText) {
                text = box->Text();
                haveText = true;
            }
            // A result of -2 asks for another call on the same text, for the skipped occurrences
            // named above. Any other negative result is a miss.
            do
                pos = fndBackwardIn(s, text);
            while (pos == -2);
            if (pos >= 0) {
                box->SetSelStart(pos);
                box->SetSelLength(int(s.FindText.size()));
            }
        } else {
            // An empty Find text is a miss without calling Find.
            pos = s.FindText.isEmpty() ? -1 : box->Find(s.FindText, s.NextPos, s.LimitPos, s.FindOptions);
        }
        if (pos >= 0) {
            SetFound(code, mode, pos);
            // LastHit takes NextPos, which SetFound has just set to the hit's position.
            s.LastHit = s.NextPos;
            return true;
        }
        if (s.WrapPasses < 1) {
            SetFound(0, mode, 0);
            return false;
        }
        s.NextPos = s.Backward ? s.DocEnd : s.TopPos;
        s.LimitPos = s.WrapLimit;
        --s.WrapPasses;
    }
}

// Returns false only when there is no active document or the user declines the reset. A Tag that
// differs from LastCFileTag means that another CFile has become active since the last search.
bool frmFind::chkDocChanged()
{
    FindStateRec &s = FindState;
    frmDocument *doc = ActiveForm();
    if (!doc)
        return false;
    if (doc->Tag != s.LastCFileTag) {
        // When focus is tracked or warnings are off, the reset happens silently and the new
        // CFile's selection is taken. Otherwise the question panel asks first, and answering No
        // leaves LastCFileTag unchanged, so the same question comes back at the next search.
        if (s.TrackFocus || !ShowWarn) {
            rstFndButtons();
            sel2Find(1);
        } else {
            if (askQText(QStringLiteral("CFile has changed...!") + kCRLF + QStringLiteral("Reset Find Parameters.?"), vbYesNo) != vbYes)
                return false;
            rstFndButtons();
        }
        s.LastCFileTag = doc->Tag;
    }
    return true;
}

// Returns 0 on a miss, an error or an early stop. It returns 1 for a first search and 2 for a
// continued search that reached a new hit. It returns 3 when the selection was already the
// expected hit and the next one was found. It returns -1 when continuing was asked for but the
// selection is not where the last search left it; that case is reset through SetFound(3). Any how
// of 2 or more forces the continuing branch, and mode 1 sends notices to the question panel.
int16_t frmFind::mexFind(int16_t how, int16_t mode)
{
    int16_t result = 0;
    if (!trapErrors([&] {
            FindStateRec &s = FindState;
            if (hasOpenCFile() || !chkDocChanged())
                return;
            RichTextBox *box = activeBox();
            if (s.PrevDirection != s.Direction)
                rstFndButtons();
            s.PrevDirection = s.Direction;
            makFndOpts(s);
            if (s.WrapPasses < 0)
                s.WrapPasses = 0;
            // take builds the search range from the current selection and text length through
            // makHow. The calls below pass (0,0) for a first search, (0,10) for a restart from the
            // cursor and (2,0) when carrying on.
            const auto take = [&](int P, int R) {
                if (!makHow(s, P, R, box->SelStart(), box->SelLength(), box->TextLength()))
                    seeErrLoc(QStringLiteral("frmFind-makHow"));
            };
            box->SetHideSelection(false);
            // Right after a replacement of the hit the search goes on behind
            // the replacement, whether or not it follows the cursor: the caret
            // (or the selected replacement) is where the replacement put it.
            const int selStart = box->SelStart();
            const int selLength = box->SelLength();
            // afterReplace holds when the last doReplace in this same CFile left either a bare
            // caret at its end or its replacement still selected from LastHit. Example: "cat"
            // found at 40 and replaced by "tiger" gives replacedCaret_ 45, so a caret at 45, or a
            // selection at 40 of length 5, both count.
            const bool afterReplace = replacedCaret_ >= 0 && ActiveForm()->Tag == replacedTag_
                && ((selLength == 0 && selStart == replacedCaret_)
                    || (selStart == s.LastHit && selLength == s.LastReplLen && selStart + selLength == replacedCaret_));
            // The marker is good for one search only: this search clears it whatever happens next.
            replacedCaret_ = -1;
            if (how >= 2 || s.Found || s.TextChanged) {
                // onHit means the selection equals FindText under CompareMode; atNext means the
                // selection starts where the last hit was recorded.
                bool onHit = textEquals(box->SelText(), s.FindText, s.CompareMode);
                bool atNext = selStart == s.NextPos;
                if (afterReplace && !s.Backward) {
                    onHit = atNext = true;
                    // Going forward, NextPos is set to the replacement's end minus the Find
                    // length. With LastHit 40, LastReplLen 5 and "cat" of length 3, that gives 42.
                    s.NextPos = s.LastHit + s.LastReplLen - int(s.FindText.size());
                } else if (afterReplace) {
                    onHit = atNext = true;
                }
                bool restarted = false;
                // With focus tracking on, a selection away from the expected hit is taken as the
                // new starting point, and the range is rebuilt from the cursor.
                if (s.TrackFocus && !(onHit && atNext)) {
                    take(0, 10);
                    restarted = true;
                }
                if (((s.TextChanged || onHit) && atNext) || restarted) {
                    // take(2,0) runs only for how 0 or 1 without a restart. With how 2 or more the
                    // range already in FindState is searched as it stands.
                    if (how < 2 && !restarted)
                        take(2, 0);
                    if (searchLoop(2, mode)) {
                        s.SavedSelStart = box->SelStart();
                        s.SavedSelLen = box->SelLength();
                        // The Find text joins the history when a record is pending or when this
                        // search did not start on a hit.
                        if (s.FindHistPending || !onHit)
                            chkNewText(mode);
                        result = onHit && atNext ? 3 : 2;
                    }
                } else {
                    SetFound(3, mode, selStart);
                    result = -1;
                }
            } else {
                take(0, 0);
                if (searchLoop(1, mode)) {
                    chkNewText(mode);
                    result = 1;
                }
            }
            // On success the new selection becomes the saved one; on a miss or -1, the selection
            // saved earlier is put back.
            if (result > 0) {
                s.SavedSelStart = box->SelStart();
                s.SavedSelLen = box->SelLength();
            } else {
                box->SetSelStart(s.SavedSelStart);
                box->SetSelLength(s.SavedSelLen);
            }
            // TextChanged is cleared by every search that gets past the early return, so a typed
            // change is seen by one search only.
            s.TextChanged = false;
        })) {
        seeErrLoc(QStringLiteral("frmFind-mexFind"));
        Err.Clear();
    }
    return result;
}

int16_t frmFind::doReplace(bool doIt)
{
    // With doIt, the selection is replaced by ReplaceText only when it is exactly the last hit:
    // LastHit, NextPos and SelStart are equal and the text matches. That returns 1, and anything
    // else returns 0. Without doIt, it only reports: 1 when the selection is the pending hit, 2
    // when LastHit already holds the replacement, 0 otherwise.
    FindStateRec &s = FindState;
    RichTextBox *box = activeBox();
    if (!box)
        return 0;
    const int selStart = box->SelStart();
    const QString selText = box->SelText();
    if (doIt) {
        if (s.LastHit == s.NextPos && selStart == s.NextPos && textEquals(selText, s.FindText, s.CompareMode)) {
            box->SetSelText(s.ReplaceText);
            s.LastReplLen = int(s.ReplaceText.size());
            if (!s.Backward) {
                // Forward searches shift NextPos and LimitPos by the length change; for example,
                // "cat" becoming "tiger" adds 2 to both. Backward searches leave both positions
                // unchanged.
                const int delta = int(s.ReplaceText.size() - s.FindText.size());
                s.NextPos += delta;
                s.LimitPos += delta;
            }
            // Kept with the CFile's Tag for mexFind's afterReplace test at the next search.
            replacedCaret_ = s.LastHit + s.LastReplLen;
            replacedTag_ = ActiveForm()->Tag;
            return 1;
        }
        return 0;
    }
    if (textEquals(selText, s.FindText, s.CompareMode) && selStart == s.NextPos && box->SelLength() == s.FindText.size())
        return 1;
    if (selStart == s.LastHit && textEquals(selText, s.ReplaceText, s.CompareMode))
        return 2;
    return 0;
}

void frmFind::mexReplace(int16_t mode)
{
    if (!trapErrors([&] {
            // When the selection is the pending hit, it is replaced, the Replace text is recorded
            // and the next hit is found. Otherwise nothing is replaced and mexFind runs with how
            // 2. Either way the focus then returns to the document.
            if (doReplace(true) == 1) {
                chkHstText();
                mexFind(0, mode);
            } else {
                mexFind(2, mode);
            }
            if (RichTextBox *box = activeBox())
                box->setFocus();
        })) {
        seeErrLoc(QStringLiteral("frmFind-mexReplace"));
        Err.Clear();
    }
}

bool frmFind::replaceAllInOnePass()
{
    // The first hit is selected; every further one is found in the same
    // text, in one pass, and all are replaced as one edit.
    FindStateRec &s = FindState;
    // Returns false without editing when planReplaceAll finds nothing or its first hit is not at
    // NextPos; mexReplaceAll then replaces one hit at a time.
    RichTextBox *box = activeBox();
    const QString text = box->Text();
    const QList<int> hits = planReplaceAll(text, s.NextPos, s.LimitPos, s.FindText, s.ReplaceText, s.FindOptions);
    if (hits.isEmpty() || hits.first() != s.NextPos)
        return false;
    box->ReplaceRanges(hits, int(s.FindText.size()), s.ReplaceText);
    const int flen = int(s.FindText.size());
    const int rlen = int(s.ReplaceText.size());
    const int delta = rlen - flen;
    const int total = int(hits.size());
    s.ReplCount = total;
    // The hits are offsets in the text before the edit, and each earlier replacement shifts the
    // later ones by delta. Example: hits at 10 and 30 with "cat" to "tiger" (delta 2) put the last
    // replacement at 30 + 1*2 = 32, and NextPos becomes 37.
    s.LastHit = hits.last() + (total - 1) * delta;
    s.LastReplLen = rlen;
    s.SavedSelStart = s.LastHit;
    s.SavedSelLen = flen;
    s.NextPos = s.LastHit + rlen;
    // The limit moves by the total change; in the example above, 2 hits times 2 gives 4.
    s.LimitPos += total * delta;
    // The search behind the last replacement found nothing more.
    SetFound(0, 1, 0);
    return true;
}

void frmFind::mexReplaceAll(int16_t mode)
{
    (void)mode;
    if (!trapErrors([&] {
            FindStateRec &s = FindState;
            RichTextBox *box = activeBox();
            // The selection is kept so it can be put back when nothing is replaced; its start is
            // later capped at the text length.
            const int keptStart = box ? box->SelStart() : 0;
            const int keptLength = box ? box->SelLength() : 0;
            const int16_t keptDirection = s.Direction;
            // Its first search covers the whole region whatever was typed
            // since the last one.
            s.Found = s.FoundByNext = s.TextChanged = false;
            // Direction 0 is forced for the whole run. Restore's destructor puts the user's
            // direction back and turns ShowNotFound on again on every way out of the lambda, a
            // thrown error included.
            s.Direction = 0;
            s.ReplCount = 0;
            struct Restore {
                int16_t direction;
                ~Restore() { FindState.Direction = direction; FindState.ShowNotFound = true; }
            } restore{keptDirection};
            // A first search returning 1 or more leaves a hit selected to start from; 0 or -1
            // skips the replacing entirely.
            if (mexFind(0, 1) >= 1) {
                s.ShowNotFound = false;
                box = activeBox();
                if (!replaceAllInOnePass()) {
                    // Not where the plan expects the first hit: one by one.
                    for (;;) {
                        // The one-by-one loop stops when the selection is no longer the hit, when
                        // the next search returns less than 1, or when it leaves no hit pending.
                        if (doReplace(true) < 1)
                            break;
                        ++s.ReplCount;
                        if (mexFind(0, 1) < 1)
                            break;
                        if (!s.Found && !s.FoundByNext)
                            break;
                    }
                }
                s.ShowNotFound = true;
                if (s.ReplCount > 0) {
                    // The last replacement is selected while the count is shown.
                    box->SetSelStart(s.LastHit);
                    box->SetSelLength(s.LastReplLen);
                    askQText(QStringLiteral("CFile was searched from Top --> Bottom.") + kCRLF
                                 + QStringLiteral("Number of items replaced - ") + QString::number(s.ReplCount),
                             vbOKOnly);
                }
            }
            // The box is read again after the question, and only used when a document is still
            // active.
            box = activeBox();
            if (box) {
                if (s.ReplCount > 0) {
                    box->SetSelStart(s.LastHit);
                    box->SetSelLength(s.LastReplLen);
                } else {
                    box->SetSelStart(std::min(keptStart, box->TextLength()));
                    box->SetSelLength(keptLength);
                }
                box->setFocus();
            }
        })) {
        seeErrLoc(QStringLiteral("frmFind-mexReplaceAll"));
        Err.Clear();
    }
}

// --- entries from the main window ------------------------------------------------

void frmFind::lodFind()
{
    if (refuseWhileAsking())
        return;
    // Copies the active selection into the Find box, or into the overlay's Find edit while the
    // overlay shows. The buttons are then reset, so the next Find takes mexFind's first-search
    // branch.
    RichTextBox *box = activeBox();
    if (box && box->SelLength() > 0) {
        const QString text = cut(box->SelText());
        if (fraTxts->isVisible()) {
            lokEvents();
            txtTxt[0]->setPlainText(toOverlay(text));
            unlEvents();
        } else {
            cboText[0]->setEditText(text);
        }
    }
    rstFndButtons();
}

void frmFind::mdiFindReplace()
{
    if (refuseWhileAsking())
        return;
    // Opens the Replace panel and brings FindState into line with the controls when they differ.
    // The selection is copied into Replace, except in block mode, where the selection is the
    // search region.
    ws().bRepOpen = true;
    if (!chkFndPars())
        getFndPars();
    seeFndPanels();
    RichTextBox *box = activeBox();
    if (box && box->SelLength() > 0 && !FindState.BlockMode) {
        const QString text = cut(box->SelText());
        if (fraTxts->isVisible()) {
            txtTxt[1]->setPlainText(toOverlay(text));
        } else {
            setFindBoxText(1, text);
        }
    }
}

void frmFind::mdiFindNext()
{
    if (refuseWhileAsking())
        return;
    // A Find Next from the main window runs in mode 0, so its notices use message boxes rather
    // than the question panel; a hit puts its line into the title.
    if (!chkFndPars())
        getFndPars();
    mexFind(0, 0);
    if (FindState.Found)
        seeFndLine();
}

// While the question panel waits for its answer, the search that asked is
// still running: a second one started from the main window would run inside
// it and answer its question for it. The window comes to the front instead,
// with the question that is waiting.
bool frmFind::refuseWhileAsking()
{
    // waiting_ counts the askQText calls whose wait has not ended, so zero means that no question
    // is open.
    if (waiting_ == 0)
        return false;
    raise();
    activateWindow();
    QApplication::beep();
    return true;
}

} // namespace vt
