/*
 * Starts a private session message bus in a runtime folder of its own, asks it for the
 * accessibility bus address, and keeps two named connections, one to each bus. Objects travel as
 * one string, "<bus name> <path>", which call splits at the first space; every query goes through
 * call on the "-a11y" connection, bounded by kWaitMs, and leaves the failure text in error_. start
 * must succeed before serve, app or any query is used. stop, run by the destructor, ends the
 * accessibility bus's launcher, drops both connections and ends the daemon. find and all walk the
 * tree recursively through children, name and role.
 */
#include "common/accessbus.h"

#include "common/vtprocess.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace vttest {

// Counts starts in this process, so the connection names of two instances (such as
// "vttest-accessbus-1-a11y" and "vttest-accessbus-2-a11y") do not collide.
int AccessBus::serial_ = 0;

namespace {

// AT-SPI state bits.
constexpr int kEnabled = 8;
// Bit positions in the 64-bit set that states builds from its two 32-bit words.
constexpr int kSensitive = 24;
constexpr int kShowing = 25;

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

QString launcher()
{
    // The first executable path found wins; empty when there is none, which start reports as
    // missing.
    for (const char *path : {"/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher",
                             "/usr/lib/at-spi2/at-spi-bus-launcher"})
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    return {};
}

// The (bus name, path) pairs of an a(so) reply.
QStringList objectsOf(const QVariant &v)
{
    // Each entry becomes "<bus> <path>", for example ":1.5 /org/a11y/atspi/accessible/12", the
    // form call splits again.
    QStringList out;
    const auto arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString bus;
        QDBusObjectPath path;
        arg.beginStructure();
        arg >> bus >> path;
        arg.endStructure();
        out << bus + u' ' + path.path();
    }
    arg.endArray();
    return out;
}

} // namespace

AccessBus::~AccessBus() { stop(); }

QString AccessBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || launcher().isEmpty()) {
        // Set only when a program is absent; every later failure leaves it false, so the test
        // fails rather than skips.
        missing = true;
        return QStringLiteral("dbus-daemon and at-spi2-core are needed to reach the program through the accessibility bus");
    }
    if (!dir_.isValid())
        return QStringLiteral("no folder for the bus");
    // A runtime folder of its own, so that the accessibility bus's socket is
    // this test's alone.
    const QString runtime = dir_.filePath(QStringLiteral("xdg"));
    QDir().mkpath(runtime);
    // Owner-only access, as a runtime folder needs.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Without DISPLAY, neither the daemon nor the launcher it activates reaches an X display.
    env.remove(QStringLiteral("DISPLAY"));
    daemon_.setProcessEnvironment(env);
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test ended hard (its time ran out) leaves no bus behind: the bus
    // ends with the test, and the accessibility bus's launcher with it.
    daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // --nofork keeps the daemon a child that daemon_ can end, and --print-address=1 writes its
    // address to standard output as one line.
    daemon_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(kWaitMs))
        return QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
    const QDeadlineTimer until(kWaitMs);
    // Polls in 100 ms steps until a whole line is there, stopping early if the daemon exits or the
    // bound passes.
    while (!daemon_.canReadLine() && daemon_.state() == QProcess::Running && !until.hasExpired())
        daemon_.waitForReadyRead(100);
    session_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (session_.isEmpty())
        return QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(daemon_.readAllStandardError());
    connName_ = QStringLiteral("vttest-accessbus-") + QString::number(++serial_);
    QDBusConnection session = QDBusConnection::connectToBus(session_, connName_ + QStringLiteral("-session"));
    if (!session.isConnected())
        return QStringLiteral("the session bus took no connection: ") + session.lastError().message();
    // The accessibility bus is started on the first question for it.
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    // Blocks while the session bus activates the launcher, which answers with the accessibility
    // bus address.
    const QDBusMessage reply = session.call(ask, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("the accessibility bus did not start: ") + reply.errorMessage();
    a11y_ = reply.arguments().first().toString();
    QDBusConnection a11y = QDBusConnection::connectToBus(a11y_, connName_ + QStringLiteral("-a11y"));
    if (!a11y.isConnected())
        return QStringLiteral("the accessibility bus took no connection: ") + a11y.lastError().message();
    return {};
}

void AccessBus::stop()
{
    // connName_ is empty after an earlier stop, so a second stop returns here.
    if (connName_.isEmpty())
        return;
    // The accessibility bus's launcher ends its bus and registry with it.
    QDBusConnection session(connName_ + QStringLiteral("-session"));
    if (session.isConnected()) {
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("GetConnectionUnixProcessID"));
        ask << QStringLiteral("org.a11y.Bus");
        // Asks which process owns org.a11y.Bus (the launcher) and sends it SIGTERM, waiting at
        // most 10 s for the answer.
        const QDBusMessage reply = session.call(ask, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const pid_t pid = pid_t(reply.arguments().first().toUInt());
            if (pid > 0)
                ::kill(pid, SIGTERM);
        }
    }
    QDBusConnection::disconnectFromBus(connName_ + QStringLiteral("-a11y"));
    QDBusConnection::disconnectFromBus(connName_ + QStringLiteral("-session"));
    // Cleared before the daemon is ended, so stop runs its work once.
    connName_.clear();
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        // The daemon gets kWaitMs to end on SIGTERM before it is killed.
        if (!daemon_.waitForFinished(kWaitMs)) {
            daemon_.kill();
            daemon_.waitForFinished(kWaitMs);
        }
    }
}

void AccessBus::serve(VtProcess &copy) const
{
    // The program under test gets this session bus, Qt's switch that forces accessibility on, and
    // the same runtime folder the launcher uses.
    copy.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session_);
    copy.setEnv(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    copy.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), dir_.filePath(QStringLiteral("xdg")));
}

QVariant AccessBus::call(const QString &object, const QString &iface, const QString &method, const QVariantList &args)
{
    const qsizetype cut = object.indexOf(u' ');
    // A string without a space, such as the empty result of a failed app or find, ends here with
    // "no object" instead of a call with an empty destination.
    if (cut < 0) {
        error_ = QStringLiteral("no object");
        return {};
    }
    QDBusMessage m = QDBusMessage::createMethodCall(object.left(cut), object.mid(cut + 1), iface, method);
    m.setArguments(args);
    // Refers by name to the accessibility connection that start opened.
    const QDBusMessage reply = QDBusConnection(connName_ + QStringLiteral("-a11y")).call(m, QDBus::Block, kWaitMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        error_ = method + QStringLiteral(" on ") + object + QStringLiteral(": ") + reply.errorMessage();
        return {};
    }
    // The first reply argument; on failure the result is an invalid QVariant, which callers test
    // with isValid.
    return reply.arguments().value(0);
}

// Polls every 50 ms: lists the unique (":"-prefixed) names on the accessibility bus, asks each
// one's process id, and takes the one owned by pid whose root reports the role "application".
QString AccessBus::app(qint64 pid, int ms)
{
    QDBusConnection bus(connName_ + QStringLiteral("-a11y"));
    const QDeadlineTimer until(ms);
    while (!until.hasExpired()) {
        // Signal 0 only checks that the process still exists; once it has ended, the wait stops at
        // once.
        if (::kill(pid_t(pid), 0) != 0)
            return {};
        // The leading space makes name + root a whole object string.
        const QString root = QStringLiteral(" /org/a11y/atspi/accessible/root");
        const QDBusMessage names = bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("ListNames")));
        for (const QString &name : names.arguments().value(0).toStringList()) {
            if (!name.startsWith(u':'))
                continue;
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
            ask << name;
            const QDBusMessage reply = bus.call(ask);
            // The role check goes through call, so a name without such a root sets error_.
            if (reply.arguments().value(0).toLongLong() == pid && role(name + root) == u"application")
                return name + root;
        }
        QThread::msleep(50);
    }
    return {};
}

QString AccessBus::name(const QString &object)
{
    const QVariant v = call(object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                            {kAccessible, QStringLiteral("Name")});
    // Properties.Get wraps the value in a variant, which is unwrapped here.
    return v.value<QDBusVariant>().variant().toString();
}

QString AccessBus::role(const QString &object) { return call(object, kAccessible, QStringLiteral("GetRoleName")).toString(); }

QStringList AccessBus::children(const QString &object)
{
    const QVariant v = call(object, kAccessible, QStringLiteral("GetChildren"));
    return v.isValid() ? objectsOf(v) : QStringList();
}

quint64 AccessBus::states(const QString &object)
{
    const QVariant v = call(object, kAccessible, QStringLiteral("GetState"));
    // GetState gives two 32-bit words: word 0 holds bits 0 to 31 and word 1 bits 32 to 63, and a
    // missing word reads as 0. For example, bits 8 and 24 set in word 0 make enabled true.
    const QList<uint> words = qdbus_cast<QList<uint>>(v.value<QDBusArgument>());
    return quint64(words.value(0)) | (quint64(words.value(1)) << 32);
}

bool AccessBus::enabled(const QString &object)
{
    const quint64 s = states(object);
    return (s >> kEnabled & 1) && (s >> kSensitive & 1);
}

bool AccessBus::showing(const QString &object) { return states(object) >> kShowing & 1; }

QString AccessBus::find(const QString &from, const QStringList &path, const QString &roleWanted)
{
    // An empty path means from itself is the answer.
    if (path.isEmpty())
        return from;
    const bool last = path.size() == 1;
    for (const QString &child : children(from)) {
        // The role is checked only at the last step. When the rest of the path fails below a
        // match, the full path is still searched below that child, so matches may lie at any
        // depth.
        if (name(child) == path.first() && (!last || roleWanted.isEmpty() || role(child) == roleWanted)) {
            const QString found = find(child, path.mid(1), roleWanted);
            if (!found.isEmpty())
                return found;
        }
        const QString below = find(child, path, roleWanted);
        if (!below.isEmpty())
            return below;
    }
    return {};
}

QStringList AccessBus::all(const QString &from, const QStringList &roles)
{
    QStringList out;
    // from's own role is tested too, so it can be in the result.
    if (roles.contains(role(from)))
        out << from;
    for (const QString &child : children(from))
        out << all(child, roles);
    return out;
}

QStringList AccessBus::actions(const QString &object)
{
    QStringList names;
    // Each action is a (name, description, key binding) structure; only the names are kept, in the
    // order whose indices DoAction takes.
    const QVariant v = call(object, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("GetActions"));
    if (!v.isValid())
        return names;
    const auto arg = v.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
        QString n, description, keys;
        arg.beginStructure();
        arg >> n >> description >> keys;
        arg.endStructure();
        names << n;
    }
    arg.endArray();
    return names;
}

bool AccessBus::doAction(const QString &object, const QString &action)
{
    // DoAction takes an index, so the action's position in the GetActions list is what is sent.
    const qsizetype i = actions(object).indexOf(action);
    if (i < 0) {
        error_ = object + QStringLiteral(" has no action ") + action;
        return false;
    }
    return call(object, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {int(i)}).isValid();
}

QString AccessBus::text(const QString &object)
{
    // Offsets 0 to -1 ask for the text from its start to its end.
    return call(object, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"), {0, -1}).toString();
}

bool AccessBus::editText(const QString &object, const QString &method, const QVariantList &args)
{
    // Success means only that a reply came; its contents are not read.
    return call(object, QStringLiteral("org.a11y.atspi.EditableText"), method, args).isValid();
}

} // namespace vttest

namespace vttest {

bool AccessBus::fire(const QString &object, const QString &action)
{
    const qsizetype i = actions(object).indexOf(action);
    // Builds the same DoAction message as doAction, but send only queues it, so true means it was
    // sent, not that it was answered.
    const qsizetype cut = object.indexOf(u' ');
    if (i < 0 || cut < 0) {
        error_ = object + QStringLiteral(" has no action ") + action;
        return false;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(object.left(cut), object.mid(cut + 1), QStringLiteral("org.a11y.atspi.Action"),
                                                    QStringLiteral("DoAction"));
    m << int(i);
    return QDBusConnection(connName_ + QStringLiteral("-a11y")).send(m);
}

} // namespace vttest
