// The workbook file module of this build, and copies of it as a broken
// install leaves them: cut short (a partial copy, a disk that filled up),
// text in its place, or the module of another build.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace vttest {

struct ModuleCopy {
    enum Kind { Whole, Cut, Text, OtherBuild };
    Kind kind = Whole;
    qint64 keep = 0; // Cut: the bytes kept, from the start; negative counts back from the whole size
};

// The module built beside the tests.
QString builtModulePath();
// The bytes of such a copy; empty with `why` set when the module cannot be read.
QByteArray moduleCopyBytes(const ModuleCopy &how, QString *why);

} // namespace vttest

Q_DECLARE_METATYPE(vttest::ModuleCopy)
