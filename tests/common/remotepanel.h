// The remote-control panel (zOvu) as the tests of its operations drive it on
// the simulated line: what its operations said in boxes, and Shoot mode
// switched on from it.
#pragma once

#include <QStringList>

namespace vt {
class frmRemCtr;
}

namespace vttest {

// The texts of the boxes asked since startEditor(), but the notes' own
// (rUvuzu's): what the panel and the operations it ran told the user.
QStringList boxTextsButNotes();

// Shoot mode switched on with the panel's Shoot key, the panel shown on top
// of the main window and active (the user's way to it): the active CFile
// takes the shots. True once Shoot mode is on.
bool shootModeFromPanel(vt::frmRemCtr *panel);

} // namespace vttest
