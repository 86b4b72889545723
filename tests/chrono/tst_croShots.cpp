// The remote operations while the unit sends shots: every shot it sends from
// a Start on until the Stop that disarms it lands in the session's CFile,
// whole, once and in order, also when the unit fires as fast as the line
// carries or faster, when a Stop goes unheard, and when a shot line is half
// received as an operation begins. The simulated unit runs on a thread of its
// own: it fires and its line carries at their pace whatever the program's
// thread does.
#include "chrono/croopscase.h"

#include <optional>

class TestCroShots : public CroOpsCase {
    Q_OBJECT

    // Text of the line, ESC and line ends spelt out.
    static QString spelt(const QByteArray &keys)
    {
        return QString::fromLatin1(keys)
            .replace(QChar(0x1b), QStringLiteral("<ESC>"))
            .replace(QLatin1Char('\r'), QLatin1String("\\r"))
            .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(sim.start());
        sim.runOnOwnThread();
    }
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Chrono > Start again and again while the armed unit sends a shot every
    // 450 ms at its own speed, each Start beginning further into a shot line,
    // so that the shots meet every step of its exchange: the port opened
    // again, the wake-up, the status answer and its prompt, the data mode's
    // keys. In the CFile every piece of a shot line is a whole line the unit
    // sent, at the head of a line of its own, and the shots sent once Shoot
    // mode is on all land.
    void startWhileShotsFlow()
    {
        sim.unit().armed = true;
        sim.options().pacing = true;
        sim.options().everyMs = 450;
        sim.options().shotsToFire = 1 << 30;
        frmMDI *mdi = frmMDI::instance();
        constexpr int kStarts = 8;
        for (int i = 0; i < kStarts; ++i) {
            mdi->mnuRemStart->trigger();
            QVERIFY2(RxRoute[1], qPrintable(log()));
            // The next two shots land.
            const qsizetype from = sim.sent().size();
            QList<QPair<qsizetype, QString>> shots;
            QVERIFY(QTest::qWaitFor([&] { return (shots = shotsSent(sim.sent(), from)).size() >= 2; }, 20000));
            for (int k = 0; k < 2; ++k) {
                const QString line = shots.at(k).second;
                QVERIFY2(QTest::qWaitFor([&] { return log().contains(QStringLiteral("\r\n") + line + QStringLiteral("\r\n")); }, 10000),
                         qPrintable(line));
            }
            // The next Start comes this many characters into the shot line after them.
            const qsizetype into = (i * 13) % 60;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QByteArray sent = sim.sent();
                    const qsizetype at = sent.indexOf("CAP:", shots.at(1).first + 1);
                    return at >= 0 && sent.size() >= at + into;
                },
                20000));
        }
        sim.options().shotsToFire = 0;
        QVERIFY(sim.waitIdle());
        // Everything sent has been received.
        const QString tail = QString::fromLatin1(sim.sent().right(20));
        QVERIFY(QTest::qWaitFor([&] { return term->txtTerm->Text().endsWith(tail); }, 10000));
        QSet<QString> sent;
        for (const auto &shot : shotsSent(sim.sent()))
            sent.insert(shot.second);
        int got = 0;
        for (const QString &line : log().split(QStringLiteral("\r\n"))) {
            if (!line.contains(QLatin1String("AP:")) && !line.contains(QLatin1String("_Av")))
                continue;
            ++got;
            QVERIFY2(sent.contains(line), qPrintable(line));
        }
        QVERIFY(got >= 2 * kStarts);
    }

    // A unit that fires faster than the line carries gets ever further ahead
    // of it, and its answers come only behind the shots it has queued, later
    // than the program waits. Start then fails, says why, and nothing is
    // recorded after it; Stop fails, says why and that the unit may still be
    // armed, and the unit's shots go on into the session's CFile until a Stop
    // succeeds.
    void overfullLineSaysWhy()
    {
        croTimesHook = [](CroKeyTimes &t) { t.lineFullMs = 2500; };
        sim.options().pacing = true;
        const auto quiet = qScopeGuard([this] { sim.options().shotsToFire = 0; });
        frmMDI *mdi = frmMDI::instance();
        // The unit fires a shot every 40 ms until it is this far ahead of the
        // line (in ms of the line's time).
        const auto getAhead = [this] {
            sim.options().everyMs = 40;
            sim.options().shotsToFire = 1 << 30;
            sim.resetStalls();
            return QTest::qWaitFor([this] { return sim.queued() * 10 * 1000 / 4800 > 3500; }, 20000);
        };
        const auto notAhead = [this] {
            return QStringLiteral("The simulated unit never got 3.5 s ahead of the line (%1 characters queued; its "
                                  "thread stalled up to %2 ms): the machine could not keep it firing that fast.")
                .arg(sim.queued())
                .arg(sim.longestStallMs());
        };
        const QString faster = QStringLiteral("KT4 sends shots faster than the serial line carries them");
        const QString notRecorded = QStringLiteral("KT4's shots are not recorded until Start succeeds.\r\n");
        // What an operation met, for a failure to show: the keys the unit
        // heard and the end of what it said since, the stalls, the CFile.
        qsizetype keysFrom = 0, saidFrom = 0;
        std::optional<vt::test::StallMeter> programStalls;
        const auto operate = [&](QAction *item) {
            keysFrom = sim.received().size();
            saidFrom = sim.sent().size();
            sim.resetStalls();
            programStalls.emplace();
            item->trigger();
        };
        const auto met = [&] {
            return QStringLiteral("the unit heard %1 and said ...%2 (its thread stalled up to %3 ms, the program's "
                                  "%4 ms); the CFile: ...%5")
                .arg(spelt(sim.received().mid(keysFrom)), spelt(sim.sent().mid(saidFrom).right(300)),
                     QString::number(sim.longestStallMs()), QString::number(programStalls->longestMs()),
                     log().right(600));
        };

        sim.unit().armed = true;
        if (!getAhead())
            QSKIP(qPrintable(notAhead()));
        operate(mdi->mnuRemStart);
        QVERIFY2(!RxRoute[1], qPrintable(met()));
        QVERIFY2(log().endsWith(notRecorded), qPrintable(met()));
        QVERIFY(log().contains(faster));
        vttest::drainSimLine(sim, term);
        QVERIFY(log().endsWith(notRecorded));

        // A session started on a line the unit does not fill.
        sim.options().everyMs = 300;
        sim.options().shotsToFire = 1 << 30;
        const qsizetype textFrom = log().size();
        const qsizetype from = sim.sent().size();
        operate(mdi->mnuRemStart);
        QVERIFY2(RxRoute[1], qPrintable(met()));
        if (!getAhead())
            QSKIP(qPrintable(notAhead()));
        operate(mdi->mnuRemStop);
        QVERIFY2(RxRoute[1], qPrintable(met()));
        // The Stop gave up before its sensors-off key: the unit heard none.
        QVERIFY2(sim.unit().armed, qPrintable(met()));
        const QString text = log().mid(textFrom);
        QVERIFY2(text.contains(faster), qPrintable(log().right(600)));
        QVERIFY(text.contains(QLatin1String("REM: KT4 did not confirm that its sensors are off - it may still be armed.")));
        QVERIFY(text.contains(QLatin1String("REM: Its shots still go into CFile1 until KT4 reports its sensors off or Stop succeeds.")));
        // Everything the unit fires goes on into the session's CFile; a Stop
        // on a quiet line ends the session.
        vttest::drainSimLine(sim, term);
        QVERIFY(RxRoute[1]);
        const qsizetype lastText = log().size();
        operate(mdi->mnuRemStop);
        QVERIFY2(!RxRoute[1], qPrintable(met()));
        QVERIFY2(log().endsWith(QLatin1String("shots will not be recorded into CFile.\r\n")), qPrintable(log().right(600)));
        // With the unit's word that its sensors are off.
        QVERIFY2(!sim.unit().armed && !log().mid(lastText).contains(QLatin1String("has still not confirmed")),
                 qPrintable(met()));
        vttest::drainSimLine(sim, term);
        checkSessions({{from, sim.sent().lastIndexOf("Sens=OFF")}}, textFrom, log().size());
    }

    // A Stop the unit never hears (its keys lost on the way) leaves it armed:
    // every shot it sends afterwards goes on into the session's CFile, with
    // a notice that it may still be armed. A Stop it hears then ends the
    // session as ever; a second Stop it does not hear ends it all the same,
    // and says so.
    void unheardStopKeepsShots_data()
    {
        QTest::addColumn<bool>("heardAtLast");
        QTest::newRow("the next Stop heard") << true;
        QTest::newRow("no Stop heard") << false;
    }
    void unheardStopKeepsShots()
    {
        QFETCH(bool, heardAtLast);
        sim.options().pacing = true;
        sim.options().everyMs = 300;
        sim.options().shotsToFire = 1 << 30;
        const auto quiet = qScopeGuard([this] { sim.options().shotsToFire = 0; });
        sim.unit().armed = true;
        frmMDI *mdi = frmMDI::instance();
        const qsizetype from = sim.sent().size();
        mdi->mnuRemStart->trigger();
        QVERIFY2(RxRoute[1], qPrintable(log().right(600)));

        // The keys are lost: each of the wake-up's tries gives up soon.
        sim.options().silentKeys = QByteArray("\x1b" "DQZ");
        croTimesHook = [](CroKeyTimes &t) { t.wholeMs = 300; };
        mdi->mnuRemStop->trigger();
        QVERIFY(sim.unit().armed);
        QVERIFY(RxRoute[1]);
        QVERIFY(log().contains(QLatin1String("REM: KT4 did not confirm that its sensors are off - it may still be armed.")));
        const qsizetype shots = log().count(QLatin1String("_Av "));
        QVERIFY(QTest::qWaitFor([&] { return log().count(QLatin1String("_Av ")) >= shots + 4; }, 20000));

        if (heardAtLast) {
            sim.options().silentKeys.clear();
            croTimesHook = nullptr;
        }
        mdi->mnuRemStop->trigger();
        QVERIFY(!RxRoute[1]);
        QVERIFY2(log().endsWith(QLatin1String("shots will not be recorded into CFile.\r\n")), qPrintable(log().right(600)));
        QCOMPARE(sim.unit().armed, !heardAtLast);
        QCOMPARE(log().contains(QLatin1String("REM: KT4 has still not confirmed that its sensors are off - the session ends all the same.")),
                 !heardAtLast);
        vttest::drainSimLine(sim, term);
        // Without the unit's word the program ended the session: it ends
        // with the last shot line it kept (those still on their way are not
        // the session's, as the notice says); none before it is missing.
        qsizetype ended = sim.sent().lastIndexOf("Sens=OFF");
        if (!heardAtLast) {
            QString kept;
            for (const QString &line : log().split(QStringLiteral("\r\n")))
                if (kShotLine.match(line).hasMatch())
                    kept = line;
            QVERIFY(!kept.isEmpty());
            ended = sim.sent().indexOf(kept.toLatin1(), from) + kept.size() + 2;
        }
        checkSessions({{from, ended}}, 0, log().size());
    }

    // Start or Stop given while a shot line is half received: while the rest
    // keeps coming, the line lands whole before the operation's own lines;
    // a half line that has stopped coming holds the operation only for the
    // quiet gap, not for its whole wait (the rest lands whole all the same).
    void lineUnderWayAtStartAndStop_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("paused");
        QTest::newRow("Start, the line coming") << false << false;
        QTest::newRow("Start, the line paused") << false << true;
        QTest::newRow("Stop, the line coming") << true << false;
        QTest::newRow("Stop, the line paused") << true << true;
    }
    void lineUnderWayAtStartAndStop()
    {
        QFETCH(bool, stop);
        QFETCH(bool, paused);
        frmMDI *mdi = frmMDI::instance();
        sim.unit().armed = true;
        sim.options().pacing = true;
        constexpr int kHoldMs = 1800;
        int attempt = 0;
        vt::test::untilConclusive([&](bool &conclusive) {
            const QByteArray line = "CAP:0130" + QByteArray::number(++attempt) + " 301.2 f/s 0.300 sec 73 fah 02:05_Av 301.2";
            if (stop) {
                mdi->mnuRemStart->trigger();
                QVERIFY(RxRoute[1]);
            }
            const qsizetype from = sim.sent().size();
            const qsizetype keysFrom = sim.received().size();
            const qsizetype textFrom = log().size();
            sim.sendRaw("\r\n" + line + "\r\n");
            QVERIFY(QTest::qWaitFor([&] { return sim.sent().indexOf(line.left(20), from) >= 0; }, 10000));
            if (paused)
                sim.holdLine(kHoldMs);
            const qint64 heldAt = sim.msNow();
            const vt::test::StallMeter stalls;
            sim.resetStalls();
            // A machine that kept the test from giving the operation before
            // the unit had sent the whole line at its pace gave no half line.
            const bool half = sim.sent().indexOf(line + "\r\n", from) < 0;
            (stop ? mdi->mnuRemStop : mdi->mnuRemStart)->trigger();
            QVERIFY(sim.waitIdle());
            if (!half) {
                vt::test::excuseAttempt(QStringLiteral("the unit had sent the whole line before the operation began "
                                                       "(no half line to meet it)"));
                if (!stop)
                    mdi->mnuRemStop->trigger();
                return;
            }
            QVERIFY(QTest::qWaitFor([&] { return log().count(QString::fromLatin1(line)) == 1; }, 10000));
            const QString text = log().mid(textFrom);
            QVERIFY2(text.split(QStringLiteral("\r\n")).contains(QString::fromLatin1(line)), qPrintable(text));
            const qsizetype tag = text.indexOf(QLatin1String(stop ? "TAG: Stop-" : "TAG: Start-"));
            QVERIFY(tag >= 0);
            if (!paused) {
                QVERIFY2(text.indexOf(QString::fromLatin1(line)) < tag, qPrintable(text));
            } else {
                // The first key went out while the line was still held back:
                // unless the machine kept the program's thread, or the
                // unit's that notes when a key arrives, from running for
                // most of the hold.
                const QVector<sim::Kt4Sim::RxByte> keys = sim.receiveLog();
                QVERIFY(keys.size() > keysFrom);
                const qint64 after = keys.at(keysFrom).ms - heldAt;
                const qint64 margin = kHoldMs - 1000;
                if (after >= kHoldMs && (stalls.stalledPast(margin) || sim.longestStallMs() >= margin)) {
                    vt::test::excuseAttempt(QStringLiteral("the first key came %1 ms into a hold of %2 ms while the "
                                                           "program's thread stalled %3 ms and the unit's %4 ms "
                                                           "(margin %5 ms)")
                                                .arg(after)
                                                .arg(kHoldMs)
                                                .arg(stalls.longestMs())
                                                .arg(sim.longestStallMs())
                                                .arg(margin));
                    return;
                }
                QVERIFY2(after < kHoldMs, qPrintable(QString::number(after)));
            }
            conclusive = true;
        });
    }

};

QTEST_MAIN(TestCroShots)
#include "tst_croShots.moc"
