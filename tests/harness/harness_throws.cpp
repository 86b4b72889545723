// A test program whose functions throw, run by tst_harness: each exception
// fails only the function (or data row) it reached, and the program goes on.
// Not a test of its own: it is meant to fail. It is built twice, with each of
// the mains test programs use: QTEST_GUILESS_MAIN, and QTEST_MAIN (with
// HARNESS_WIDGETS), which most of them use.
#include <QTest>

#include <stdexcept>

#include "platform/errors.h"

class HarnessThrows : public QObject {
    Q_OBJECT

    static bool current(const char *name) { return qstrcmp(QTest::currentTestFunction(), name) == 0; }

private slots:
    void init()
    {
        if (current("throwsInInit"))
            vt::raise(8005);
    }
    void cleanup()
    {
        // Says it ran, so that the driver sees it run after every exception.
        qInfo("cleanup of %s", QTest::currentTestFunction());
        if (current("throwsInCleanup"))
            throw std::runtime_error("cleanup could not tidy up");
    }

    void passesFirst() { QVERIFY(true); }
    void throwsRunTimeError() { vt::raise(8002, QString(), QStringLiteral("CommControl")); }
    void throwsInInit() { qInfo("the body of throwsInInit ran"); }
    void throwsInCleanup() { QVERIFY(true); }
    void throwsSomethingElse() { throw 42; }
    void throwsInOneRow_data()
    {
        QTest::addColumn<bool>("throws");
        QTest::newRow("before") << false;
        QTest::newRow("throwing") << true;
        QTest::newRow("after") << false;
    }
    void throwsInOneRow()
    {
        QFETCH(bool, throws);
        if (throws)
            throw std::logic_error("row gave up");
    }
    void passesLast() { QVERIFY(true); }
};

#ifdef HARNESS_WIDGETS
QTEST_MAIN(HarnessThrows)
#else
QTEST_GUILESS_MAIN(HarnessThrows)
#endif
#include "harness_throws.moc"
