// A virtual X display with a window manager, for keys typed into the real
// program from outside (the offscreen platform takes none): Xvfb on a free
// display, openbox on it, and xdotool to find the program's window by its
// process and give it keys.
//
//   XDisplay x;
//   if (!x.start())
//       QSKIP("...");
//   copy.setEnv("DISPLAY", x.display);
//   copy.setEnv("QT_QPA_PLATFORM", "xcb");
//   ... x.keys(copy.pid(), {"ctrl+s"}) ...
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

class QDeadlineTimer;

namespace vttest {

struct XDisplay {
    QProcess server, wm;
    QString display;
    // False when Xvfb, xdotool or openbox is missing or did not come up.
    bool start();
    // One xdotool command; a command still running after `ms` (an activation
    // the window manager let pass, say) is ended and counts as failed.
    bool xdotool(const QStringList &args, QString *out = nullptr, int ms = 60000);
    // Keys, one after the other, to the main window of the program with
    // that process id. A busy machine can keep the window from being found
    // or activated for a while: each try looks once and waits a bounded time
    // for the activation, and the keys go as soon as a try gets through,
    // within two minutes.
    bool keys(qint64 pid, const QStringList &keys);
    ~XDisplay();

private:
    bool keysOnce(qint64 pid, const QStringList &keys, const QDeadlineTimer &until);
};

} // namespace vttest
