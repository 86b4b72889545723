// A test program that starts what program-level tests start (a private X
// display with its window manager, a copy of the program on it, and a
// second X server as the window-system tests use) and then never ends its
// function on its own: run by tst_harness, which lets it end as a test that
// ran out of time does, and sees that nothing it started is left running.
// Not a test of its own.
#include <QTest>

#include "common/vtprocess.h"
#include "common/xdisplay.h"
#include "common/xserver.h"

#include <cstdio>
#include <thread>

class HarnessLeaves : public QObject {
    Q_OBJECT

private slots:
    void startsAndHangs()
    {
        vttest::XDisplay x;
        const QString down = x.start();
        if (x.missing)
            QSKIP(qPrintable(down));
        QVERIFY2(down.isEmpty(), qPrintable(down));
        vttest::XServer other;
        QVERIFY2(other.start(640, 480), qPrintable(other.why()));
        vttest::VtProcess copy;
        x.showHere(copy);
        copy.start({QStringLiteral("N=1")});
        QVERIFY2(copy.waitStarted(), qPrintable(copy.errors()));
        std::printf("started: %lld %lld %lld %lld\n", x.server.processId(), x.wm.processId(), copy.pid(),
                    qint64(other.xvfbPid()));
        std::fflush(stdout);
        // As QtTest's watchdog does when a function runs out of its time.
        if (qgetenv("HARNESS_LEAVES") == "timeout")
            std::thread([] { qFatal("Test function timed out"); }).detach();
        for (;;)
            QTest::qWait(1000);
    }
};

QTEST_GUILESS_MAIN(HarnessLeaves)
#include "harness_leaves.moc"
