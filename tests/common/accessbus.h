// The accessibility bus as an assistive tool (a screen reader, voice control)
// reaches the real program through it: a private session message bus, the
// accessibility bus it starts on demand, and calls on the objects the program
// puts there for its windows and controls.
//
//   AccessBus bus;
//   const QString down = bus.start();
//   if (bus.missing)
//       QSKIP(qPrintable(down));
//   QVERIFY2(down.isEmpty(), qPrintable(down));
//   x.showHere(copy);
//   bus.serve(copy);                         // after showHere: the bus it talks to
//   copy.start();
//   const QString app = bus.app(copy.pid());  // its root, once it is on the bus
//   const QString exit = bus.find(app, {"File", "Exit"});
//   bus.doAction(exit, "Press");
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vttest {

class VtProcess;

class AccessBus {
public:
    // Only stops a test that would hang.
    static constexpr int kWaitMs = 120000;

    AccessBus() = default;
    ~AccessBus();
    AccessBus(const AccessBus &) = delete;
    AccessBus &operator=(const AccessBus &) = delete;

    bool missing = false; // the message bus or the accessibility bus is not installed
    // Empty once both buses answer; else what went wrong.
    QString start();
    // The copy talks to this bus with its accessibility on.
    void serve(VtProcess &copy) const;

    // An object: "<bus name> <path>".
    // The program's root object, once the process has put it on the bus;
    // empty when it ends first or the bound passed.
    QString app(qint64 pid, int ms = kWaitMs);
    QString name(const QString &object);
    QString role(const QString &object);
    QStringList children(const QString &object);
    // The AT-SPI states (bit numbers of its state set).
    quint64 states(const QString &object);
    bool enabled(const QString &object); // enabled and sensitive
    bool showing(const QString &object);
    // The first object below `from`, depth first, whose name is the first of
    // `path`, then below it the next, and so on; empty when there is none.
    // `role` picks only objects of that role for the last step.
    QString find(const QString &from, const QStringList &path, const QString &role = {});
    // Every object below `from` (itself included) with one of these roles.
    QStringList all(const QString &from, const QStringList &roles);
    // The names of the object's actions.
    QStringList actions(const QString &object);
    // Runs the named action; false when the object has none of that name or
    // the call got no answer. The program answers once the action has run.
    bool doAction(const QString &object, const QString &action);
    // Sends the named action and does not wait for the answer: what an action
    // may start (a question, a window) cannot hold the test up. A later call
    // is answered after the action has been taken. False when the object has
    // no action of that name.
    bool fire(const QString &object, const QString &action);
    // The whole text of a text object.
    QString text(const QString &object);
    // Calls an editing method of the object's editable text ("SetTextContents",
    // "InsertText", ...); false when the call got no answer.
    bool editText(const QString &object, const QString &method, const QVariantList &args);
    // What the last failed call said.
    QString error() const { return error_; }

private:
    QVariant call(const QString &object, const QString &iface, const QString &method, const QVariantList &args = {});
    void stop();

    QTemporaryDir dir_;
    QProcess daemon_;
    QString session_, a11y_;
    QString connName_;
    QString error_;
    static int serial_;
};

} // namespace vttest
