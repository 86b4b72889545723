// What a busy machine does to the program while the unit talks: the
// program's thread held for hundreds of milliseconds at a time while the line
// goes on carrying the unit's text, answers that come late behind shots, a
// Stop the unit hears but does not confirm. A relay of the test's own stands
// between the simulated unit and the program and keeps the line's pace on a
// thread of its own, so the unit's text goes on arriving while the program's
// thread is held; the simulated unit runs on a thread of its own too, so a
// held program holds neither the unit's answers nor its shots.
#include "chrono/relaycase.h"
#include "common/linetext.h"
#include "common/remotepanel.h"
#include "platform/timers.h"
#include "serial/rxLineRoute.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

using vttest::boxTextsButNotes;
using vttest::linesContaining;

} // namespace

class TestBusyLine : public RelayCase {
    Q_OBJECT

private slots:
    void initTestCase() { startRelayCase(); }
    void init() { startRelayLine(); }
    void cleanup() { endRelayLine(); }

    // Downloads from the panel into new CFiles while the unit fires, with the
    // program's thread held for hundreds of milliseconds right after the
    // unit's answer to a key has begun to arrive, and again and again in the
    // middle of the dump, while the line goes on: every download brings the
    // whole dump, no box says it failed, and every shot goes into the
    // session's CFile once and in order, with no dump line and no answer to
    // the program's keys among them.
    void downloadsWhileTheProgramIsHeld_data()
    {
        QTest::addColumn<int>("everyMs");
        QTest::newRow("a shot every 300 ms") << 300;
        QTest::newRow("a shot every 150 ms") << 150;
    }
    void downloadsWhileTheProgramIsHeld()
    {
        QFETCH(int, everyMs);
        vt::test::untilConclusive([&](bool &conclusive) { downloadRounds(everyMs, conclusive); }, 3, [this] {
            drain();
            cleanup();
            init();
        });
    }

private:
    // A download that failed while the line paused (the relay carried
    // nothing of what it held, past its pace) or the machine kept the
    // relay's thread (which also carries the keys and takes in the unit's
    // text) or the simulated unit's from running about as long as the
    // program's smallest time limit (a quiet gap of 250 ms) proves nothing
    // either way.
    // The program's own thread is no excuse: the relay holds it on purpose,
    // a busy machine may too, and the unit and the line go on meanwhile.
    static constexpr qint64 kStallMarginMs = 200;

    void downloadRounds(int everyMs, bool &conclusive)
    {
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        vttest::fireShotsEvery(sim, everyMs);
        frmRemCtr *rem = panel();
        rem->optDwnSrc[0]->click();
        rem->optDwnDes[1]->click();
        rem->optDwnDesCFileNew->click();
        const int cfilesBefore = int(openCFiles().size());
        // The keys of a download, each with what its answer holds.
        const QPair<char, QByteArray> keys[] = {{'[', "DAT>"}, {'D', "DAT>"}, {'1', "MMR:"}};
        for (int i = 0; i < 20; ++i) {
            const qsizetype shots = vttest::shotLinesIn(shotLog->rtfText->Text()).size();
            QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() > shots; }, 20000));
            relay.holdThreadOnAnswer(keys[i % 3].first, keys[i % 3].second, 300 + 150 * (i % 4));
            relay.holdThreadEveryLines(4 + i % 5, 250 + 150 * (i % 3), "MMR:");
            resetStalls();
            const vt::test::StallMeter programStalls;
            const qsizetype from = sim.sent().size();
            const qint64 startedAt = relay.msNow();
            rem->cmdDownload->click();
            relay.holdThreadEveryLines(0, 0, {});
            relay.holdThreadOnAnswer(0, {}, 0);
            const QStringList boxes = boxTextsButNotes();
            const QString measures = stallsSaid(programStalls, kStallMarginMs);
            const QString said = boxes.value(0).replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
            if (!boxes.isEmpty() && lineOrUnitStalled(kStallMarginMs)) {
                vt::test::excuseAttempt(QStringLiteral("download %1 failed (%2); %3").arg(i + 1).arg(said, measures));
                return;
            }
            QVERIFY2(boxes.isEmpty(),
                     qPrintable(QStringLiteral("download %1: %2; %3; the line's pauses: %4; what it carried up to "
                                               "%5 ms (%6 characters still in the relay): %7")
                                    .arg(i + 1)
                                    .arg(said, measures, relay.pauses(), QString::number(relay.msNow()),
                                         QString::number(relay.waiting()), relay.timeline(startedAt))));
            QCOMPARE(openCFiles().size(), cfilesBefore + 1 + i);
            frmDocument *made = openCFiles().last();
            QVERIFY(made != shotLog);
            const QStringList dump = linesContaining(QString::fromLatin1(sim.sent().mid(from)), QStringLiteral("MMR:"));
            QVERIFY(dump.size() >= 3);
            QCOMPARE(linesContaining(made->rtfText->Text(), QString()), dump + QStringList{QStringLiteral("DAT>")});
        }
        QVERIFY(relay.holds() >= 20);
        QVERIFY(RxRoute[1]);
        drain();
        const QString text = shotLog->rtfText->Text();
        QCOMPARE(vttest::shotLinesIn(text), sentShots());
        QVERIFY(!text.contains(QLatin1String("MMR:")));
        QCOMPARE(vttest::answerLinesIn(text), QStringList());
        conclusive = true;
    }

private slots:
    // The unit's prompt with its shot lines right behind it is the answer
    // all the same: the download goes on to its dump key and brings the dump.
    void promptWithShotsRightBehind()
    {
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        sim.unit().armed = true;
        // Two shots right after every answer the unit gives, in the same
        // breath as its prompt.
        connect(&sim, &sim::Kt4Sim::keyReceived, this, [this] {
            sim.fireShot();
            sim.fireShot();
        }, Qt::QueuedConnection);
        const auto unhook = qScopeGuard([this] { disconnect(&sim, &sim::Kt4Sim::keyReceived, this, nullptr); });
        frmRemCtr *rem = panel();
        rem->optDwnSrc[0]->click();
        rem->optDwnDes[1]->click();
        rem->optDwnDesCFileNew->click();
        rem->cmdDownload->click();
        QVERIFY2(boxTextsButNotes().isEmpty(), qPrintable(boxTextsButNotes().value(0)));
        QVERIFY(sim.received().contains('1'));
        QVERIFY(sim.sent().contains("DAT>CAP:"));
        QCOMPARE(openCFiles().size(), 2);
        QVERIFY(linesContaining(openCFiles().last()->rtfText->Text(), QStringLiteral("MMR:<End>")).size() >= 1);
        drain();
        QCOMPARE(vttest::shotLinesIn(shotLog->rtfText->Text()), sentShots());
    }

    // The unit answers the download's first key only after the program has
    // stopped waiting, and the next key a little later again: the older
    // answer satisfies the key after it, whose own answer comes in front of
    // the dump. The dump's CFile holds the dump and nothing of the answers.
    // The unit's delays leave the program's quiet gap (250 ms) some 60 ms
    // to spare, whichever answer the program meets first: an attempt that
    // failed while the machine kept the unit's thread or the relay's from
    // running about that long, or the line paused so, proves nothing.
    void lateAnswerIsNoPartOfTheDump()
    {
        constexpr qint64 kMarginMs = 50;
        vt::test::untilConclusive(
            [&](bool &conclusive) {
                sim.options().keyDelayMs['['] = 400;
                sim.options().keyDelayMs['D'] = 200;
                frmRemCtr *rem = panel();
                rem->show();
                rem->optDwnSrc[0]->click();
                rem->optDwnDes[1]->click();
                rem->optDwnDesCFileNew->click();
                const qsizetype from = sim.sent().size();
                const qint64 startedAt = relay.msNow();
                resetStalls();
                const vt::test::StallMeter programStalls;
                rem->cmdDownload->click();
                const QStringList boxes = boxTextsButNotes();
                const QString measures = stallsSaid(programStalls, kMarginMs);
                if (!boxes.isEmpty() && lineOrUnitStalled(kMarginMs)) {
                    vt::test::excuseAttempt(boxes.value(0).replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
                                            + QStringLiteral("; ") + measures);
                    return;
                }
                QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0) + QStringLiteral("; %1; what the line carried up "
                                                                                     "to %2 ms: %3")
                                                                          .arg(measures, QString::number(relay.msNow()),
                                                                               relay.timeline(startedAt))));
                QVERIFY(sim.received().endsWith("[D1"));
                QCOMPARE(openCFiles().size(), 2);
                const QStringList dump =
                    linesContaining(QString::fromLatin1(sim.sent().mid(from)), QStringLiteral("MMR:"));
                QVERIFY(dump.size() >= 3);
                QCOMPARE(linesContaining(openCFiles().last()->rtfText->Text(), QString()),
                         dump + QStringList{QStringLiteral("DAT>")});
                conclusive = true;
            },
            20,
            [this] {
                cleanup();
                init();
            });
    }

    // A Stop whose answers the line holds back, then brings all at once
    // behind the unit's shots: the session goes on, every shot is in CFile1,
    // and none of the unit's late prompts or bare "<End>" lines is.
    void stopAnsweredLateKeepsAnswersOutOfTheShotLog()
    {
        frmDocument *shotLog = ActiveForm();
        frmMDI *mdi = frmMDI::instance();
        sim.unit().armed = true;
        mdi->mnuRemStart->trigger();
        QVERIFY(RxRoute[1]);
        vttest::fireShotsEvery(sim, 200);
        QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= 3; }, 20000));
        // Everything the unit says from the Stop's first key on waits in the
        // relay until the Stop is over.
        relay.holdBack();
        mdi->mnuRemStop->trigger();
        QVERIFY(RxRoute[1]);
        QVERIFY2(log().contains(QLatin1String("it may still be armed.")), qPrintable(log().right(800)));
        relay.release();
        // The late answers arrive; then the shooter stops.
        QVERIFY(QTest::qWaitFor([&] { return relay.waiting() == 0; }, 30000));
        const qsizetype shots = vttest::shotLinesIn(shotLog->rtfText->Text()).size();
        QVERIFY(QTest::qWaitFor([&] { return vttest::shotLinesIn(shotLog->rtfText->Text()).size() >= shots + 3; }, 20000));
        drain();
        const QString text = shotLog->rtfText->Text();
        QVERIFY2(vttest::answerLinesIn(text).isEmpty(), qPrintable(vttest::answerLinesIn(text).join(u'|')));
        QVERIFY(term->txtTerm->Text().contains(QLatin1String("<End>")));
        const QStringList sent = sentShots();
        const QStringList got = vttest::shotLinesIn(text);
        QVERIFY(!got.isEmpty());
        // From the first shot of the session on, all of them.
        QCOMPARE(got, sent.mid(sent.indexOf(got.first())));
    }

    // A Stop the unit answers (it wakes, it gives its status) but whose
    // sensors-off key it never confirms says what happened, and no line
    // blames a link that worked. The session goes on until the unit says
    // its sensors are off by itself: then the program's own end of the
    // session comes after that line, and shots fired later are in no CFile.
    // A unit never heard at all is still told as a link that does not work.
    void unconfirmedStopSaysWhatHappened()
    {
        frmMDI *mdi = frmMDI::instance();
        sim.unit().armed = true;
        const qint64 startedAt = relay.msNow();
        mdi->mnuRemStart->trigger();
        QVERIFY2(RxRoute[1], qPrintable(log().right(400) + QStringLiteral("; what the line carried up to %1 ms: %2")
                                                              .arg(QString::number(relay.msNow()),
                                                                   relay.timeline(startedAt))));
        sim.options().silentKeys = "Z";
        const qsizetype from = log().size();
        mdi->mnuRemStop->trigger();
        const QString said = log().mid(from);
        QVERIFY(RxRoute[1]);
        QVERIFY2(said.contains(QLatin1String("REM: KT4 Status-{")), qPrintable(said));
        QVERIFY2(said.contains(QLatin1String("KT4 did not confirm that its sensors are off - it may still be armed.")),
                 qPrintable(said));
        for (const char *blame : {"not found on port", "Check connections", "Communications error", "status is uknown"})
            QVERIFY2(!said.contains(QLatin1String(blame)), qPrintable(said));

        sim.fireShot(301.5);
        const QByteArray off = "\r\nSLev=50% Arc=OFF Sens=OFF CAP=OFF\r\n";
        sim.sendRaw(off);
        QVERIFY(QTest::qWaitFor([] { return !RxRoute[1]; }, 20000));
        const QString edit = QStringLiteral("REM: KT4 has reported its sensors off.\r\n"
                                            "REM: Jotrix is now in ''Edit mode'' - shots will not be recorded into CFile.\r\n");
        QVERIFY2(log().endsWith(QStringLiteral("SLev=50% Arc=OFF Sens=OFF CAP=OFF\r\n") + edit), qPrintable(log().right(400)));
        QVERIFY(log().contains(QLatin1String("301.5 f/s")));
        QVERIFY2(caption().contains(QLatin1String(" {Edit}")), qPrintable(caption()));
        sim.unit().armed = true;
        sim.fireShot(302.5);
        QVERIFY(sim.waitIdle());
        QVERIFY(QTest::qWaitFor([this] { return relay.waiting() == 0 && term->txtTerm->Text().contains(QLatin1String("302.5")); }, 20000));
        QVERIFY(log().endsWith(edit));

        sim.options().silentKeys = {};
        sim.options().mute = true;
        const qsizetype again = log().size();
        mdi->mnuRemStop->trigger();
        QVERIFY2(log().mid(again).contains(QLatin1String("Communications error")), qPrintable(log().mid(again)));
    }

    // The unit stops sending a whole-eDisk dump for good in its middle (the
    // line drops the rest): the download gives up and keeps what came. The
    // rest of the dump is still awaited, however long the line is quiet: a
    // line of it that comes later goes to the terminal only, while the
    // unit's other lines reach the session's CFile as Shoot mode sends them;
    // the link lost ends it, and the download's CFile says so.
    void dumpThatStoppedIsAwaitedUntilTheLinkGoes()
    {
        for (int f = 1; f <= 10; ++f)
            for (int st = 1; st <= 10; ++st)
                sim.unit().shots(f, st) = QVector<sim::StoredShot>(12, {300.0, 70.0, false});
        frmDocument *shotLog = ActiveForm();
        QVERIFY(vttest::shootModeFromPanel(panel()));
        // Once ten dump lines have reached the program, the line holds the
        // rest back.
        const qsizetype termFrom = term->txtTerm->Text().size();
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (linesContaining(term->txtTerm->Text().mid(termFrom), QStringLiteral("MMR:")).size() >= 10) {
                relay.holdBack();
                watch.stop();
            }
        });
        watch.start(5);
        frmRemCtr *rem = panel();
        rem->optDwnSrc[2]->click();
        rem->optDwnDes[1]->click();
        rem->optDwnDesCFileNew->click();
        const qint64 startedAt = relay.msNow();
        rem->cmdDownload->click();
        QVERIFY2(!watch.isActive(),
                 qPrintable(boxTextsButNotes().join(QStringLiteral(" | ")) + QStringLiteral("; what the line carried: ")
                            + relay.timeline(startedAt)));
        const QString stopped = QStringLiteral("REM: Download incomplete - the chronograph stopped sending before the end of the dump.");
        frmDocument *made = openCFiles().last();
        QVERIFY(made != shotLog);
        QCOMPARE(linesContaining(made->rtfText->Text(), QString()).last(), stopped);
        QVERIFY(lineRoute().dumpUnderWay());
        relay.discardHeld();
        // The line the hold broke off is a dump line all the same; the unit's
        // next line begins a line of its own, and a dump line after it is
        // still the dump's.
        sim.sendRaw("\r\nFol=01 Str=02 Sho=03\r\nMMR:09:01:001 300.0 f/s 70 fah\r\nFol=01 Str=02 Sho=04\r\n");
        QVERIFY(QTest::qWaitFor([&] { return shotLog->rtfText->Text().endsWith(QLatin1String("Fol=01 Str=02 Sho=04\r\n")); }, 20000));
        QVERIFY(shotLog->rtfText->Text().contains(QLatin1String("Fol=01 Str=02 Sho=03\r\n")));
        QVERIFY2(!shotLog->rtfText->Text().contains(QLatin1String("MMR:")), qPrintable(shotLog->rtfText->Text()));
        QVERIFY(term->txtTerm->Text().contains(QLatin1String("MMR:09:01:001")));
        QVERIFY(lineRoute().dumpUnderWay());
        relay.stop();
        const QString lost = QStringLiteral("REM: Download incomplete - the link to the chronograph was lost.");
        QVERIFY2(QTest::qWaitFor([&] { return linesContaining(made->rtfText->Text(), QString()).last() == lost; }, 20000),
                 qPrintable(made->rtfText->Text().right(300)));
        QVERIFY(!lineRoute().dumpUnderWay());
    }
};

QTEST_MAIN(TestBusyLine)
#include "tst_busyLine.moc"
