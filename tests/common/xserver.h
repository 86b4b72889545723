// A private X server for tests that must see what the window system shows:
// which windows are mapped, which is on top. The offscreen platform has no
// window manager, so a window mapped by mistake shows only under a real one.
//
//   int main(int argc, char **argv)
//   {
//       vttest::XServer x;
//       const bool up = x.start();     // before the QApplication: Xvfb on a free
//                                      // display, DISPLAY and QT_QPA_PLATFORM=xcb
//       QApplication app(argc, argv);
//       if (up)
//           x.startWindowManager();    // openbox, waits until it manages windows
//       ...
//   }
//
// A test whose server or window manager is not installed (x.missing())
// runs offscreen and skips what needs them; one that is installed and does
// not come up is a failure, with x.why().
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <sys/types.h>

namespace vttest {

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // Starts Xvfb at 1280 x 800 on a free display it picks itself and points
    // this process's DISPLAY and QT_QPA_PLATFORM at it (and leaves it without
    // a session message bus). False, with why(), when there is none; the
    // environment is then left as it was.
    bool start(int width = 1280, int height = 800);
    // Starts openbox on the server and waits until it has taken over the
    // screen, as long as a busy machine takes while openbox runs. Needs the
    // QApplication. False, with why(), when it did not.
    bool startWindowManager();

    bool running() const { return xvfb_ > 0; }
    pid_t xvfbPid() const { return xvfb_; }
    bool managed() const { return wm_ > 0; }
    // The window manager's process, while it runs (a test may hold it up, as
    // a busy machine does).
    pid_t windowManager() const { return wm_; }
    // Xvfb or openbox is not installed: the one reason to skip what needs them.
    bool missing() const { return missing_; }
    QString why() const { return why_; }
    QString display() const { return display_; }

    // What the X server says of a widget's native window: mapped and
    // viewable (a window on the screen), not merely what Qt believes.
    static bool viewable(const QWidget *w);
    // Asks the window manager to activate the widget's window as a user's
    // click on its task bar entry does (a request it always follows, unlike
    // the program's own, which it may refuse as focus stealing).
    static bool activateAsUser(const QWidget *w);
    // Where the window manager stacks a widget's window among the windows it
    // manages: 0 at the bottom, higher above; -1 when it does not manage it.
    static int stackingIndex(const QWidget *w);
    // The window manager's frame around a widget's window, in screen
    // coordinates, as the X server has it; empty when the window is not on
    // the screen. (Qt's own frameGeometry() rests on frame margins it may
    // have read before the window manager framed the window.)
    static QRect frameOnScreen(const QWidget *w);

private:
    pid_t xvfb_ = 0;
    pid_t wm_ = 0;
    QString display_;
    QString why_;
    bool missing_ = false;
};

} // namespace vttest
