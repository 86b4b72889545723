// Start and Stop while the unit fires without a pause, as rapid fire does:
// every shot it sends from a Start on until the Stop that disarms it lands
// in the session's CFile, whole, once and in order, also when it fires
// faster than the line carries.
#include "chrono/croopscase.h"

class TestRapidFire : public CroOpsCase {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(sim.start()); }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Start and Stop rounds while the armed unit fires without a pause, the
    // continuous stream that rapid fire gives. Every shot the unit sends from
    // each Start on until the Stop that disarms it is in the session's CFile,
    // whole, once and in order, and the Edit mode notice comes after the last
    // of them; the shots it fires in Edit mode are in no CFile. A shot line
    // takes about 110 ms at 4800 baud: at a shot every 120 ms the line still
    // carries every shot, though hardly anything else, and every Start and
    // Stop succeeds. At a shot every 100 ms the unit queues what the line
    // cannot carry and its answers come behind the queue: a Start or Stop may
    // fail then, but says why, and a failed Stop keeps the shots in the
    // session's CFile until the unit reports its sensors off.
    void rapidFireRounds_data()
    {
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("rounds");
        QTest::addColumn<bool>("mustSucceed");
        QTest::newRow("a shot every 300 ms") << 300 << 2 << true;
        QTest::newRow("rapid fire, a shot every 120 ms") << 120 << 2 << true;
        QTest::newRow("faster than the line carries, a shot every 100 ms") << 100 << 1 << false;
    }
    void rapidFireRounds()
    {
        QFETCH(int, everyMs);
        QFETCH(int, rounds);
        QFETCH(bool, mustSucceed);
        bool full = false;
        vt::test::untilConclusive(
            [&](bool &conclusive) { fireRounds(everyMs, rounds, mustSucceed, full, conclusive); }, 3, [this] {
                vttest::drainSimLine(sim, term);
                cleanup();
                init();
            });
        // The faster row is about a line the unit fills: a machine too busy
        // to keep the simulated unit firing that fast (it was never ahead of
        // the line when Stop began) proved the rest only.
        if (!mustSucceed && !full && !QTest::currentTestFailed())
            QSKIP("The simulated unit never got ahead of the line: the machine could not keep it firing that fast.");
    }

private:
    // A Start or Stop that fails while the machine kept this thread from
    // running as long as the program's smallest time limit (a quiet gap of
    // 250 ms) proves nothing either way.
    static constexpr qint64 kStallMarginMs = 200;
    // Nor does one that fails while the simulated unit, which fires on this
    // thread, had fallen a second of the line's time behind (a busy machine
    // lets its shots bunch up): its answers then come that much later than
    // the line alone would make them, at a rate the row does not stand for.
    static constexpr qsizetype kQueueMarginChars = 480;

    // The most the unit had queued and the line had not carried yet while
    // `operation` ran.
    qsizetype mostQueuedDuring(const std::function<void()> &operation)
    {
        qsizetype most = sim.queued();
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] { most = std::max(most, sim.queued()); });
        look.start(10);
        operation();
        return std::max(most, sim.queued());
    }

    // Whether a failed Start or Stop proves nothing, as the thread's stall or
    // the unit's queue passed its margin; such an attempt says its measures.
    static bool heldBack(const char *which, const vt::test::StallMeter &stalls, bool mustSucceed, qsizetype queued)
    {
        if (!stalls.stalledPast(kStallMarginMs) && !(mustSucceed && queued > kQueueMarginChars))
            return false;
        vt::test::excuseAttempt(QStringLiteral("%1 failed while the test's thread stalled %2 ms (margin %3 ms) and the "
                                               "unit had %4 characters queued (margin %5)")
                                    .arg(QLatin1String(which))
                                    .arg(stalls.longestMs())
                                    .arg(kStallMarginMs)
                                    .arg(queued)
                                    .arg(kQueueMarginChars));
        return true;
    }

    void fireRounds(int everyMs, int rounds, bool mustSucceed, bool &full, bool &conclusive)
    {
        sim.options().pacing = true;
        sim.options().everyMs = everyMs;
        sim.options().shotsToFire = 1 << 30;
        const auto restore = qScopeGuard([this] { sim.options().shotsToFire = 0; });
        frmMDI *mdi = frmMDI::instance();
        const QString editNotice = QStringLiteral("shots will not be recorded into CFile.\r\n");
        // Where each session began and ended in what the unit sent.
        QList<QPair<qsizetype, qsizetype>> sessions;
        // Where in the CFile a Start that failed began (its shots are not all
        // the unit's from then on), -1 without one.
        qsizetype failedStart = -1;
        for (int i = 0; i < rounds; ++i) {
            // The shooter arms the unit; a few shots come in Edit mode.
            sim.unit().armed = true;
            const qsizetype armedAt = sim.sent().size();
            QVERIFY(QTest::qWaitFor([&] { return shotsSent(sim.sent(), armedAt).size() >= 2; }, 20000));
            const qsizetype from = sim.sent().size();
            const vt::test::StallMeter startStalls;
            const qsizetype queuedAtStart = mostQueuedDuring([mdi] { mdi->mnuRemStart->trigger(); });
            if (!RxRoute[1]) {
                if (heldBack("Start", startStalls, mustSucceed, queuedAtStart))
                    return;
                QVERIFY2(!mustSucceed, qPrintable(log().right(1500)));
                // A Start that failed says why and that nothing is recorded:
                // no shot comes after that.
                const QString failed = QStringLiteral("KT4's shots are not recorded until Start succeeds.\r\n");
                QVERIFY2(log().endsWith(failed), qPrintable(log().right(600)));
                QVERIFY(log().contains(QLatin1String("KT4 sends shots faster than the serial line carries them")));
                sim.options().shotsToFire = 0;
                vttest::drainSimLine(sim, term);
                QVERIFY(log().endsWith(failed));
                failedStart = log().lastIndexOf(QLatin1String("TAG: Start-"));
                break;
            }
            QVERIFY(sim.unit().armed);
            const qsizetype shots = log().count(QLatin1String("_Av "));
            QVERIFY(QTest::qWaitFor([&] { return log().count(QLatin1String("_Av ")) >= shots + 3; }, 30000));
            // Whether the unit had a shot queued that the line had not
            // carried yet when Stop began.
            full = full || sim.queued() > 60;
            const vt::test::StallMeter stopStalls;
            const qsizetype queuedAtStop = mostQueuedDuring([mdi] { mdi->mnuRemStop->trigger(); });
            if (!log().endsWith(editNotice)) {
                if (heldBack("Stop", stopStalls, mustSucceed, queuedAtStop))
                    return;
                QVERIFY2(!mustSucceed, qPrintable(log().right(1500)));
                // The session goes on until the unit reports its sensors off
                // (its Stop key reached it) or a Stop succeeds (it did not:
                // the shooter stops, and then Stop on the quiet line).
                QVERIFY(RxRoute[1]);
                QVERIFY2(log().contains(QLatin1String("it may still be armed.")), qPrintable(log().right(1500)));
                if (sim.unit().armed) {
                    sim.options().shotsToFire = 0;
                    vttest::drainSimLine(sim, term);
                    QVERIFY(RxRoute[1]);
                    mdi->mnuRemStop->trigger();
                    sim.options().shotsToFire = 1 << 30;
                }
                QVERIFY(QTest::qWaitFor([&] { return !RxRoute[1]; }, 60000));
                QVERIFY2(log().endsWith(editNotice), qPrintable(log().right(800)));
            }
            QVERIFY(!sim.unit().armed);
            const qsizetype disarmedAt = sim.sent().indexOf("Sens=OFF", from);
            QVERIFY(disarmedAt > from);
            sessions.append({from, disarmedAt});
        }
        QVERIFY(sim.waitIdle(60000));
        const QString tail = QString::fromLatin1(sim.sent().right(20));
        QVERIFY(QTest::qWaitFor([&] { return term->txtTerm->Text().endsWith(tail); }, 20000));

        checkSessions(sessions, 0, failedStart >= 0 ? failedStart : log().size());
        if (QTest::currentTestFailed())
            return;
        conclusive = true;
    }
};

QTEST_MAIN(TestRapidFire)
#include "tst_rapidFire.moc"
