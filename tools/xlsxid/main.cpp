// Records the build identity of the workbook file module for the program
// that loads it: reads the module's GNU build-id from the file and writes it
// into the header the loader is compiled with (the build runs it after each
// link of the module). The header is left untouched when the identity is
// the same, so nothing is compiled again for nothing.
#include "sheet/spreadsheet_modulefile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <module> <header>\n", argv[0]);
        return 2;
    }
    const vt::xl::ModuleFile m = vt::xl::inspectModuleFile(argv[1]);
    if (m.state != vt::xl::ModuleFile::Whole || m.buildId.empty()) {
        std::fprintf(stderr, "%s: %s is not a whole module with a build id\n", argv[0], argv[1]);
        return 1;
    }
    const std::string text = "// Generated at build time from the workbook file module: its GNU build-id.\n"
                             "#pragma once\n"
                             "#define VT_XLSX_MODULE_BUILD_ID \""
                             + m.buildId + "\"\n";
    std::ostringstream old;
    if (std::ifstream in(argv[2]); in)
        old << in.rdbuf();
    if (old.str() == text)
        return 0;
    std::ofstream out(argv[2], std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
