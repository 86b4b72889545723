#include <QApplication>

#include "shell/modMain.h"
#include "shell/modQuitSig.h"
#include "tools/modSubsystems.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char usage[] =
    "Usage: vantrell [N=nn,][P=pp,][FILE]\n"
    "A desktop companion for the KT4 ballistic chronograph on a serial port.\n"
    "\n"
    "  N=nn       start as copy nn (0 to 16) of the program\n"
    "  P=pp       link to the chronograph on COM port pp (1 to 16)\n"
    "  FILE       open this CFile (.rtf as rich text, .txt, .log and others as plain text)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment:\n"
    "  VANTRELL_COMn    the device of COM port n (else COM1-4 are /dev/ttyUSB0-3,\n"
    "                   COM5-8 /dev/ttyACM0-3, COM9-16 /dev/ttyS0-7)\n"
    "  VANTRELL_CONFIG  the settings folder (default $XDG_CONFIG_HOME/vantrell,\n"
    "                   else ~/.config/vantrell)\n"
    "  VANTRELL_HOME    the program folder: notes, command lists, help, workbook\n"
    "                   template, capture logs, recovery copies (default\n"
    "                   $XDG_DATA_HOME/vantrell, else ~/.local/share/vantrell)\n";

// Qt would abort with a message about reinstalling; say what is missing.
bool displayAvailable(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    // Answered before anything starts: no display, no settings, no port.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vantrell %d.%d.%d\n", VT_VERSION_MAJOR, VT_VERSION_MINOR, VT_VERSION_PATCH);
            return 0;
        }
    }
    if (!displayAvailable(argc, argv)) {
        std::fputs("vantrell: no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n"
                   "Start Vantrell from a desktop session (or over ssh -X), or set DISPLAY to a\n"
                   "running X server, for example one started with `Xvfb :5 &` and DISPLAY=:5.\n",
                   stderr);
        return 1;
    }
    // The end of the session may come while Qt itself is still starting.
    vt::catchQuitSignals();
    QApplication app(argc, argv);
    vt::installSubsystems();
    return vt::Main(app);
}
