#include "common/xserver.h"

#include "common/childends.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vttest {

namespace {

// Only stops a test that would hang: the server and the window manager are
// waited for while they run, as long as a busy machine takes to bring them
// up; one that ends first is seen at once.
constexpr int kComeUpMs = 180000;

// The descriptor a started program finds `keepFd` on.
constexpr int kKeptFd = 3;

// Starts a program with its output discarded; it ends with this process.
// `keepFd`, when given, is passed on to it as descriptor 3.
pid_t spawn(const QString &program, const QStringList &args, int keepFd = -1)
{
    std::vector<QByteArray> store;
    store.push_back(program.toLocal8Bit());
    for (const QString &a : args)
        store.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &b : store)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // A signal it handles (the server takes its socket and lock with it)
        // when the test ends first, however it ends.
        endWithTest(parent, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        if (keepFd >= 0) {
            if (keepFd != kKeptFd)
                dup2(keepFd, kKeptFd);
            fcntl(kKeptFd, F_SETFD, 0);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid > 0) {
        // Its group from the start, whichever of the two calls comes first.
        setpgid(pid, pid);
        ownGroup(pid, SIGTERM);
    }
    return pid;
}

bool ended(pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != pid)
        return false;
    groupEnded(pid);
    return true;
}

void finish(pid_t &pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    kill(-pid, SIGKILL);
    groupEnded(pid);
    pid = 0;
}

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

XServer::~XServer()
{
    finish(wm_);
    finish(xvfb_);
}

bool XServer::start(int width, int height)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        why_ = QStringLiteral("Xvfb is not installed");
        missing_ = true;
        return false;
    }
    // The server picks a free display itself and names it on the descriptor
    // given, once it takes clients: no number is guessed here, so no server
    // of another test, started beside this one, is ever raced for its
    // number or has its socket or lock taken. Without resets: a server that
    // resets when its last client leaves closes a client that is connecting
    // at that moment (the window manager, while a first look has just
    // left), which then finds no display.
    int named[2];
    if (pipe2(named, O_CLOEXEC) != 0) {
        why_ = QStringLiteral("no pipe for Xvfb to name its display on");
        return false;
    }
    const pid_t pid = spawn(xvfb,
                            {QStringLiteral("-displayfd"), QString::number(kKeptFd), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                             QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")},
                            named[1]);
    close(named[1]);
    QByteArray number;
    bool gone = pid <= 0, reaped = false;
    for (const QDeadlineTimer deadline(kComeUpMs); !gone && !number.endsWith('\n') && !deadline.hasExpired();) {
        pollfd in{named[0], POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char buf[32];
            const ssize_t n = read(named[0], buf, sizeof buf);
            if (n > 0)
                number.append(buf, size_t(n));
            else if (n == 0)
                gone = true; // closed without a name: it is ending
        }
        if (ended(pid))
            gone = reaped = true;
    }
    close(named[0]);
    const QByteArray n = number.trimmed();
    if (gone || n.isEmpty()) {
        pid_t left = reaped ? 0 : pid;
        finish(left);
        why_ = gone ? QStringLiteral("Xvfb ended before it named its display")
                    : QStringLiteral("Xvfb named no display in %1 s").arg(kComeUpMs / 1000);
        return false;
    }
    xvfb_ = pid;
    display_ = u':' + QString::fromLatin1(n);
    qputenv("DISPLAY", display_.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The private session has no message bus: without this Qt's X platform
    // would try to reach one (a person's own desktop, or a bus started on the
    // fly that is never ended), and libdbus keeps memory from a failed try
    // that the leak checker reports.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    return true;
}

bool XServer::startWindowManager()
{
    xcb_connection_t *c = connection();
    if (!c) {
        why_ = QStringLiteral("the application does not run on the X server");
        return false;
    }
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        why_ = QStringLiteral("openbox is not installed");
        missing_ = true;
        return false;
    }
    wm_ = spawn(openbox, {QStringLiteral("--sm-disable")});
    if (wm_ <= 0) {
        why_ = QStringLiteral("openbox did not start");
        wm_ = 0;
        return false;
    }
    // A window manager owns the selection WM_S0 of screen 0 once it runs.
    const QByteArray name("WM_S0");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr), &free);
    if (!atom) {
        why_ = QStringLiteral("the X server does not answer");
        return false;
    }
    bool wmGone = false, serverGone = false;
    const bool owned = QTest::qWaitFor(
        [&] {
            std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&free)> owner(
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &free);
            wmGone = ended(wm_);
            serverGone = !owner;
            return wmGone || serverGone || owner->owner != XCB_NONE;
        },
        kComeUpMs)
        && !wmGone && !serverGone;
    if (!owned) {
        why_ = wmGone       ? QStringLiteral("openbox ended before it took over the screen")
             : serverGone ? QStringLiteral("the X server stopped answering")
                          : QStringLiteral("openbox did not take over the screen in %1 s").arg(kComeUpMs / 1000);
        if (!wmGone)
            finish(wm_);
        wm_ = 0;
    }
    return owned;
}

bool XServer::viewable(const QWidget *w)
{
    xcb_connection_t *c = connection();
    // A window Qt never created natively cannot be on the screen.
    const WId id = w ? w->internalWinId() : 0;
    if (!c || !id)
        return false;
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attrs(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, xcb_window_t(id)), nullptr), &free);
    return attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool XServer::activateAsUser(const QWidget *w)
{
    xcb_connection_t *c = connection();
    const WId id = w ? w->internalWinId() : 0;
    if (!c || !id)
        return false;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(sizeof name - 1), name), nullptr), &free);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!atom || !screen)
        return false;
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(id);
    ev.type = atom->atom;
    ev.data.data32[0] = 2; // the source: a pager, that is the user
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
    return true;
}

int XServer::stackingIndex(const QWidget *w)
{
    xcb_connection_t *c = connection();
    const WId id = w ? w->internalWinId() : 0;
    if (!c || !id)
        return -1;
    // The window manager lists the windows it manages bottom to top.
    const QByteArray name("_NET_CLIENT_LIST_STACKING");
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr), &free);
    if (!atom)
        return -1;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> list(
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 4096), nullptr),
        &free);
    if (!list)
        return -1;
    const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / int(sizeof(xcb_window_t));
    for (int i = 0; i < count; ++i)
        if (windows[i] == xcb_window_t(id))
            return i;
    return -1;
}

QRect XServer::frameOnScreen(const QWidget *w)
{
    xcb_connection_t *c = connection();
    const WId id = w ? w->internalWinId() : 0;
    if (!c || !id || !viewable(w))
        return {};
    // Up to the window just below the root: the window manager's frame.
    xcb_window_t win = xcb_window_t(id);
    for (;;) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, win), nullptr), &free);
        if (!tree)
            return {};
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            break;
        win = tree->parent;
    }
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geo(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, win), nullptr), &free);
    if (!geo)
        return {};
    const int border = 2 * geo->border_width;
    return QRect(geo->x, geo->y, geo->width + border, geo->height + border);
}

} // namespace vttest
