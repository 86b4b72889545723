// The real program on a real display, reached through the accessibility bus
// as a screen reader or a voice-control tool reaches it: behind a modal
// window the main window's menu items and toolbar buttons show as disabled
// and do nothing when fired, as they ignore the mouse and the keys; controls
// in reach act as a click does; and the end of the session ends the program
// whatever question is open.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <csignal>
#include <functional>

#include "common/accessbus.h"
#include "common/vtprocess.h"
#include "common/xdisplay.h"
#include "platform/progfolder.h"
#include "platform/rtfreader.h"
#include "platform/settings.h"
#include "sim/kt4sim.h"

using namespace vttest;

namespace {

const QString kApp = QStringLiteral("Vantrell0");
const QStringList kMenuRoles = {QStringLiteral("menu item"), QStringLiteral("check menu item"),
                                QStringLiteral("radio menu item")};
const QStringList kButtonRoles = {QStringLiteral("push button"), QStringLiteral("check box"),
                                  QStringLiteral("toggle button"), QStringLiteral("radio button")};

// No port scan, no port opened and no note at start-up: the runs that are
// not about the start-up's own boxes begin with the main window in reach.
void plainStart()
{
    vt::SaveSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("AutoDetect"), QStringLiteral("False"));
    vt::SaveSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("AutoConnect"), QStringLiteral("False"));
    vt::SaveSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("ChronSelect"), QStringLiteral("0"));
    vt::SaveSetting(kApp, QStringLiteral("frmVipNotes"), QStringLiteral("ShowVipNotes"), QStringLiteral("0"));
}

// What `found` gives once it gives something, while the copy runs.
QString waitFor(VtProcess &copy, const std::function<QString()> &found)
{
    const QDeadlineTimer until(AccessBus::kWaitMs);
    while (copy.running() && !until.hasExpired()) {
        const QString o = found();
        if (!o.isEmpty())
            return o;
        QThread::msleep(50);
    }
    return {};
}

// The program's window on the screen whose caption is `caption` (or starts
// with it).
QString window(AccessBus &bus, const QString &app, const QString &caption, bool whole = false)
{
    for (const QString &w : bus.children(app)) {
        const QString n = bus.name(w);
        if ((whole ? n == caption : n.startsWith(caption)) && bus.showing(w))
            return w;
    }
    return {};
}

QString why(VtProcess &copy)
{
    return copy.running() ? QStringLiteral("the program runs; its errors: ") + copy.errors()
                          : QStringLiteral("the program ended with ") + QString::number(copy.exitCode())
                                + QStringLiteral(": ") + copy.errors();
}

// The program's windows on the screen, by name (the main window's caption,
// which shows changing states, by the program's title).
QStringList windowsShown(AccessBus &bus, const QString &app)
{
    QStringList out;
    for (const QString &w : bus.children(app))
        if (bus.showing(w)) {
            const QString n = bus.name(w);
            out << (n.startsWith(kApp + u' ') ? kApp + QStringLiteral(" (main window)") : n);
        }
    return out;
}

// Behind a modal window every one of these objects shows as disabled, and
// every action it lists, fired as a tool fires it, does nothing: the windows
// on the screen stay as they were. Says what went wrong.
QString outOfReach(AccessBus &bus, const QString &app, const QStringList &objects)
{
    QStringList shownEnabled;
    for (const QString &o : objects)
        if (bus.enabled(o))
            shownEnabled << bus.name(o);
    if (!shownEnabled.isEmpty())
        return QStringLiteral("shown as enabled: ") + shownEnabled.join(QStringLiteral(", "));
    const QStringList before = windowsShown(bus, app);
    for (const QString &o : objects)
        for (const QString &action : bus.actions(o))
            if (action != u"SetFocus") // the window's focus, not the control's command
                bus.fire(o, action);
    const QStringList after = windowsShown(bus, app);
    if (after != before)
        return QStringLiteral("the windows shown were ") + before.join(QStringLiteral(", ")) + QStringLiteral("; now ")
            + after.join(QStringLiteral(", "));
    return {};
}

// The main window's menu items and toolbar buttons.
QStringList mainWindowControls(AccessBus &bus, const QString &frame)
{
    QStringList out;
    for (const QString &child : bus.children(frame)) {
        const QString r = bus.role(child);
        if (r == u"menu bar")
            out << bus.all(child, kMenuRoles);
        else if (r == u"tool bar")
            out << bus.all(child, kButtonRoles);
    }
    return out;
}

void endsCleanly(VtProcess &copy, int signal = SIGTERM)
{
    ::kill(pid_t(copy.pid()), signal);
    QVERIFY2(copy.waitFinished(), qPrintable(why(copy)));
    const QString errors = copy.errors();
    QCOMPARE(copy.exitCode(), 0);
    for (const char *report : {"AddressSanitizer", "runtime error:", "Segmentation", "LeakSanitizer"})
        QVERIFY2(!errors.contains(QLatin1String(report)), qPrintable(errors));
}

// The copy on this display, reachable through this bus; with `person`, as
// for a person at the screen: the real boxes, no answers queued.
void launch(XDisplay &x, AccessBus &bus, VtProcess &copy, bool person)
{
    x.showHere(copy);
    bus.serve(copy);
    if (person)
        copy.setEnv(QStringLiteral("VANTRELL_ANSWERS"), QString());
    copy.start();
}

// Launched, the program's root on the bus and its main window, once it has
// started with nothing in front of the main window.
void launchAndReach(XDisplay &x, AccessBus &bus, VtProcess &copy, bool person, QString &app, QString &frame)
{
    launch(x, bus, copy, person);
    QVERIFY2(copy.waitStarted(), qPrintable(why(copy)));
    app = bus.app(copy.pid());
    QVERIFY2(!app.isEmpty(), qPrintable(why(copy) + bus.error()));
    frame = window(bus, app, kApp + u' ');
    QVERIFY2(!frame.isEmpty(), qPrintable(why(copy)));
}

// The folder of the recovery copies, emptied.
QString clearedRecovered()
{
    const QString recovered = vt::programFolder() + QStringLiteral("/recovered");
    QDir(recovered).removeRecursively();
    return recovered;
}

// Interface > More brings the main window's further buttons in reach.
void inReach(AccessBus &bus, VtProcess &copy, const QString &frame, const QString &button)
{
    if (bus.enabled(button))
        return;
    QVERIFY(bus.doAction(bus.find(frame, {QStringLiteral("Interface"), QStringLiteral("More")}), QStringLiteral("Press")));
    QVERIFY2(!waitFor(copy, [&] { return bus.enabled(button) ? button : QString(); }).isEmpty(), qPrintable(why(copy)));
}

// The remote-control panel the keypad button brings, turned to its Download
// page as the user turns to it.
void downloadPage(AccessBus &bus, VtProcess &copy, const QString &app, const QString &keypad, QString &panel)
{
    QVERIFY(bus.doAction(keypad, QStringLiteral("Toggle")));
    panel = waitFor(copy, [&] { return window(bus, app, QStringLiteral("zOvu")); });
    QVERIFY2(!panel.isEmpty(), qPrintable(why(copy)));
    QVERIFY(bus.doAction(bus.find(panel, {QStringLiteral("Download")}, QStringLiteral("push button")), QStringLiteral("Press")));
}

} // namespace

// Starts the display and the accessibility bus: a run skips where either is
// not installed on the machine and fails where one does not start.
#define START_DISPLAY_AND_BUS(x, bus)                                                                                  \
    do {                                                                                                               \
        VT_START_DISPLAY(x);                                                                                           \
        const QString busDown = (bus).start();                                                                         \
        if ((bus).missing)                                                                                             \
            QSKIP(qPrintable(busDown));                                                                                \
        QVERIFY2(busDown.isEmpty(), qPrintable(busDown));                                                              \
    } while (false)

class TestAccessBus : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir(vt::settingsFolder()).removeRecursively(); }

    // A first start as a user's: the port scan finds no unit and says so,
    // the setup window follows, then the start-up note, each modal with the
    // main window waiting behind. Every menu item of the main window fired
    // through the bus meanwhile (File > Close, File > Exit among them) shows
    // disabled and does nothing; the program then ends cleanly at SIGTERM.
    void mainMenuBehindTheStartUpBoxes()
    {
        XDisplay x;
        AccessBus bus;
        START_DISPLAY_AND_BUS(x, bus);
        VtProcess copy;
        launch(x, bus, copy, true);
        const QString app = bus.app(copy.pid());
        QVERIFY2(!app.isEmpty(), qPrintable(why(copy) + bus.error()));
        const QString frame = waitFor(copy, [&] { return window(bus, app, kApp + u' '); });
        QVERIFY2(!frame.isEmpty(), qPrintable(why(copy)));

        // The scan's box, then the note: at each, everything fired.
        const QString scanBox = waitFor(copy, [&] { return window(bus, app, kApp, true); });
        QVERIFY2(!scanBox.isEmpty(), qPrintable(why(copy)));
        const QStringList controls = mainWindowControls(bus, frame);
        QVERIFY2(controls.size() > 50, qPrintable(QString::number(controls.size())));
        QVERIFY2(bus.find(frame, {QStringLiteral("File"), QStringLiteral("Exit")}).size() > 0, "no File > Exit");
        QString wrong = outOfReach(bus, app, controls);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(copy.running() && bus.showing(scanBox), qPrintable(why(copy)));

        QVERIFY(bus.doAction(bus.find(scanBox, {QStringLiteral("OK")}, QStringLiteral("push button")), QStringLiteral("Press")));
        const QString setup = waitFor(copy, [&] { return window(bus, app, QStringLiteral("CSetup")); });
        QVERIFY2(!setup.isEmpty(), qPrintable(why(copy)));
        QVERIFY(bus.doAction(bus.find(setup, {QStringLiteral("Close")}, QStringLiteral("push button")), QStringLiteral("Press")));
        const QString note = waitFor(copy, [&] { return window(bus, app, QStringLiteral("rUvuzu")); });
        QVERIFY2(!note.isEmpty(), qPrintable(why(copy)));

        wrong = outOfReach(bus, app, mainWindowControls(bus, frame));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(copy.running() && bus.showing(note) && bus.showing(frame), qPrintable(why(copy)));
        endsCleanly(copy);
    }

    // Text typed into CFile1, then File > Close (or Exit) through the bus:
    // the CFile's own question comes up. Behind it the main window's menu
    // items and toolbar buttons are out of reach; SIGTERM or SIGINT ends the
    // program (it waited for the answer forever before) with the typed text
    // in the recovery copy.
    void signalAtTheQuestionOfACFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("item");
        QTest::newRow("SIGTERM at File > Close") << int(SIGTERM) << QStringLiteral("Close");
        QTest::newRow("SIGINT at File > Exit") << int(SIGINT) << QStringLiteral("Exit");
    }
    void signalAtTheQuestionOfACFile()
    {
        QFETCH(int, signal);
        QFETCH(QString, item);
        XDisplay x;
        AccessBus bus;
        START_DISPLAY_AND_BUS(x, bus);
        const QString recovered = clearedRecovered();
        plainStart();
        VtProcess copy;
        QString app, frame;
        launchAndReach(x, bus, copy, true, app, frame);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(x.keys(copy.pid(), {QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("2")}), qPrintable(why(copy)));

        const QString close = bus.find(frame, {QStringLiteral("File"), item});
        QVERIFY(bus.doAction(close, QStringLiteral("Press")));
        const QString box = waitFor(copy, [&] { return window(bus, app, QStringLiteral("Vantrell"), true); });
        QVERIFY2(!box.isEmpty(), qPrintable(why(copy)));
        QVERIFY2(!bus.find(box, {QStringLiteral("File CFile1 has changed !\r\nSave changes ?")}).isEmpty(),
                 "not the CFile's question");

        const QString wrong = outOfReach(bus, app, mainWindowControls(bus, frame));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY2(copy.running() && bus.showing(box), qPrintable(why(copy)));

        endsCleanly(copy, signal);
        const QStringList copies = QDir(recovered).entryList({QStringLiteral("CFile1 *.rtf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile f(recovered + u'/' + copies.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString kept = vt::rtf::readRtf(f.readAll()).document.plainText();
        QVERIFY2(kept.contains(QLatin1String("812")), qPrintable(kept));
    }

    // Behind the CFile's "Save changes ?" question a tool's edit of the
    // CFile's text, or of the format toolbar's font size (a combo box a tool
    // knows by the size it shows), changes nothing and
    // the box shows as disabled, as it ignores the keys then; once the
    // question is answered the same call edits it.
    void textBehindTheQuestionOfACFile_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("edited");
        QTest::newRow("CFile's text set") << QStringLiteral("CFile1") << QString() << QStringLiteral("SetTextContents")
                                          << QVariantList{QStringLiteral("Shot 1")} << QStringLiteral("Shot 1");
        QTest::newRow("CFile's text inserted") << QStringLiteral("CFile1") << QString() << QStringLiteral("InsertText")
                                               << QVariantList{0, QStringLiteral("7"), 1} << QStringLiteral("7812");
        QTest::newRow("CFile's text deleted") << QStringLiteral("CFile1") << QString() << QStringLiteral("DeleteText")
                                              << QVariantList{0, 1} << QStringLiteral("12");
        QTest::newRow("font size set") << QStringLiteral("10") << QStringLiteral("combo box") << QStringLiteral("SetTextContents")
                                       << QVariantList{QStringLiteral("12")} << QStringLiteral("12");
    }
    void textBehindTheQuestionOfACFile()
    {
        QFETCH(QString, control);
        QFETCH(QString, role);
        QFETCH(QString, method);
        QFETCH(QVariantList, args);
        QFETCH(QString, edited);
        XDisplay x;
        AccessBus bus;
        START_DISPLAY_AND_BUS(x, bus);
        plainStart();
        VtProcess copy;
        QString app, frame;
        launchAndReach(x, bus, copy, true, app, frame);
        if (QTest::currentTestFailed())
            return;
        const QString cfileText = bus.all(bus.find(frame, {QStringLiteral("CFile1")}), {QStringLiteral("text")}).value(0);
        const QString box = bus.all(bus.find(frame, {control}, role), {QStringLiteral("text")}).value(0);
        QVERIFY2(!cfileText.isEmpty() && !box.isEmpty(), "no text box found");
        QVERIFY2(x.keys(copy.pid(), {QStringLiteral("8"), QStringLiteral("1"), QStringLiteral("2")}), qPrintable(why(copy)));
        QVERIFY2(!waitFor(copy, [&] { return bus.text(cfileText) == u"812" ? cfileText : QString(); }).isEmpty(),
                 qPrintable(bus.text(cfileText)));
        const QString before = bus.text(box);

        QVERIFY(bus.doAction(bus.find(frame, {QStringLiteral("File"), QStringLiteral("Close")}), QStringLiteral("Press")));
        const QString question = waitFor(copy, [&] { return window(bus, app, QStringLiteral("Vantrell"), true); });
        QVERIFY2(!question.isEmpty(), qPrintable(why(copy)));
        QVERIFY2(bus.editText(box, method, args), qPrintable(bus.error()));
        QCOMPARE(bus.text(box), before);
        QVERIFY(!bus.enabled(box));
        QVERIFY2(copy.running() && bus.showing(question), qPrintable(why(copy)));

        QVERIFY(bus.doAction(bus.find(question, {QStringLiteral("Cancel")}, QStringLiteral("push button")), QStringLiteral("Press")));
        QVERIFY2(!waitFor(copy, [&] { return bus.showing(question) ? QString() : question; }).isEmpty(), qPrintable(why(copy)));
        QVERIFY(bus.enabled(box));
        QVERIFY2(bus.editText(box, method, args), qPrintable(bus.error()));
        QCOMPARE(bus.text(box), edited);
        endsCleanly(copy);
    }

    // Controls in reach act through the bus as by the mouse: the terminal's
    // toolbar button shows and hides the terminal, and the download's "CFile"
    // destination switches the destination shown and offers its New and Open
    // choices.
    void controlsActAsClicked()
    {
        XDisplay x;
        AccessBus bus;
        START_DISPLAY_AND_BUS(x, bus);
        plainStart();
        VtProcess copy;
        QString app, frame;
        launchAndReach(x, bus, copy, false, app, frame);
        if (QTest::currentTestFailed())
            return;

        const QString terminal = bus.find(frame, {QStringLiteral("BTerminal")});
        QVERIFY(!terminal.isEmpty());
        inReach(bus, copy, frame, terminal);
        if (QTest::currentTestFailed())
            return;
        for (const bool shows : {true, false}) {
            QVERIFY2(bus.doAction(terminal, QStringLiteral("Toggle")), qPrintable(bus.error()));
            const QString reached = waitFor(copy, [&] {
                const bool up = !window(bus, app, QStringLiteral("zEzede")).isEmpty();
                return up == shows ? QStringLiteral("reached") : QString();
            });
            QVERIFY2(!reached.isEmpty(), qPrintable(QStringLiteral("the terminal is not %1; ").arg(shows ? "up" : "gone") + why(copy)));
        }

        QString panel;
        downloadPage(bus, copy, app, bus.find(frame, {QStringLiteral("Keypad")}), panel);
        if (QTest::currentTestFailed())
            return;
        const auto inDownload = [&](const char *control) {
            return bus.find(panel, {QStringLiteral("Download"), QString::fromLatin1(control)}, QStringLiteral("radio button"));
        };
        const QString toCFile = waitFor(copy, [&] { return inDownload("CFile"); });
        const QString toNew = inDownload("New CFile");
        const QString toOpen = inDownload("Open CFile");
        QVERIFY(!toCFile.isEmpty() && !toNew.isEmpty() && !toOpen.isEmpty());
        QVERIFY(!bus.enabled(toNew) && !bus.enabled(toOpen));
        QVERIFY2(bus.doAction(toCFile, QStringLiteral("Toggle")), qPrintable(bus.error()));
        QVERIFY2(!waitFor(copy, [&] { return bus.enabled(toNew) && bus.enabled(toOpen) ? toNew : QString(); }).isEmpty(),
                 qPrintable(why(copy)));
        endsCleanly(copy);
    }

    // SIGTERM in the middle of a download's dump into a new CFile: what came
    // of the dump is in that CFile's recovery copy, marked incomplete because
    // the program was ended, not because the unit stopped sending.
    void signalInTheMiddleOfADownload()
    {
        XDisplay x;
        AccessBus bus;
        START_DISPLAY_AND_BUS(x, bus);
        const QString recovered = clearedRecovered();
        plainStart();
        vt::SaveSetting(kApp, QStringLiteral("frmComSet"), QStringLiteral("AutoConnect"), QStringLiteral("True"));
        vt::sim::Kt4Sim sim;
        QVERIFY(sim.start());
        VtProcess copy;
        copy.setEnv(QStringLiteral("VANTRELL_COM1"), sim.portName());
        QString app, frame;
        launchAndReach(x, bus, copy, false, app, frame);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(sim.waitForPeer(true));
        const QString keypad = bus.find(frame, {QStringLiteral("Keypad")});
        inReach(bus, copy, frame, keypad);
        if (QTest::currentTestFailed())
            return;
        QString panel;
        downloadPage(bus, copy, app, keypad, panel);
        if (QTest::currentTestFailed())
            return;
        const QString toCFile = waitFor(copy, [&] {
            return bus.find(panel, {QStringLiteral("Download"), QStringLiteral("CFile")}, QStringLiteral("radio button"));
        });
        QVERIFY2(bus.doAction(toCFile, QStringLiteral("Toggle")), qPrintable(bus.error()));

        // A whole eDisk, paced as the line paces it, takes a while.
        sim.options().pacing = true;
        for (int f = 1; f <= 10; ++f)
            for (int st = 1; st <= 10; ++st)
                sim.unit().shots(f, st) = QVector<vt::sim::StoredShot>(8, {300.0, 70.0, false});
        const QString start = bus.find(panel, {QStringLiteral("Download"), QStringLiteral("Download")}, QStringLiteral("push button"));
        QVERIFY(bus.doAction(start, QStringLiteral("Press")));
        QVERIFY2(sim.waitForSent(QByteArray("MMR:01:02"), AccessBus::kWaitMs), qPrintable(why(copy)));
        endsCleanly(copy);

        QString kept;
        for (const QString &name : QDir(recovered).entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
            QFile f(recovered + u'/' + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = vt::rtf::readRtf(f.readAll()).document.plainText();
            if (text.contains(QLatin1String("MMR:")))
                kept = text;
        }
        QVERIFY2(kept.contains(QLatin1String("REM: Download incomplete - the program was ended before the end of the dump.")),
                 qPrintable(kept.right(500)));
        QVERIFY2(!kept.contains(QLatin1String("stopped sending")), qPrintable(kept.right(500)));
    }
};

QTEST_MAIN(TestAccessBus)
#include "tst_accessBus.moc"
