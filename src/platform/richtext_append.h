// Appending at the end of a rich-text box as a stream of received text does:
// through a cursor of its own, so that the box's caret, its selection and its
// view are not moved for every line (moving the caret scrolls the view to it
// and repaints it each time).
#pragma once

#include <QString>

namespace vt {

class RichTextBox;

// Appends `text` (CR LF, CR or LF start a paragraph) at the end of the box as
// one edit, in the format typing there would take: the caret's own typing
// format while the caret stands at the end, else the last character's. The
// caret and the selection stay where they were; a caret at the end stays at
// the end, behind the new text. Nothing scrolls: the caller decides what the
// view shows. The box's held-text writer is not called: its writer calls this.
void appendAtEnd(RichTextBox *box, const QString &text);

} // namespace vt
