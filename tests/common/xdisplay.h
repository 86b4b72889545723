// A virtual X display with a window manager, for keys typed into the real
// program from outside (the offscreen platform takes none): Xvfb on a free
// display, openbox on it, and xdotool to find the program's window by its
// process and give it keys.
//
//   XDisplay x;
//   VT_START_DISPLAY(x);                     // or start() and look at missing
//   copy.setEnv("DISPLAY", x.display);
//   copy.setEnv("QT_QPA_PLATFORM", "xcb");
//   ... x.keys(copy.pid(), {"ctrl+s"}) ...
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class QDeadlineTimer;

// Starts the display in a test function: the test skips where a tool is not
// installed and fails where the display does not come up.
#define VT_START_DISPLAY(x)                                                                                            \
    do {                                                                                                               \
        const QString xDown_ = (x).start();                                                                            \
        if ((x).missing)                                                                                               \
            QSKIP(qPrintable(xDown_));                                                                                 \
        QVERIFY2(xDown_.isEmpty(), qPrintable(xDown_));                                                                \
    } while (false)

namespace vttest {

class VtProcess;

struct XDisplay {
    // Only stops a test that would hang: the server and the window manager
    // are waited for while they run, as long as a busy machine takes to bring
    // them up; one that ends first is a failure at once.
    static constexpr int kComeUpMs = 180000;
    QProcess server, wm;
    QString display;
    bool missing = false; // a tool is not installed: the one reason to skip
    // Empty once the display is up and its window manager has taken it over;
    // else what went wrong.
    QString start();
    // One xdotool command; a command still running after `ms` (an activation
    // the window manager let pass, say) is ended and counts as failed.
    bool xdotool(const QStringList &args, QString *out = nullptr, int ms = 60000);
    // Keys, one after the other, to the main window of the program with
    // that process id. A busy machine can keep the window from being found
    // or activated for a while: each try looks once and waits a bounded time
    // for the activation, and the keys go as soon as a try gets through,
    // within two minutes.
    // `window` picks another of its windows by a part of its caption.
    bool keys(qint64 pid, const QStringList &keys, const QString &window = QStringLiteral("Vantrell"));
    // A click of the left mouse button at x, y in the program's window whose
    // caption holds `window` (a negative x or y counts back from its right or
    // bottom edge), once a try has found and activated the window, within
    // two minutes.
    bool click(qint64 pid, const QString &window, int x, int y);
    // The caption of the program's visible window whose caption holds
    // `window`; empty when it shows none.
    QString caption(qint64 pid, const QString &window);
    // A copy of the program to be started shows its windows here (the X
    // platform), and is told that the display has no message bus: Qt would
    // try to reach one, and libdbus keeps memory from a failed try that the
    // leak checker reports when the program ends.
    void showHere(VtProcess &copy) const;
    ~XDisplay();

private:
    bool keysOnce(qint64 pid, const QStringList &keys, const QString &window, const QDeadlineTimer &until);
    // The id of the program's visible window whose caption holds `window`,
    // activated; empty when there is none yet.
    QString activate(qint64 pid, const QString &window, const QDeadlineTimer &until);
};

} // namespace vttest
