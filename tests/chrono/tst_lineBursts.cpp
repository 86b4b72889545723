// A line that delivers in bursts, as a busy machine hands serial input on:
// the unit's text rests on its way for up to a second or so, while the unit
// itself goes on. A relay of the test's own stands between the simulated
// unit and the program and makes the rests on a thread of its own. Rests
// end no answer and no dump; a dump the program gave up on never lands in
// the shot log, nor does any late answer to the program's keys, however
// long the line held it back.
#include "chrono/relaycase.h"
#include "chrono/modCroCox.h"
#include "chrono/modCroDnl.h"
#include "common/timing.h"
#include "common/linetext.h"
#include "common/remotepanel.h"
#include "platform/timers.h"
#include "serial/rxLineRoute.h"
#include "shell/modNeighbours.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>

class TestLineBursts : public RelayCase {
    Q_OBJECT

    // An eDisk of this many strings of this many shots.
    void diskOf(int strings, int shots)
    {
        sim.unit().disk.clear();
        for (int st = 1; st <= strings; ++st)
            sim.unit().shots(1, st) = QVector<sim::StoredShot>(shots, {300.0 + st, 70.0, false});
    }
    // The panel set to download `source` (0 string, 2 eDisk) into a new CFile.
    void downloadInto(int source)
    {
        frmRemCtr *rem = panel();
        rem->optDwnSrc[source]->click();
        rem->optDwnDes[1]->click();
        rem->optDwnDesCFileNew->click();
    }
    // The unit in Shoot mode firing every `everyMs`, and the panel set to
    // download `source` into a new CFile.
    void firingWithDownloadSet(int everyMs, int source)
    {
        QVERIFY(vttest::shootModeFromPanel(panel()));
        vttest::fireShotsEvery(sim, everyMs);
        downloadInto(source);
    }
    // The dump lines the terminal has shown past `termFrom`.
    qsizetype dumpLinesShownSince(qsizetype termFrom)
    {
        return vttest::linesStartingWith(term->txtTerm->Text().mid(termFrom), QStringLiteral("MMR:")).size();
    }
    // A download whose line holds everything back from the moment `due`
    // holds, which `heldAt` tells.
    void downloadHeldBack(const std::function<bool()> &due, qint64 *heldAt = nullptr)
    {
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (due()) {
                relay.holdBack();
                if (heldAt)
                    *heldAt = vt::monoMs();
                watch.stop();
            }
        });
        watch.start(5);
        panel()->cmdDownload->click();
        QVERIFY(!watch.isActive());
    }
    // The shot log holds every shot the unit sent, once and in order, from
    // the first one it holds, and no answer or dump line.
    void shotLogWhole(frmDocument *shotLog)
    {
        const QString text = shotLog->rtfText->Text();
        QVERIFY2(vttest::answerLinesIn(text).isEmpty(), qPrintable(vttest::answerLinesIn(text).join(u'|')));
        const QStringList sent = sentShots();
        const QStringList got = vttest::shotLinesIn(text);
        QVERIFY(!got.isEmpty());
        QCOMPARE(got, sent.mid(sent.indexOf(got.first())));
    }

private slots:
    void initTestCase() { startRelayCase(); }
    void init() { startRelayLine(); }
    void cleanup() { endRelayLine(); }

    // Downloads from the panel into new CFiles while the unit fires and the
    // line rests up to a second and a quarter every few lines: every dump
    // comes whole into its CFile with no box, and every shot goes into the
    // session's CFile once and in order, with no dump line and no answer
    // among them.
    void downloadsThroughABurstyLine_data()
    {
        QTest::addColumn<int>("everyMs");
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("downloads");
        QTest::newRow("strings, a shot every 300 ms") << 300 << 0 << 5;
        QTest::newRow("strings, a shot every 150 ms") << 150 << 0 << 5;
        QTest::newRow("eDisks, a shot every 300 ms") << 300 << 2 << 3;
        QTest::newRow("eDisks, a shot every 150 ms") << 150 << 2 << 3;
    }
    void downloadsThroughABurstyLine()
    {
        QFETCH(int, everyMs);
        QFETCH(int, source);
        QFETCH(int, downloads);
        diskOf(3, 3);
        frmDocument *shotLog = ActiveForm();
        firingWithDownloadSet(everyMs, source);
        if (QTest::currentTestFailed())
            return;
        const int cfilesBefore = int(openCFiles().size());
        for (int i = 0; i < downloads; ++i) {
            const qsizetype shots = vttest::shotLinesIn(shotLog->rtfText->Text()).size();
            QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() > shots; }, 20000));
            relay.restEveryLines(2 + i % 3, 400 + 200 * (i % 5));
            const int restsBefore = relay.rests();
            const qsizetype from = sim.sent().size();
            panel()->cmdDownload->click();
            relay.restEveryLines(0, 0);
            QVERIFY2(vttest::boxTextsButNotes().isEmpty(),
                     qPrintable(QStringLiteral("download %1: %2 (the last key %3 ended with %4; the terminal's end: %5)")
                                    .arg(i + 1)
                                    .arg(vttest::boxTextsButNotes().value(0).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")))
                                    .arg(CroLnk.croCurKey)
                                    .arg(CroLnk.croLinkErr)
                                    .arg(term->txtTerm->Text().right(300))));
            QVERIFY(relay.rests() > restsBefore);
            QCOMPARE(openCFiles().size(), cfilesBefore + 1 + i);
            frmDocument *made = openCFiles().last();
            const QStringList dump = vttest::linesStartingWith(QString::fromLatin1(sim.sent().mid(from)), QStringLiteral("MMR:"));
            QVERIFY(dump.size() >= 3);
            QCOMPARE(vttest::linesStartingWith(made->rtfText->Text(), QString()), dump + QStringList{QStringLiteral("DAT>")});
        }
        QVERIFY(RxRoute[1]);
        drain();
        shotLogWhole(shotLog);
    }

    // A download gives up on a dump the line held back past the pause bound
    // and then brings: while the rest of it comes, Download says that it is
    // still coming and sends nothing; none of its lines goes into the shot
    // log. Once it has ended, the next download brings its own dump whole.
    void downloadWhileAFailedDumpStillComes_data()
    {
        QTest::addColumn<int>("linesFirst"); // dump lines that reach the program before the hold
        QTest::newRow("held from the dump key on") << 0;
        QTest::newRow("held after three lines") << 3;
    }
    void downloadWhileAFailedDumpStillComes()
    {
        QFETCH(int, linesFirst);
        // A dump that takes seconds at the line's pace.
        diskOf(6, 6);
        frmDocument *shotLog = ActiveForm();
        firingWithDownloadSet(300, 2);
        if (QTest::currentTestFailed())
            return;
        // Once the dump key has gone out, or once a few dump lines have
        // reached the program, the line holds the rest back.
        const qsizetype termFrom = term->txtTerm->Text().size();
        const qsizetype keysFrom = sim.received().size();
        downloadHeldBack([&] {
            return linesFirst == 0 ? sim.received().indexOf('3', keysFrom) >= 0 : dumpLinesShownSince(termFrom) >= linesFirst;
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(vttest::boxTextsButNotes().size(), 1);
        // Held from its first line, it may be told as no answer at all.
        QVERIFY2(vttest::boxTextsButNotes().value(0).contains(QLatin1String("stopped sending before the end of the dump"))
                     || (linesFirst == 0 && vttest::boxTextsButNotes().value(0).contains(QLatin1String("did not respond"))),
                 qPrintable(vttest::boxTextsButNotes().value(0)));
        // The rest comes at the line's pace: a few lines of it, and then the
        // line waits again, so that the dump is still coming however late
        // the machine lets the program see those lines.
        const qsizetype shown = term->txtTerm->Text().size();
        relay.resumeForLines(4);
        QVERIFY(QTest::qWaitFor([&] { return term->txtTerm->Text().indexOf(QLatin1String("MMR:"), shown) >= 0; }, 20000));
        QVERIFY(lineRoute().dumpUnderWay());
        const QByteArray keysBefore = sim.received();
        panel()->cmdDownload->click();
        QCOMPARE(sim.received(), keysBefore);
        QCOMPARE(vttest::boxTextsButNotes().size(), 2);
        QVERIFY2(vttest::boxTextsButNotes().value(1).contains(QLatin1String("still sending the dump of an earlier download")),
                 qPrintable(vttest::boxTextsButNotes().value(1)));
        relay.resume();
        QVERIFY(QTest::qWaitFor([] { return !lineRoute().dumpUnderWay(); }, 60000));
        const qsizetype from = sim.sent().size();
        panel()->cmdDownload->click();
        QVERIFY2(vttest::boxTextsButNotes().size() == 2, qPrintable(vttest::boxTextsButNotes().value(2)));
        const QStringList dump = vttest::linesStartingWith(QString::fromLatin1(sim.sent().mid(from)), QStringLiteral("MMR:"));
        QCOMPARE(vttest::linesStartingWith(openCFiles().last()->rtfText->Text(), QString()),
                 dump + QStringList{QStringLiteral("DAT>")});
        drain();
        shotLogWhole(shotLog);
    }

    // A download gives up on a dump the line holds back, and the line brings
    // the rest only long after that: every line of it stays out of the shot
    // log however late it comes, and once its end and prompt have come the
    // dump is over.
    void givenUpDumpHeldLongStaysOut_data()
    {
        QTest::addColumn<int>("heldMs");
        QTest::newRow("held 35 s") << 35000;
        QTest::newRow("held 60 s") << 60000;
    }
    void givenUpDumpHeldLongStaysOut()
    {
        QFETCH(int, heldMs);
        diskOf(8, 6);
        frmDocument *shotLog = ActiveForm();
        firingWithDownloadSet(300, 2);
        if (QTest::currentTestFailed())
            return;
        // After 30 dump lines the line holds everything back, shots too.
        const qsizetype termFrom = term->txtTerm->Text().size();
        qint64 heldAt = 0;
        downloadHeldBack([&] { return dumpLinesShownSince(termFrom) >= 30; }, &heldAt);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(vttest::boxTextsButNotes().value(0).contains(QLatin1String("stopped sending before the end of the dump")),
                 qPrintable(vttest::boxTextsButNotes().join(u'|')));
        QVERIFY(QTest::qWaitFor([&] { return vt::monoMs() - heldAt >= heldMs; }, heldMs + 60000));
        relay.release();
        drain();
        QVERIFY(!lineRoute().dumpUnderWay());
        QVERIFY(term->txtTerm->Text().contains(QLatin1String("MMR:<End>")));
        shotLogWhole(shotLog);
    }

    // A key the unit ignores or never hears, in Shoot mode: the Download's
    // "[" (its download goes on), the panel's "Shot +" (it fails). The key
    // the user types next gets its answer, its prompt with it, into the
    // shot log, on a line that brings shots and on a quiet one; none of the
    // program's own answers is there.
    void userKeyAfterAKeyNeverAnswered_data()
    {
        QTest::addColumn<QByteArray>("silent");
        QTest::addColumn<bool>("shots");
        QTest::addColumn<bool>("typed"); // the user types T; else the unit's own buttons bring a line and a prompt
        QTest::newRow("an ignored [, shots coming") << QByteArray("[") << true << true;
        QTest::newRow("an ignored [, a quiet line") << QByteArray("[") << false << true;
        QTest::newRow("an ignored [, a quiet line, the unit's own prompt") << QByteArray("[") << false << false;
        QTest::newRow("Shot + never heard, shots coming") << QByteArray("\x15") << true << true;
        QTest::newRow("Shot + never heard, a quiet line") << QByteArray("\x15") << false << true;
    }
    void userKeyAfterAKeyNeverAnswered()
    {
        QFETCH(QByteArray, silent);
        QFETCH(bool, shots);
        QFETCH(bool, typed);
        diskOf(3, 3);
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        if (shots) {
            vttest::fireShotsEvery(sim, 300);
            QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= 2; }, 20000));
        }
        sim.options().silentKeys = silent;
        if (silent == "[") {
            downloadInto(0);
            panel()->cmdDownload->click();
        } else {
            panel()->cmdKeyUp->click();
            QVERIFY2(vttest::boxTextsButNotes().value(0).contains(QLatin1String("Failed to Increment Shot")),
                     qPrintable(vttest::boxTextsButNotes().join(u'|')));
        }
        QVERIFY(sim.received().contains(silent));
        sim.options().silentKeys = {};
        const qsizetype from = sim.sent().size();
        int16_t key = 'T';
        if (typed)
            QVERIFY(nbrSerial().putTrmChr(key));
        else
            sim.sendRaw("\r\nTyp=Own\r\nDAT>");
        const auto answer = [&] {
            const QString sent = QString::fromLatin1(sim.sent().mid(from));
            const qsizetype at = sent.indexOf(QLatin1String("Typ="));
            const qsizetype end = at < 0 ? -1 : sent.indexOf(QLatin1String("DAT>"), at);
            return end < 0 ? QString() : sent.mid(at, end + 4 - at);
        };
        QVERIFY(QTest::qWaitFor([&] { return !answer().isEmpty(); }, 20000));
        QVERIFY2(QTest::qWaitFor([&] { return shotLog->rtfText->Text().contains(answer()); }, 20000),
                 qPrintable(shotLog->rtfText->Text().right(400)));
        drain();
        const QString text = shotLog->rtfText->Text();
        QCOMPARE(vttest::answerLinesIn(text), QStringList{QStringLiteral("DAT>")});
        if (shots) {
            const QStringList sent = sentShots();
            const QStringList got = vttest::shotLinesIn(text);
            QVERIFY2(!got.isEmpty(), qPrintable(text.right(600)));
            QCOMPARE(got, sent.mid(sent.indexOf(got.first())));
        }
    }

    // A key the unit never hears while it fires a shot a second: the shots
    // are not its answer and the gaps between them are not the line
    // resting, so the failure is told about the whole-answer time after
    // the key (and the next shot, and the quiet gap after the failure),
    // plus whatever the line or the machine held back; every shot is kept.
    void silentKeyAmongShotsIsToldInTime()
    {
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        vttest::fireShotsEvery(sim, 1000);
        QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= 2; }, 20000));
        sim.options().silentKeys = "\x15";
        resetStalls();
        const vt::test::StallMeter program;
        QElapsedTimer took;
        took.start();
        panel()->cmdKeyUp->click();
        const qint64 ms = took.elapsed();
        QVERIFY2(vttest::boxTextsButNotes().value(0).contains(QLatin1String("Failed to Increment Shot")),
                 qPrintable(vttest::boxTextsButNotes().join(u'|')));
        const qint64 bound = CroKeyTimes{}.wholeMs + 1000 + CroKeyTimes{}.gapMs + 1000 + relay.longestLateMs()
                             + relay.longestStallMs() + sim.longestStallMs() + program.longestMs();
        QVERIFY2(ms < bound, qPrintable(QStringLiteral("told after %1 ms, bound %2 ms: %3")
                                            .arg(ms)
                                            .arg(bound)
                                            .arg(stallsSaid(program, 0))));
        sim.options().silentKeys = {};
        drain();
        shotLogWhole(shotLog);
    }

    // A download on a line full of the unit's shots, its keys answered only
    // behind the shots the unit queued: it says that the line is full, in
    // the words Start and Stop use.
    void downloadOnAFullLineSaysSo()
    {
        sim.options().pacing = true;
        diskOf(3, 3);
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        croTimesHook = [](CroKeyTimes &t) { t.lineFullMs = 2500; };
        // Shots every 40 ms until the unit is 6 s of the line's time ahead:
        // the answer to each key comes later than the line-full limit.
        vttest::fireShotsEvery(sim, 40);
        QVERIFY(QTest::qWaitFor([this] { return sim.queued() * 10 * 1000 / 4800 > 6000; }, 60000));
        downloadInto(2);
        panel()->cmdDownload->click();
        QVERIFY2(vttest::boxTextsButNotes().value(0).contains(vt::lineFullText()),
                 qPrintable(vttest::boxTextsButNotes().join(u'|')
                            + QStringLiteral("; the last key ended with %1").arg(CroLnk.croLinkErr)));
        QVERIFY(RxRoute[1]);
        drain();
        shotLogWhole(shotLog);
    }

    // A Stop whose answers the line holds back until Stop has given up, and
    // longer, and then brings at once: none of the unit's late prompts,
    // bare "<End>" lines or status lines is in the shot log, and every shot
    // is, once and in order. So for a status answer the unit gives late by
    // itself.
    void lateAnswersHeldLongStayOut_data()
    {
        QTest::addColumn<int>("heldMs");    // held this much longer than the Stop
        QTest::addColumn<int>("statusMs");  // the unit's own delay before its status answer
        QTest::newRow("released as Stop gives up") << 0 << 0;
        QTest::newRow("released 2 s later") << 2000 << 0;
        QTest::newRow("released 5 s later") << 5000 << 0;
        QTest::newRow("released 30 s later") << 30000 << 0;
        QTest::newRow("the status answer 4 s late") << -1 << 4000;
    }
    void lateAnswersHeldLongStayOut()
    {
        QFETCH(int, heldMs);
        QFETCH(int, statusMs);
        frmDocument *shotLog = ActiveForm();
        frmMDI *mdi = frmMDI::instance();
        sim.unit().armed = true;
        mdi->mnuRemStart->trigger();
        QVERIFY(RxRoute[1]);
        vttest::fireShotsEvery(sim, 200);
        QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= 3; }, 20000));
        if (heldMs >= 0)
            relay.holdBack();
        else
            sim.options().keyDelayMs['Q'] = statusMs;
        mdi->mnuRemStop->trigger();
        if (heldMs >= 0) {
            QVERIFY(RxRoute[1]);
            const qint64 stopped = vt::monoMs();
            QVERIFY(QTest::qWaitFor([&] { return vt::monoMs() - stopped >= heldMs; }, 60000));
            relay.release();
        }
        QVERIFY(QTest::qWaitFor([&] { return relay.waiting() == 0 && sim.isIdle(); }, 60000));
        sim.unit().armed = true;
        const qsizetype shots = vttest::shotLinesIn(shotLog->rtfText->Text()).size();
        QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= shots + 3 || !RxRoute[1]; },
                                20000));
        drain();
        QVERIFY(term->txtTerm->Text().contains(heldMs >= 0 ? QLatin1String("<End>") : QLatin1String("PULSIDAR CO")));
        shotLogWhole(shotLog);
    }

    // A unit that fires faster than the line carries, on a line that rests
    // on its way: Stop's answer waits behind the shots past every limit, and
    // Stop says that the line is full, however much of the wait the rests
    // took; the shots go on into the session's CFile.
    void fullLineThatRestsSaysWhy()
    {
        croTimesHook = [](CroKeyTimes &t) { t.lineFullMs = 2500; };
        sim.options().pacing = true;
        frmDocument *shotLog = ActiveForm();
        frmMDI *mdi = frmMDI::instance();
        sim.unit().armed = true;
        mdi->mnuRemStart->trigger();
        QVERIFY(RxRoute[1]);
        // Shots every 40 ms until the unit is 3.5 s of the line's time ahead.
        vttest::fireShotsEvery(sim, 40);
        QVERIFY(QTest::qWaitFor([this] { return sim.queued() * 10 * 1000 / 4800 > 3500; }, 60000));
        relay.restEveryLines(3, 400);
        const int restsBefore = relay.rests();
        const qsizetype from = log().size();
        mdi->mnuRemStop->trigger();
        relay.restEveryLines(0, 0);
        QVERIFY(relay.rests() > restsBefore);
        const QString said = log().mid(from);
        QVERIFY2(said.contains(QLatin1String("KT4 sends shots faster than the serial line carries them")),
                 qPrintable(said.right(600)));
        QVERIFY(RxRoute[1]);
        drain();
        shotLogWhole(shotLog);
    }
};

QTEST_MAIN(TestLineBursts)
#include "tst_lineBursts.moc"
