#include <QApplication>

#include "shell/modMain.h"
#include "shell/modQuitSig.h"
#include "tools/modSubsystems.h"

#include <xcb/xcb.h>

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
    "  Qt's own options (-platform NAME, -display NAME, -style NAME, -reverse ...)\n"
    "  are taken as in any Qt program; any other option is refused.\n"
    "\n"
    "Environment:\n"
    "  VANTRELL_COMn    the device of COM port n (else COM1-4 are /dev/ttyUSB0-3,\n"
    "                   COM5-8 /dev/ttyACM0-3, COM9-16 /dev/ttyS0-7)\n"
    "  VANTRELL_CONFIG  the settings folder (default $XDG_CONFIG_HOME/vantrell,\n"
    "                   else ~/.config/vantrell)\n"
    "  VANTRELL_HOME    the program folder: notes, command lists, help, workbook\n"
    "                   template, capture logs, recovery copies (default\n"
    "                   $XDG_DATA_HOME/vantrell, else ~/.local/share/vantrell)\n";

// The value of one of Qt's options that take the next argument ("-platform
// offscreen", also written with two dashes), or null when it is not given.
const char *optionValue(int argc, char **argv, const char *name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-')
            ++arg;
        if (std::strcmp(arg, name) == 0)
            return argv[i + 1];
    }
    return nullptr;
}

// Qt would abort with a message about reinstalling; say what is missing.
bool displayAvailable(int argc, char **argv)
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return optionValue(argc, argv, "-platform") || optionValue(argc, argv, "-display");
}

// Where Qt will open its windows on an X server (its default platform here,
// or one named), the name of that display; else null, and Qt's own platform
// is left to say what it finds.
const char *xDisplayToOpen(int argc, char **argv)
{
    const char *platform = optionValue(argc, argv, "-platform");
    if (!platform)
        platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) {
        if (std::strncmp(platform, "xcb", 3) != 0)
            return nullptr;
    } else if (const char *wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        return nullptr; // a Wayland session: Qt may well choose it
    }
    if (const char *named = optionValue(argc, argv, "-display"))
        return named;
    const char *display = std::getenv("DISPLAY");
    return display && *display ? display : nullptr;
}

// Whether an X server answers on `display` and lets this program in.
bool xDisplayOpens(const char *display)
{
    xcb_connection_t *c = xcb_connect(display, nullptr);
    const bool ok = xcb_connection_has_error(c) == 0;
    xcb_disconnect(c);
    return ok;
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
    if (const char *display = xDisplayToOpen(argc, argv); display && !xDisplayOpens(display)) {
        std::fprintf(stderr,
                     "vantrell: cannot open the display \"%s\" (no X server answers there, or it refused the "
                     "connection); start Vantrell from a desktop session, or set DISPLAY to a running X server "
                     "(for example `Xvfb :5 &` and DISPLAY=:5).\n",
                     display);
        return 1;
    }
    // The end of the session may come while Qt itself is still starting.
    vt::catchQuitSignals();
    QApplication app(argc, argv);
    // Qt has taken its own options out of the arguments; whatever else looks
    // like an option is none of the program's, and would otherwise be taken
    // for a file name.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "vantrell: unknown option %s\n\n", argv[i]);
            std::fputs(usage, stderr);
            return 2;
        }
    }
    vt::installSubsystems();
    return vt::Main(app);
}
