#include "common/xdisplay.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>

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
    // The server picks a free display and names it on the descriptor given.
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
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
    wm.start(openbox, {QStringLiteral("--sm-disable")});
    if (!wm.waitForStarted(-1))
        return QStringLiteral("openbox did not start: ") + wm.errorString();
    // A window the program maps before the window manager has taken over
    // the screen may stay unmanaged and never be shown; the manager has
    // taken over once it names the desktops on the root.
    while (!xdotool({QStringLiteral("get_num_desktops")}, nullptr, 10000)) {
        if (wm.state() == QProcess::NotRunning || server.state() == QProcess::NotRunning)
            return QStringLiteral("openbox ended before it took over the screen");
        if (until.hasExpired())
            return QStringLiteral("openbox did not take over the screen in %1 s").arg(kComeUpMs / 1000);
        QTest::qWait(100);
    }
    return {};
}

bool XDisplay::xdotool(const QStringList &args, QString *out, int ms)
{
    QProcess p;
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

bool XDisplay::keysOnce(qint64 pid, const QStringList &keys, const QString &window, const QDeadlineTimer &until)
{
    // No command runs past the whole try's end.
    const auto bound = [&until](int ms) { return int(std::clamp<qint64>(until.remainingTime(), 1, ms)); };
    // Without --sync: a search that finds nothing yet fails at once and
    // the next try looks again.
    QString ids;
    if (!xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), window},
                 &ids, bound(10000)))
        return false;
    const QString id = ids.split(u'\n', Qt::SkipEmptyParts).value(0);
    if (id.isEmpty() || !xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id}, nullptr, bound(10000)))
        return false;
    for (const QString &k : keys)
        if (!xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("200"), k}, nullptr, bound(10000)))
            return false;
    return true;
}

XDisplay::~XDisplay()
{
    for (QProcess *p : {&wm, &server}) {
        p->kill();
        p->waitForFinished(5000);
    }
}

} // namespace vttest
