// The case of the tests that put a relay of their own between the simulated
// unit and the program (a held program, a line that rests on its way), with
// the unit on a thread of its own: what the unit sent, the lines of a text
// that are its shots or its answers, and the line brought to rest.
#pragma once

#include "chrono/croopscase.h"
#include "common/linerelay.h"
#include "editor/modCapFmt.h"
#include "remote/frmRemCtr.h"

namespace vttest {

// The unit's whole shot lines in `text`.
inline QStringList shotLinesIn(const QString &text)
{
    QStringList out;
    for (const QString &line : text.split(QStringLiteral("\r\n")))
        if (kShotLine.match(line).hasMatch())
            out << line;
    return out;
}

// Lines of the unit's answers to the program's keys, and of its dumps, in a
// text: a bare prompt, a line that begins with "<End>", a line of a status
// answer, a dump line. None of them belongs in a shot log.
inline QStringList answerLinesIn(const QString &text)
{
    static const QStringList heads = {QStringLiteral("<End>"), QStringLiteral("PULSIDAR CO"), QStringLiteral("Faf="),
                                      QStringLiteral("K*Log="), QStringLiteral("Vel="), QStringLiteral("MaxFol="),
                                      QStringLiteral("Att="), QStringLiteral("Ready"), QStringLiteral("MMR:")};
    QStringList out;
    for (const QString &line : text.split(QStringLiteral("\r\n"))) {
        bool answer = vt::isUnitPrompt(line);
        for (const QString &head : heads)
            answer = answer || line.startsWith(head);
        if (answer)
            out << line;
    }
    return out;
}

} // namespace vttest

class RelayCase : public CroOpsCase {
protected:
    vttest::LineRelay relay;

    static frmRemCtr *panel() { return frmRemCtr::get(); }
    // The unit's whole shot lines, in the order it sent them.
    QStringList sentShots() const
    {
        QStringList out;
        for (const auto &shot : shotsSent(sim.sent()))
            out << shot.second;
        return out;
    }
    // The unit fires no more, and everything it sent has reached the program.
    void drain()
    {
        sim.options().shotsToFire = 0;
        QVERIFY(sim.waitDrained());
        QVERIFY(QTest::qWaitFor([this] { return relay.waiting() == 0; }, 60000));
        const QString tail = QString::fromLatin1(sim.sent().right(20));
        QVERIFY(QTest::qWaitFor([&] { return term->txtTerm->Text().endsWith(tail); }, 10000));
    }
    // The stall meters of the line and of the unit start again.
    void resetStalls()
    {
        relay.resetStalls();
        sim.resetStalls();
    }
    // Whether the line paused past its pace, or the machine kept the relay's
    // thread or the unit's from running, for `marginMs` or longer since
    // resetStalls(): an attempt that failed then proves nothing either way.
    bool lineOrUnitStalled(qint64 marginMs) const
    {
        return relay.longestLateMs() >= marginMs || relay.longestStallMs() >= marginMs
               || sim.longestStallMs() >= marginMs;
    }
    // Those measures in words, with the program's own stalls beside them.
    QString stallsSaid(const vt::test::StallMeter &program, qint64 marginMs) const
    {
        return QStringLiteral("line paused %1 ms past its pace, its thread stalled %2 ms, the unit's thread %3 ms, "
                              "the program's %4 ms (margin %5 ms)")
            .arg(relay.longestLateMs())
            .arg(relay.longestStallMs())
            .arg(sim.longestStallMs())
            .arg(program.longestMs())
            .arg(marginMs);
    }
    void startRelayCase()
    {
        QVERIFY(sim.start());
        sim.runOnOwnThread();
    }
    void startRelayLine()
    {
        QString why;
        QVERIFY2(relay.start(sim.portName(), &why), qPrintable(why));
        startCase(relay.portName());
    }
    // Whatever the case set on the relay and the unit is undone.
    void endRelayLine()
    {
        relay.holdThreadOnAnswer(0, {}, 0);
        relay.holdThreadEveryLines(0, 0, {});
        relay.restEveryLines(0, 0);
        relay.release();
        sim.options().shotsToFire = 0;
        if (frmRemCtr::isLoaded())
            frmRemCtr::instance()->hide();
        endCase();
        relay.stop();
    }
};
