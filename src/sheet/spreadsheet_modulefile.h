// A look at a module file on disk without loading it: whether it is whole and
// which build made it. Loading a file cut short maps pages past its end, and
// the first touch of one ends the process with SIGBUS; loading a module of
// another build runs code that does not fit the program. Both are seen here,
// from the file's own headers, before anything of it is run.
//
// Plain C++ on purpose: the build's own tool that records the module's
// identity for the program (tools/xlsxid) reads the module with this too.
#pragma once

#include <string>

namespace vt::xl {

struct ModuleFile {
    enum State {
        Whole,      // every part its headers promise lies inside the file
        Missing,    // no file there
        Unreadable, // there, but it cannot be opened or read
        NotAModule, // not a shared object this program could load
        CutShort,   // a module whose end is missing (or an empty file)
    };
    State state = Missing;
    // The GNU build-id of a whole module, in lower-case hex; empty when it
    // carries none.
    std::string buildId;
    // For Unreadable: the system's reason.
    std::string reason;
};

ModuleFile inspectModuleFile(const std::string &path);

} // namespace vt::xl
