// What an assistive tool (a screen reader, voice control, a test driver) does
// through the accessibility bus reaches the program where a mouse or keyboard
// user's input reaches it, and nowhere else: a control in a window that is
// disabled or lies behind a modal window shows as disabled and does nothing
// when the tool presses it, as it ignores a click. A button the tool presses
// or toggles is clicked, so that it does what a click does (Qt's own toggle
// only changes its state and runs none of its commands). A text, value or
// selection a tool sets or inserts behind a modal window is refused as a
// keystroke there is.
#pragma once

class QWidget;

namespace vt::accessreach {

// True when the user's input cannot reach `w` now: its window (for a pop-up
// menu, the window the menu belongs to) is disabled, or a modal window other
// than that one and its children is up.
bool blocked(const QWidget *w);

// Gives assistive tools the program's own view of its buttons, and of its
// text boxes, combo boxes, spin boxes, sliders and lists: out of reach they
// show as disabled and take no change. Needs the QApplication; later calls
// do nothing.
void install();

} // namespace vt::accessreach
