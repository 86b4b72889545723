#include <QApplication>

#include "shell/modMain.h"
#include "shell/modQuitSig.h"
#include "tools/modSubsystems.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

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
    "                   $XDG_DATA_HOME/vantrell, else ~/.local/share/vantrell)\n"
    "  VANTRELL_ANSWERS a file of answers to the program's questions, one a line:\n"
    "                   plain, taken in order, or FRAGMENT<TAB>ANSWER\n"
    "  VANTRELL_ASKLOG  a file to which each question and its answer is appended\n"
    "  VANTRELL_READY   a file into which the program writes its copy's name once\n"
    "                   it has started\n"
    "  For tests of the export:\n"
    "    VANTRELL_NO_SPREADSHEET=1         no spreadsheet program\n"
    "    VANTRELL_SPREADSHEET_VERSION=8.0  an old one\n"
    "    VANTRELL_SPREADSHEET_NOT_READY=1  one that is not ready\n";

// The value of one of Qt's options that take the next argument ("-platform
// offscreen", also written with two dashes), or null when it is not given.
// As in Qt, the last one given counts, and a value is never taken for an
// option of its own.
const char *optionValue(int argc, char **argv, const char *name)
{
    const char *value = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        const char *arg = argv[i];
        if (arg[0] == '-' && arg[1] == '-')
            ++arg;
        if (std::strcmp(arg, name) == 0)
            value = argv[++i];
    }
    return value;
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

// Whether one entry of Qt's platform list names its X platform: "xcb", in any
// case, with or without options after a colon ("xcb:nogl").
bool namesX(std::string_view entry)
{
    const std::string_view name = entry.substr(0, entry.find(':'));
    return name.size() == 3 && std::equal(name.begin(), name.end(), "xcb", [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// The connection of the display check, held until Qt has made its own: an X
// server whose last client leaves resets, and refuses connections while it
// does (a bare Xvfb does so), so a check that let go at once could make Qt's
// connection fail and abort.
class XProbe {
public:
    XProbe() = default;
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;
    ~XProbe() { release(); }
    // Whether an X server answers on `display` and lets this program in.
    bool open(const char *display)
    {
        release();
        c_ = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(c_) == 0)
            return true;
        release();
        return false;
    }
    void release()
    {
        if (c_)
            xcb_disconnect(c_);
        c_ = nullptr;
    }

private:
    xcb_connection_t *c_ = nullptr;
};

// Whether Qt would end on its X platform for want of a display: every
// platform it would try, in order, is X (the one of -platform, else the list
// of QT_QPA_PLATFORM, separated by ';', else its default, X here) and no X
// display opens. `display` is then the display tried, empty when none is set
// (neither DISPLAY nor -display). A Wayland session or another platform
// named first is left to Qt. A display that opens is held open in `probe`.
bool xDisplayFails(int argc, char **argv, std::string *display, XProbe *probe)
{
    const char *platform = optionValue(argc, argv, "-platform");
    if (!platform)
        platform = std::getenv("QT_QPA_PLATFORM");
    std::string_view platforms = platform ? platform : "";
    if (platforms.empty()) {
        if (const char *wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
            return false; // a Wayland session: Qt may well choose it
        platforms = "xcb";
    }
    const char *named = optionValue(argc, argv, "-display");
    if (!named)
        named = std::getenv("DISPLAY");
    *display = named ? named : "";
    bool triedX = false;
    while (!platforms.empty()) {
        const size_t end = platforms.find(';');
        const std::string_view entry = platforms.substr(0, end);
        platforms = end == std::string_view::npos ? std::string_view() : platforms.substr(end + 1);
        if (entry.empty())
            continue;
        if (!namesX(entry))
            return false;
        if (triedX)
            continue; // the same display again
        triedX = true;
        if (!display->empty() && probe->open(display->c_str()))
            return false;
    }
    return triedX;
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
    XProbe probe;
    if (std::string display; xDisplayFails(argc, argv, &display, &probe)) {
        if (display.empty())
            std::fputs("vantrell: no X display to open: the X platform is asked for, but DISPLAY is not set; start "
                       "Vantrell from a desktop session (or over ssh -X), or set DISPLAY to a running X server (for "
                       "example `Xvfb :5 &` and DISPLAY=:5).\n",
                       stderr);
        else
            std::fprintf(stderr,
                         "vantrell: cannot open the display \"%s\" (no X server answers there, or it refused the "
                         "connection); start Vantrell from a desktop session, or set DISPLAY to a running X server "
                         "(for example `Xvfb :5 &` and DISPLAY=:5).\n",
                         display.c_str());
        return 1;
    }
    // The end of the session may come while Qt itself is still starting.
    vt::catchQuitSignals();
    QApplication app(argc, argv);
    probe.release();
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
