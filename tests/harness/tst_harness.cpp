// The test programs' own main (tests/common/testmain.h): an exception that
// reaches a test function, its init() or its cleanup() fails that function
// alone, with what the exception says, and the functions after it still run.
// Seen from outside, on a program whose functions throw (harness_throws).
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "platform/errors.h"

#include <csignal>

class TestHarness : public QObject {
    Q_OBJECT

private slots:
    // The same throwing functions under each main the test programs use.
    void exceptionFailsOnlyItsFunction_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("QTEST_GUILESS_MAIN") << QStringLiteral(VT_HARNESS_THROWS);
        QTest::newRow("QTEST_MAIN") << QStringLiteral(VT_HARNESS_THROWS_WIDGETS);
    }
    void exceptionFailsOnlyItsFunction()
    {
        QFETCH(QString, program);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, {});
        QVERIFY2(p.waitForFinished(120000), "the program whose functions throw did not end");
        const QString out = QString::fromUtf8(p.readAll());
        // Shown set off, so that its own result lines are not read as this test's.
        const QString shown = QStringLiteral("\n  | ") + QString(out).replace(u'\n', QStringLiteral("\n  | "));
        // It ended by itself, saying it failed: not aborted by the first exception.
        QVERIFY2(p.exitStatus() == QProcess::NormalExit, qPrintable(shown));
        QVERIFY2(p.exitCode() != 0, qPrintable(shown));

        QStringList failed, passed;
        for (const QString &line : out.split(u'\n')) {
            if (line.startsWith(QLatin1String("FAIL!  : HarnessThrows::")))
                failed << line.mid(24).trimmed();
            else if (line.startsWith(QLatin1String("PASS   : HarnessThrows::")))
                passed << line.mid(24).trimmed();
        }
        const QString said = QStringLiteral(" An exception reached the test: ");
        const QStringList expectedFailures = {
            QStringLiteral("throwsRunTimeError()") + said + QStringLiteral("vt::RtError: Error 8002: ")
                + vt::errDescription(8002) + QStringLiteral(" (source CommControl)"),
            QStringLiteral("throwsInInit()") + said + QStringLiteral("vt::RtError: Error 8005: ") + vt::errDescription(8005),
            QStringLiteral("throwsInCleanup()") + said + QStringLiteral("std::exception: cleanup could not tidy up"),
            QStringLiteral("throwsSomethingElse()") + said + QStringLiteral("an exception of unknown type"),
            QStringLiteral("throwsInOneRow(throwing)") + said + QStringLiteral("std::exception: row gave up"),
        };
        QCOMPARE(failed, expectedFailures);
        QCOMPARE(passed, QStringList({"initTestCase()", "passesFirst()", "throwsInOneRow(before)", "throwsInOneRow(after)",
                                      "passesLast()", "cleanupTestCase()"}));
        // An init() that threw keeps the function's body (and cleanup()) from
        // running, as a failed QVERIFY there does; cleanup() runs after every
        // function that threw.
        QVERIFY2(!out.contains(QLatin1String("the body of throwsInInit ran")), qPrintable(shown));
        for (const char *f : {"passesFirst", "throwsRunTimeError", "throwsInCleanup", "throwsSomethingElse", "passesLast"})
            QVERIFY2(out.contains(QStringLiteral("cleanup of %1\n").arg(QLatin1String(f))), f);
        // The closing line the suite's scripts read.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("(^|\\n)Totals: 6 passed, 5 failed, 0 skipped, "))),
                 qPrintable(shown));
    }

    // ctest runs the longest functions of a program as entries of their own
    // and the rest as one more, which leaves those functions out: the rest
    // runs every other function, data rows and all, and none of the left out.
    void leftOutFunctionsAloneDoNotRun()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VT_TEST_LEAVE_OUT"), QStringLiteral("throwsRunTimeError,throwsInOneRow,passesLast"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VT_HARNESS_THROWS), {});
        QVERIFY2(p.waitForFinished(120000), "the program whose functions throw did not end");
        const QString out = QString::fromUtf8(p.readAll());
        QStringList ran;
        for (const QString &line : out.split(u'\n'))
            if (line.startsWith(QLatin1String("PASS   : HarnessThrows::"))
                || line.startsWith(QLatin1String("FAIL!  : HarnessThrows::")))
                ran << line.mid(24).section(u'(', 0, 0);
        QCOMPARE(ran, QStringList({"initTestCase", "passesFirst", "throwsInInit", "throwsInCleanup", "throwsSomethingElse",
                                   "cleanupTestCase"}));

        // Functions named on the command line are run as named.
        p.start(QStringLiteral(VT_HARNESS_THROWS), {QStringLiteral("throwsInOneRow:after")});
        QVERIFY2(p.waitForFinished(120000), "the program whose functions throw did not end");
        QVERIFY(p.readAll().contains("PASS   : HarnessThrows::throwsInOneRow(after)"));
        QCOMPARE(p.exitCode(), 0);
    }

    // A test that ends leaves nothing it started running, however it ends:
    // QtTest's watchdog aborting it when a function runs out of time, or
    // ctest killing it outright when the whole program does.
    void endedTestLeavesNothingRunning_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("function timed out") << QStringLiteral("timeout");
        QTest::newRow("killed outright") << QStringLiteral("kill");
    }
    void endedTestLeavesNothingRunning()
    {
        QFETCH(QString, how);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HARNESS_LEAVES"), how);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(VT_HARNESS_LEAVES), {});
        QByteArray out;
        QList<qint64> pids;
        for (QDeadlineTimer until(300000); pids.isEmpty() && !until.hasExpired();) {
            p.waitForReadyRead(1000);
            out += p.readAll();
            if (out.contains("SKIP   :"))
                QSKIP("Xvfb, openbox or xdotool is not installed");
            const qsizetype at = out.indexOf("started: ");
            const qsizetype end = out.indexOf('\n', at);
            if (at >= 0 && end > at)
                for (const QByteArray &n : out.mid(at + 9, end - at - 9).split(' '))
                    pids.append(n.toLongLong());
            QVERIFY2(p.state() == QProcess::Running || !pids.isEmpty(), out.constData());
        }
        QCOMPARE(pids.size(), 4);
        if (how == QLatin1String("kill"))
            ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY2(p.waitForFinished(120000), "the hanging test did not end");
        // What it started goes with it; ending by a signal they handle takes
        // the servers a moment.
        const auto runs = [](qint64 pid) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // A zombie has ended; its state is the field after the name.
            const QByteArray s = stat.readAll();
            return s.mid(s.lastIndexOf(')') + 2, 1) != "Z";
        };
        for (qint64 pid : pids) {
            QVERIFY(pid > 0);
            QTRY_VERIFY2_WITH_TIMEOUT(!runs(pid), qPrintable(QStringLiteral("process %1 still runs").arg(pid)), 60000);
        }
    }
};

QTEST_GUILESS_MAIN(TestHarness)
#include "tst_harness.moc"
