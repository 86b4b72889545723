// The command line, the copy's label and the chronograph keys typed anywhere;
// --help and --version; the default settings and program folders.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include "common/vtprocess.h"
#include "platform/keys.h"
#include "platform/progfolder.h"
#include "platform/settings.h"
#include "shell/modMain.h"
#include "shell/modNeighbours.h"
#include "vt_paths.h"

using namespace vt;

namespace {

// A link port that records what is written to it.
struct FakeLink : SerialNbr {
    int16_t port = 1;
    bool open = false;
    QString sent;
    int16_t linkCommPort() override { return port; }
    bool linkPortOpen() override { return open; }
    void linkOutput(const QString &text) override { sent += text; }
};

// Runs the real program with only the variables given (no display, no
// platform), its settings and program folders inside `dir`.
struct Run {
    int code = -1;
    QString out, err;
};
// Starts from an empty environment, not the runner's, so DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM
// and the XDG variables of the test session cannot reach the child; only the variables named below
// and those passed in are set.
Run runBare(const QString &dir, const QStringList &args, const QStringList &variables = {})
{
    QProcessEnvironment env;
    const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
    // PATH and the sanitizer option variables are copied only when the outer environment has them,
    // so the child can still find programs and sanitized builds keep their settings.
    for (const char *keep : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (outer.contains(QString::fromLatin1(keep)))
            env.insert(QString::fromLatin1(keep), outer.value(QString::fromLatin1(keep)));
    // Each entry is split at its first '=' and section(u'=', 1) keeps everything after it, so
    // "QT_QPA_PLATFORM=xcb;xcb:someoption" sets QT_QPA_PLATFORM to "xcb;xcb:someoption"; an entry
    // without '=' sets its name to an empty value.
    for (const QString &v : variables)
        env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
    // These three are inserted after the caller's variables and so override them, keeping home,
    // settings and program folders inside dir, where the tests then check that nothing was
    // created.
    env.insert(QStringLiteral("HOME"), dir + QStringLiteral("/home"));
    env.insert(QStringLiteral("VANTRELL_CONFIG"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("VANTRELL_HOME"), dir + QStringLiteral("/program"));
    QProcess p;
    p.setProcessEnvironment(env);
    // VANTRELL_BIN in the test's own environment, when set, replaces the binary path fixed at
    // build time.
    p.start(qEnvironmentVariable("VANTRELL_BIN", QStringLiteral(VT_BINARY_DIR "/vantrell")), args);
    Run r;
    // Two-minute limit: on a timeout or a crash r is returned with code -1 and empty output, so
    // the caller's exit-code comparison fails.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// An X display on which no server runs: neither its socket nor its lock is
// there, far from the numbers people and the tests' own servers pick.
QString deadDisplay()
{
    // The start depends on the process id so that parallel test processes tend to probe different
    // numbers: pid 12345 gives 12345 % 50 = 45 and tries :945 up to :999.
    for (int n = 900 + int(QCoreApplication::applicationPid() % 50); n < 1000; ++n)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))
            && !QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            return QStringLiteral(":%1").arg(n);
    // Empty when every number up to 999 has a socket or lock; deadDisplaySaysSo fails on that.
    return {};
}

// Sets or clears an environment variable for one scope.
struct EnvScope {
    // old keeps the previous value and had whether the variable existed at all, so the destructor
    // can tell an unset variable from one set to an empty string.
    QByteArray name, old;
    bool had;
    EnvScope(const char *n, const QString &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        // A null QString unsets the variable while an empty one sets it to empty;
        // defaultFoldersFollowXdg uses both to test unset and empty XDG folders apart.
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value.toUtf8());
    }
    // Restores this variable only; several scopes in one block are undone in reverse order of
    // construction.
    ~EnvScope()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

// Each private slot is a Qt Test function; a slot ending in _data supplies rows to the slot of the
// same name, which runs once per row.
class TestCmdLine : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test function, so a FakeLink that has gone out of scope is no longer
    // installed and the next test starts with Device and AppNum at 0.
    void cleanup()
    {
        installSerial(nullptr);
        Device = 0;
        AppNum = 0;
    }

    // Expected values of cmdN, cmdP, cmdPath and cmdFile: -1 means the key was not taken, an empty
    // string means no path or file.
    void getCmdLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("p");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("file");
        const QString none;
        QTest::newRow("empty") << "" << -1 << -1 << none << none;
        QTest::newRow("N at the very end") << "N=12" << 12 << -1 << none << none;
        QTest::newRow("lower-case keys, port, file") << "n=5,p=3,x.rtf" << 5 << 3 << none << "x.rtf";
        QTest::newRow("quoted windows path") << "\"C:\\Data\\shots.rtf\"" << -1 << -1 << "C:\\Data\\" << "shots.rtf";
        QTest::newRow("drive without folder") << "N=1,P=2,D:log.txt" << 1 << 2 << "D:" << "log.txt";
        QTest::newRow("N alone: no file") << "N=1" << 1 << -1 << none << none;
        // After the keys the text past the last comma is the file, even when that text is the P=2
        // key itself, which is still read as the port.
        QTest::newRow("no file after the port") << "N=1,P=2" << 1 << 2 << none << "P=2";
        // Only one or two digits make an N key: with three, N stays -1 and the whole text is taken
        // as the file.
        QTest::newRow("three digits: no N, the text is a file") << "N=123" << -1 << -1 << none << "N=123";
        QTest::newRow("negative: no N") << "N=-1,x.rtf" << -1 << -1 << none << "x.rtf";
        QTest::newRow("empty value counts 0") << "N=,P=4" << 0 << 4 << none << "P=4";
        QTest::newRow("not a number counts 0") << "N=ab,x" << 0 << -1 << none << "x";
        QTest::newRow("leading number only") << "P=7x,y" << -1 << 7 << none << "y";
        // A fractional value is rounded, and .5 goes to the even neighbour 0.
        QTest::newRow("half rounds to even") << "N=.5,f" << 0 << -1 << none << "f";
        QTest::newRow("Linux path") << "N=2,/home/ann/shots/today.rtf" << 2 << -1 << "/home/ann/shots/" << "today.rtf";
        QTest::newRow("Linux path alone") << "/tmp/a.txt" << -1 << -1 << "/tmp/" << "a.txt";
        // The arguments reach the parser joined by one blank, so a path with a space stays whole
        // after the last comma.
        QTest::newRow("arguments joined by a blank") << "N=3,/tmp/my shots.rtf" << 3 << -1 << "/tmp/" << "my shots.rtf";
        // The last comma splits off the file, so "a" between the keys and the file is dropped.
        QTest::newRow("last comma decides the file") << "P=1,a,b.rtf" << -1 << 1 << none << "b.rtf";
        QTest::newRow("trailing comma: no file") << "N=4," << 4 << -1 << none << none;
        QTest::newRow("only an opening quote") << "\"x.rtf" << -1 << -1 << none << "x.rtf";
        QTest::newRow("a closing quote alone stays") << "x.rtf\"" << -1 << -1 << none << "x.rtf\"";
    }

    // Every global is preset to 99 or "old" before parsing, so a row passes only if getCmdLine
    // writes each of them, including the -1 and empty results.
    void getCmdLine()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, p);
        QFETCH(QString, path);
        QFETCH(QString, file);
        cmdN = 99;
        cmdP = 99;
        cmdPath = QStringLiteral("old");
        cmdFile = QStringLiteral("old");
        setCommand(text);
        vt::getCmdLine();
        QCOMPARE(int(cmdN), n);
        QCOMPARE(int(cmdP), p);
        QCOMPARE(cmdPath, path);
        QCOMPARE(cmdFile, file);
    }

    // Answered before anything starts: no display needed, no settings or
    // program folder made (so no copy record and no port scan either).
    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("out");
        // Built from the same version macros as the program, so the expected line matches the
        // numbers of this build.
        const QString version = QStringLiteral("vantrell %1.%2.%3\n")
                                    .arg(VT_VERSION_MAJOR)
                                    .arg(VT_VERSION_MINOR)
                                    .arg(VT_VERSION_PATCH);
        QTest::newRow("--version") << QStringList{"--version"} << version;
        // A copy number given first must not keep --version from answering.
        QTest::newRow("--version after a copy number") << QStringList{"N=3,", "--version"} << version;
        QTest::newRow("--help") << QStringList{"--help"} << QStringLiteral("Usage: vantrell [N=nn,][P=pp,][FILE]\n");
        QTest::newRow("-h") << QStringList{"-h"} << QStringLiteral("Usage: vantrell [N=nn,][P=pp,][FILE]\n");
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, out);
        QTemporaryDir dir;
        const Run r = runBare(dir.path(), args);
        QCOMPARE(r.code, 0);
        // startsWith, because the help text goes on past the usage line with the options and
        // variables.
        QVERIFY2(r.out.startsWith(out), qPrintable(r.out));
        QCOMPARE(r.err, QString());
        // Only the --help row checks the full text; the -h row checks just the usage line.
        if (args.contains(QStringLiteral("--help"))) {
            for (const char *word : {"--version", "VANTRELL_COMn", "VANTRELL_CONFIG", "VANTRELL_HOME", "XDG_CONFIG_HOME"})
                QVERIFY2(r.out.contains(QString::fromLatin1(word)), word);
            // Every variable the README names.
            QFile readme(QFINDTESTDATA("../../README.md"));
            QVERIFY(readme.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(readme.readAll());
            QSet<QString> named;
            // Collects every VANTRELL_ name in the README, folding numbered port variables such as
            // VANTRELL_COM3 into VANTRELL_COMn, the form the help text uses; each collected name
            // must then appear in the help output.
            for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("VANTRELL_[A-Z0-9_]+")).globalMatch(text))
                named << m.captured().replace(QRegularExpression(QStringLiteral("^VANTRELL_COM[0-9]+$")), QStringLiteral("VANTRELL_COMn"));
            // Without this the loop below would pass on an empty set if the pattern stopped
            // matching the README.
            QVERIFY(named.contains(QStringLiteral("VANTRELL_READY")));
            for (const QString &name : named)
                QVERIFY2(r.out.contains(name), qPrintable(name));
        }
        // Neither folder may exist: both answers must come before settings or program folders are
        // made.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("program"))));
    }

    // Without a display the program says so and what to do, instead of Qt's
    // abort, and leaves no trace.
    void noDisplaySaysSo()
    {
        QTemporaryDir dir;
        // No variables are passed, so the child runs with neither DISPLAY, WAYLAND_DISPLAY nor
        // QT_QPA_PLATFORM.
        const Run r = runBare(dir.path(), {QStringLiteral("N=1,shots.rtf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("no graphical display")) && r.err.contains(QStringLiteral("DISPLAY")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
    }

    // A display that does not open ends the program with one line that names
    // it and says how to run, before Qt's abort and before anything starts:
    // the display of DISPLAY, of Qt's -display option, or of the X platform
    // named on the command line. The X platform named (in the environment or
    // on the command line, in any of the forms Qt takes) with no display set
    // at all, as in a shell over ssh without X forwarding, ends the same way.
    // "DEAD" stands for a display no X server answers on.
    void deadDisplaySaysSo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("named"); // the line names the dead display; else it says none is set
        // "DEAD" in both arguments and variables is replaced in deadDisplaySaysSo by the free
        // number from deadDisplay.
        const QStringList dead{QStringLiteral("DISPLAY=DEAD")};
        QTest::newRow("DISPLAY") << QStringList{"N=1,shots.rtf"} << dead << true;
        QTest::newRow("X platform named") << QStringList{"-platform", "xcb", "N=1,"} << dead << true;
        QTest::newRow("-display") << QStringList{"-display", "DEAD"} << QStringList{} << true;
        QTest::newRow("X platform of the environment, no DISPLAY")
            << QStringList{"N=1,"} << QStringList{"QT_QPA_PLATFORM=xcb"} << false;
        QTest::newRow("X platform with options, no DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=XCB:someoption"} << false;
        QTest::newRow("only X platforms listed, no DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb;xcb:someoption"} << false;
        QTest::newRow("-platform xcb, no DISPLAY") << QStringList{"-platform", "xcb", "N=1,"} << QStringList{} << false;
        QTest::newRow("--platform xcb:someoption, no DISPLAY")
            << QStringList{"--platform", "xcb:someoption"} << QStringList{} << false;
        // With two -platform options the later xcb decides, so the program refuses even though
        // offscreen came first.
        QTest::newRow("the last -platform counts, no DISPLAY")
            << QStringList{"-platform", "offscreen", "-platform", "xcb"} << QStringList{} << false;
        // A -platform on the command line outweighs QT_QPA_PLATFORM.
        QTest::newRow("-platform xcb over another platform of the environment, no DISPLAY")
            << QStringList{"-platform", "xcb"} << QStringList{"QT_QPA_PLATFORM=offscreen"} << false;
        // A Wayland display does not count once X is the platform: the line still says DISPLAY is
        // not set.
        QTest::newRow("X platform and a Wayland display, no DISPLAY")
            << QStringList{} << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=wayland-0"} << false;
    }

    void deadDisplaySaysSo()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, variables);
        QFETCH(bool, named);
        // Picked per row, so a display that has come up since the last row is skipped.
        const QString display = deadDisplay();
        QVERIFY(!display.isEmpty());
        // replaceInStrings changes the text inside each entry, so "DISPLAY=DEAD" becomes for
        // example "DISPLAY=:945" and the argument after -display becomes ":945".
        args.replaceInStrings(QStringLiteral("DEAD"), display);
        variables.replaceInStrings(QStringLiteral("DEAD"), display);
        QTemporaryDir dir;
        const Run r = runBare(dir.path(), args, variables);
        QCOMPARE(r.code, 1);
        // trimmed drops the final newline; an inner newline would mean more than one line.
        const QString line = r.err.trimmed();
        QVERIFY2(!line.contains(u'\n'), qPrintable(r.err));
        // Either way the line must also contain "DISPLAY=", the way to run that it shows.
        QVERIFY2(line.contains(named ? QStringLiteral("cannot open the display \"%1\"").arg(display)
                                     : QStringLiteral("DISPLAY is not set"))
                     && line.contains(QStringLiteral("DISPLAY=")),
                 qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
    }

    // A list of platforms that goes on past X is Qt's to follow: with no
    // display the program starts on the next one rather than refusing.
    void platformListGoesOnPastX_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("platforms"); // QT_QPA_PLATFORM
        // X is listed first and offscreen after it, so with no display Qt moves on to offscreen.
        QTest::newRow("in the environment") << QStringList{"N=3,"} << "xcb;offscreen";
        // An empty QT_QPA_PLATFORM leaves the platform list to the -platform argument.
        QTest::newRow("on the command line") << QStringList{"-platform", "xcb:someoption;offscreen", "N=3,"} << "";
        QTest::newRow("-platform after the X one") << QStringList{"-platform", "xcb", "-platform", "offscreen", "N=3,"}
                                                   << "";
    }

    void platformListGoesOnPastX()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, platforms);
        vttest::VtProcess copy;
        copy.setEnv(QStringLiteral("QT_QPA_PLATFORM"), platforms);
        copy.setEnv(QStringLiteral("DISPLAY"), QString());
        copy.setEnv(QStringLiteral("WAYLAND_DISPLAY"), QString());
        copy.setEnv(QStringLiteral("VANTRELL_READY_EXIT"), QStringLiteral("1"));
        copy.start(args);
        // Exit code 0 and the name Vantrell3, which carries the copy number 3 of N=3, show the
        // program started on the next platform instead of refusing.
        QVERIFY2(copy.waitFinished(), "the program did not end");
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(copy.startedAs(), QStringLiteral("Vantrell3"));
    }

    // An option that is neither the program's nor Qt's is named, with the
    // usage, and nothing starts; it is not taken for a file to open.
    void unknownOptionNamedWithUsage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        // The option is the only argument, so it cannot be mistaken for Qt's.
        QTest::newRow("alone") << QStringList{"--no-such-option"} << "--no-such-option";
        QTest::newRow("after the copy number") << QStringList{"N=2,", "-x"} << "-x";
        // Qt's -platform offscreen is taken, -z is named, and shots.rtf is not opened.
        QTest::newRow("beside Qt's own") << QStringList{"-platform", "offscreen", "-z", "shots.rtf"} << "-z";
    }

    void unknownOptionNamedWithUsage()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        QTemporaryDir dir;
        // The offscreen platform keeps the display checks from ending the run with code 1, so only
        // the unknown option decides the exit code 2.
        const Run r = runBare(dir.path(), args, {QStringLiteral("QT_QPA_PLATFORM=offscreen")});
        QCOMPARE(r.code, 2);
        // The option must be followed by a newline, so "-x" is matched whole and not as the start
        // of a longer name.
        QVERIFY2(r.err.contains(QStringLiteral("unknown option ") + option + u'\n'), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("Usage: vantrell [N=nn,][P=pp,][FILE]")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("config"))));
    }

    // Qt's own options are taken as before, beside the program's arguments:
    // the copy number reaches the program, and it starts.
    void qtOptionsAndOwnArgumentsStillStart()
    {
        vttest::VtProcess copy;
        copy.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QString()); // the platform comes from the command line
        copy.setEnv(QStringLiteral("VANTRELL_READY_EXIT"), QStringLiteral("1"));
        // -reverse and -style Fusion are further Qt options; all of them must be taken before N=3,
        // reaches the program.
        copy.start({QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("-reverse"),
                    QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("N=3,")});
        QVERIFY2(copy.waitFinished(), "the program did not end");
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(copy.startedAs(), QStringLiteral("Vantrell3"));
        QVERIFY2(!copy.errors().contains(QStringLiteral("unknown option")), qPrintable(copy.errors()));
    }

    // The program's own variables win; else the XDG base folders when they
    // are absolute paths; else the folders under home.
    void defaultFoldersFollowXdg_data()
    {
        // own is the base for VANTRELL_CONFIG and VANTRELL_HOME, xdg the base for XDG_CONFIG_HOME
        // and XDG_DATA_HOME; a null value leaves the variable unset, an empty one sets it to "".
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("config");  // relative to the test's folder
        QTest::addColumn<QString>("program");
        const QString unset;
        QTest::newRow("neither") << unset << unset << "home/.config/vantrell" << "home/.local/share/vantrell";
        QTest::newRow("XDG set") << unset << "xdg" << "xdg/config/vantrell" << "xdg/data/vantrell";
        QTest::newRow("XDG empty") << unset << "" << "home/.config/vantrell" << "home/.local/share/vantrell";
        QTest::newRow("XDG relative: ignored") << unset << "relative" << "home/.config/vantrell"
                                              << "home/.local/share/vantrell";
        QTest::newRow("own variables win") << "own" << "xdg" << "own/config" << "own/program";
    }

    void defaultFoldersFollowXdg()
    {
        QFETCH(QString, own);
        QFETCH(QString, xdg);
        QFETCH(QString, config);
        QFETCH(QString, program);
        QTemporaryDir dir;
        // canonicalPath, so a symbolic link in the temporary path cannot make the expected and the
        // returned folders differ.
        const QString root = QDir(dir.path()).canonicalPath();
        // Null stays null (unset), empty stays empty, "relative" gives the relative path
        // "relative/config", and anything else the absolute root/what/sub: under("xdg", "config")
        // gives root/xdg/config, where settings are then expected in root/xdg/config/vantrell.
        auto under = [&](const QString &what, const QString &sub) -> QString {
            if (what.isNull())
                return QString();
            if (what.isEmpty() || what == QStringLiteral("relative"))
                return what == QStringLiteral("relative") ? QStringLiteral("relative/") + sub : QStringLiteral("");
            return root + u'/' + what + u'/' + sub;
        };
        // HOME points into the temporary folder, so the fallback folders under home are made there
        // and not in the real home.
        EnvScope home("HOME", root + QStringLiteral("/home"));
        EnvScope ownConfig("VANTRELL_CONFIG", under(own, QStringLiteral("config")));
        EnvScope ownHome("VANTRELL_HOME", under(own, QStringLiteral("program")));
        EnvScope xdgConfig("XDG_CONFIG_HOME", under(xdg, QStringLiteral("config")));
        EnvScope xdgData("XDG_DATA_HOME", under(xdg, QStringLiteral("data")));
        QCOMPARE(settingsFolder(), root + u'/' + config);
        QCOMPARE(programFolder(), root + u'/' + program);
        // No one else makes these folders, so asking for them must create them.
        QVERIFY(QFileInfo(root + u'/' + config).isDir());
        QVERIFY(QFileInfo(root + u'/' + program).isDir());
    }

    void strAppNumNamesCopyAndPort()
    {
        // strAppNum joins AppNum and the installed link's port with a hyphen and ends with a
        // blank: AppNum 2 on port 5 gives "2-5 ".
        FakeLink link;
        link.port = 5;
        installSerial(&link);
        AppNum = 2;
        QCOMPARE(strAppNum(), QStringLiteral("2-5 "));
        installSerial(nullptr); // the stand-in: port 1
        AppNum = 12;
        QCOMPARE(strAppNum(), QStringLiteral("12-1 "));
    }

    // sent is the one character expected on the link; the hex values are compared as given.
    void keyPadCode_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("shift");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("sent"); // -1: nothing sent, key left alone
        QTest::newRow("Up") << int(vbKeyUp) << 0 << true << 0 << 0x15;
        QTest::newRow("Down") << int(vbKeyDown) << 0 << true << 0 << 0x04;
        QTest::newRow("Left") << int(vbKeyLeft) << 0 << true << 0 << 0x0C;
        QTest::newRow("Right") << int(vbKeyRight) << 0 << true << 0 << 0x12;
        QTest::newRow("Delete") << int(vbKeyDelete) << 0 << true << 0 << 0x1E;
        QTest::newRow("Backspace") << int(vbKeyBack) << 0 << true << 0 << 0x1C;
        QTest::newRow("Page Up") << int(vbKeyPageUp) << 0 << true << 0 << 0x0B;
        QTest::newRow("Page Down") << int(vbKeyPageDown) << 0 << true << 0 << 0x0F;
        // Alt changes the character only for Delete and Backspace; Alt with other keys, Shift, or
        // Ctrl with Alt sends nothing, as the next rows check.
        QTest::newRow("Alt+Delete") << int(vbKeyDelete) << int(vbAltMask) << true << 0 << 0x1F;
        QTest::newRow("Alt+Backspace") << int(vbKeyBack) << int(vbAltMask) << true << 0 << 0x1D;
        QTest::newRow("Alt+Up") << int(vbKeyUp) << int(vbAltMask) << true << 0 << -1;
        QTest::newRow("Shift+Delete") << int(vbKeyDelete) << int(vbShiftMask) << true << 0 << -1;
        QTest::newRow("Ctrl+Alt+Delete") << int(vbKeyDelete) << int(vbCtrlMask | vbAltMask) << true << 0 << -1;
        QTest::newRow("Home") << int(vbKeyHome) << 0 << true << 0 << -1;
        QTest::newRow("letter") << int(vbKeyA) << 0 << true << 0 << -1;
        // A closed port sends nothing and leaves the key as it was.
        QTest::newRow("port closed") << int(vbKeyUp) << 0 << false << 0 << -1;
        // Any Device other than 0 leaves the key alone.
        QTest::newRow("other device") << int(vbKeyUp) << 0 << true << 1 << -1;
    }

    // keyCode and shiftState are passed as variables because keyPadCode may change them: a sent
    // key comes back as 0, while shiftState must be unchanged in every row.
    void keyPadCode()
    {
        QFETCH(int, key);
        QFETCH(int, shift);
        QFETCH(bool, open);
        QFETCH(int, device);
        QFETCH(int, sent);
        FakeLink link;
        link.open = open;
        installSerial(&link);
        // Device is global; cleanup sets it back to 0 after each row.
        Device = int16_t(device);
        int16_t keyCode = int16_t(key);
        int16_t shiftState = int16_t(shift);
        vt::keyPadCode(keyCode, shiftState);
        if (sent < 0) {
            QCOMPARE(link.sent, QString());
            QCOMPARE(int(keyCode), key);
        } else {
            // Exactly one character, and the key is cleared so nothing else acts on it.
            QCOMPARE(link.sent, QString(QChar(sent)));
            QCOMPARE(int(keyCode), 0);
        }
        QCOMPARE(int(shiftState), shift);
    }

    // keyCodeOf maps Qt keys to the vbKey values and a letter to its upper-case character code,
    // 'Q' for Qt::Key_Q; shiftOf combines modifiers into the matching mask bits.
    void qtKeysTranslate()
    {
        QCOMPARE(keyCodeOf(Qt::Key_Up), int16_t(vbKeyUp));
        QCOMPARE(keyCodeOf(Qt::Key_Backspace), int16_t(vbKeyBack));
        QCOMPARE(keyCodeOf(Qt::Key_PageDown), int16_t(vbKeyPageDown));
        QCOMPARE(keyCodeOf(Qt::Key_F5), int16_t(vbKeyF5));
        QCOMPARE(keyCodeOf(Qt::Key_Q), int16_t('Q'));
        QCOMPARE(shiftOf(Qt::AltModifier), int16_t(vbAltMask));
        QCOMPARE(shiftOf(Qt::ShiftModifier | Qt::ControlModifier), int16_t(vbShiftMask | vbCtrlMask));
    }
};

// A core application only, so the test runner needs no display; the checks that need the program's
// windows run it as a child process.
QTEST_GUILESS_MAIN(TestCmdLine)
#include "tst_cmdline.moc"
