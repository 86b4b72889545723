// The program folder: where the notes file, command lists, help pages and
// workbook templates live. $VANTRELL_HOME, else $XDG_DATA_HOME/vantrell/
// (~/.local/share/vantrell/ when that is unset),
// seeded from the shipped resources on first use (files already there are
// kept, so the user's notes survive).
#pragma once

#include <QString>

namespace vt {

QString programFolder();
// $variable when it holds an absolute path, else ~/fallback: the XDG base
// folders.
QString xdgFolder(const char *variable, const QString &fallback);
// The shipped resources folder: share/vantrell beside the bin folder of an
// installed program, else the source tree's, else the install prefix's.
QString resourcesFolder();
// Copies into the program folder every shipped file that is missing there.
void seedProgramFolder();

} // namespace vt
