// The main window's view choices at start-up and the status bar's line counter.
#pragma once

#include <QString>

namespace vt {

class RichTextBox;

// Reads "StandardToolbar", "FormatToolbar", "Ruler", "StatusBar" and
// "ViewMode" of section "frmMDI" and applies them to the menu check marks, the
// bars and the view mode. A stored value that is no truth value stops it at
// that key's stage (reported).
void getMDISettings();
// "Line:" n " tot:" m of the caret in `box`, in the status bar's panel "Lines".
void seeLineCnt(RichTextBox *box);
// The caret's line (the start of the selection) as the line counter shows it,
// counted from 1.
QString caretLineText(RichTextBox *box);

} // namespace vt
