#include "common/xdisplay.h"

#include "common/childends.h"
#include "common/vtprocess.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <csignal>

namespace vttest {

QString XDisplay::start()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        missing = true;
        return QStringLiteral("Xvfb, openbox and xdotool are needed to give the real program keys");
    }
    const QDeadlineTimer until(kComeUpMs);
    // Ended with a signal they handle (the server takes its socket with it),
    // also when the test is killed or aborted first.
    endsWithTest(server, SIGTERM);
    endsWithTest(wm, SIGTERM);
    // The server picks a free display and names it on the descriptor given.
    // Without auto-repeat: on a busy machine a key's release can come late
    // enough for a held key to repeat, typing "pppp" for one "p". Without
    // resets: a server that resets when its last client leaves closes a
    // client that is connecting at that moment, so the window manager,
    // connecting just as a first look at the screen leaves, would find no
    // display.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-r"), QStringLiteral("-noreset")});
    if (!server.waitForStarted(-1))
        return QStringLiteral("Xvfb did not start: ") + server.errorString();
    while (!server.canReadLine()) {
        if (server.state() == QProcess::NotRunning)
            return QStringLiteral("Xvfb ended before it named its display");
        if (until.hasExpired())
            return QStringLiteral("Xvfb named no display in %1 s").arg(kComeUpMs / 1000);
        server.waitForReadyRead(1000);
    }
    const QString n = QString::fromLatin1(server.readLine()).trimmed();
    if (n.isEmpty())
        return QStringLiteral("Xvfb named no display");
    display = u':' + n;
    // Keys reach a window only once a window manager has activated it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    wm.setProcessEnvironment(env);
    // What it says is kept for the message should it end at its start.
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(openbox, {QStringLiteral("--sm-disable")});
    if (!wm.waitForStarted(-1))
        return QStringLiteral("openbox did not start: ") + wm.errorString();
    // A window the program maps before the window manager has taken over
    // the screen may stay unmanaged and never be shown; the manager has
    // taken over once it names the desktops on the root.
    while (!xdotool({QStringLiteral("get_num_desktops")}, nullptr, 10000)) {
        if (server.state() == QProcess::NotRunning)
            return QStringLiteral("Xvfb on %1 ended before openbox took over the screen").arg(display);
        if (wm.state() == QProcess::NotRunning)
            return QStringLiteral("openbox ended on %1 before it took over the screen (exit %2): %3")
                .arg(display)
                .arg(wm.exitCode())
                .arg(QString::fromLocal8Bit(wm.readAll()).trimmed());
        if (until.hasExpired())
            return QStringLiteral("openbox did not take over the screen in %1 s").arg(kComeUpMs / 1000);
        QTest::qWait(100);
    }
    return {};
}

bool XDisplay::xdotool(const QStringList &args, QString *out, int ms)
{
    QProcess p;
    endsWithTest(p, SIGKILL);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(ms)) {
        p.kill();
        p.waitForFinished(5000);
        return false;
    }
    if (p.exitCode() != 0)
        return false;
    if (out)
        *out = QString::fromLatin1(p.readAllStandardOutput());
    return true;
}

bool XDisplay::keys(qint64 pid, const QStringList &keys, const QString &window)
{
    for (QDeadlineTimer until(120000); !until.hasExpired(); QTest::qWait(500))
        if (keysOnce(pid, keys, window, until))
            return true;
    return false;
}

QString XDisplay::caption(qint64 pid, const QString &window)
{
    QString ids;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), window},
                 &ids, 10000))
        return {};
    QString name;
    const QString id = ids.split(u'\n', Qt::SkipEmptyParts).value(0);
    if (id.isEmpty() || !xdotool({QStringLiteral("getwindowname"), id}, &name, 10000))
        return {};
    return name.trimmed();
}

QString XDisplay::activate(qint64 pid, const QString &window, const QDeadlineTimer &until)
{
    // No command runs past the whole try's end.
    const auto bound = [&until](int ms) { return int(std::clamp<qint64>(until.remainingTime(), 1, ms)); };
    // Without --sync: a search that finds nothing yet fails at once and
    // the next try looks again.
    QString ids;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), window},
                 &ids, bound(10000)))
        return {};
    const QString id = ids.split(u'\n', Qt::SkipEmptyParts).value(0);
    if (id.isEmpty() || !xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}, nullptr, bound(10000)))
        return {};
    return id;
}

bool XDisplay::keysOnce(qint64 pid, const QStringList &keys, const QString &window, const QDeadlineTimer &until)
{
    const QString id = activate(pid, window, until);
    if (id.isEmpty())
        return false;
    const int ms = int(std::clamp<qint64>(until.remainingTime(), 1, 10000));
    for (const QString &k : keys)
        if (!xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"), k}, nullptr, ms))
            return false;
    return true;
}

bool XDisplay::click(qint64 pid, const QString &window, int x, int y)
{
    for (QDeadlineTimer until(120000); !until.hasExpired(); QTest::qWait(500)) {
        const QString id = activate(pid, window, until);
        QString shape;
        if (id.isEmpty()
            || !xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), id}, &shape, 10000))
            continue;
        int width = 0, height = 0;
        for (const QString &line : shape.split(u'\n')) {
            if (line.startsWith(QStringLiteral("WIDTH=")))
                width = line.mid(6).toInt();
            else if (line.startsWith(QStringLiteral("HEIGHT=")))
                height = line.mid(7).toInt();
        }
        const int atX = x < 0 ? width + x : x, atY = y < 0 ? height + y : y;
        if (!xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), id, QStringLiteral("--sync"),
                      QString::number(atX), QString::number(atY)},
                     nullptr, 10000))
            continue;
        // Once the click has gone out it is not sent again.
        return xdotool({QStringLiteral("click"), QStringLiteral("1")}, nullptr, 10000);
    }
    return false;
}

XDisplay::~XDisplay()
{
    // Ended by a signal it handles, the server takes its lock file and socket
    // with it. Killed outright it would leave both behind, and a display
    // started next to it, probing that number as stale, can take the socket
    // away from the server that holds the number now: that server's clients
    // (its window manager first) then find no display at all.
    for (QProcess *p : {&wm, &server}) {
        if (p->state() == QProcess::NotRunning)
            continue;
        p->terminate();
        if (!p->waitForFinished(30000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    endGroup(wm, SIGKILL);
    endGroup(server, SIGKILL);
}

void XDisplay::showHere(VtProcess &copy) const
{
    copy.setEnv(QStringLiteral("DISPLAY"), display);
    copy.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    copy.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
}

} // namespace vttest
