// The case both programs of the remote operations' tests run on: the
// simulated chronograph on the terminal's link port, the main window with a
// fresh CFile, and the helpers that read back what the unit sent and what the
// CFile holds.
#pragma once

#include <QAction>
#include <QScopeGuard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include "chrono/modChronoNbr.h"
#include "chrono/modCroCox.h"
#include "chrono/modCroLnk.h"
#include "chrono/modCroOps.h"
#include "chrono/modCroProt.h"
#include "chrono/modCroTmr.h"
#include "common/cfilefixture.h"
#include "common/timing.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "platform/answers.h"
#include "platform/ctlcolor.h"
#include "platform/errors.h"
#include "platform/richtext.h"
#include "platform/serialport.h"
#include "remote/frmRemCtr.h"
#include "remote/modRemoteNbr.h"
#include "serial/frmTerminal.h"
#include "serial/modSerialNbr.h"
#include "shell/modMain.h"
#include "shell/frmMDI.h"
#include "shell/modBusy.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStartNbrs.h"
#include "shell/modStatus.h"
#include "sim/kt4sim.h"
#include "common/simline.h"

using namespace vt;
using vttest::boxTexts;

namespace {

const QString kCalQuestion = QStringLiteral("Calibrate the unit now..?");

// The last lock the indicators put on the editing commands: 1 locked, 0
// not, -1 none since the case began.
int editLocked = -1;

// Whether `text` holds every one of `lines`.
inline bool holdsAll(const QString &text, const QStringList &lines)
{
    for (const QString &l : lines)
        if (!text.contains(l))
            return false;
    return true;
}

// A whole shot line as the unit sends it: a shot, or the line that ends a block.
const QRegularExpression kShotLine(QStringLiteral("^CAP:\\d{5} (\\d+\\.\\d f/s .*_Av \\d+\\.\\d|<End>)$"));

// The whole shot lines in what the unit sent from `from` on, each with where
// it began; a prompt before one on its line is not part of it.
inline QList<QPair<qsizetype, QString>> shotsSent(const QByteArray &sent, qsizetype from = 0)
{
    QList<QPair<qsizetype, QString>> shots;
    for (qsizetype at = sent.indexOf("CAP:", from); at >= 0; at = sent.indexOf("CAP:", at + 1)) {
        const qsizetype end = sent.indexOf("\r\n", at);
        if (end < 0)
            break;
        const QString line = QString::fromLatin1(sent.mid(at, end - at));
        if (kShotLine.match(line).hasMatch())
            shots.append({at, line});
    }
    return shots;
}

} // namespace

class CroOpsCase : public QObject {
protected:
    sim::Kt4Sim sim;
    frmTerminal *term = nullptr;
    vttest::EditorFakes *fakes = nullptr;

    // The active CFile's text: where the operations write their lines.
    static QString log()
    {
        frmDocument *doc = ActiveForm();
        return doc ? doc->rtfText->Text() : QString();
    }
    static QString caption() { return frmMDI::instance()->windowTitle(); }

    // `port`: where the program finds the unit (the simulator's own port
    // unless a relay stands between them).
    void startCase(const QString &port = {})
    {
        qputenv("VANTRELL_COM1", (port.isEmpty() ? sim.portName() : port).toLocal8Bit());
        installChronoSubsystem(); // before the main window loads: it wires the Chrono menu
        fakes = &vttest::startEditor();
        ShowWarnKT = true;
        sim.reset();
        sim.options().pacing = false;
        QVERIFY(vttest::openSimLine(sim, term));
        vttest::resetLinkRecords();
        RxRoute[0] = true;
        CreateNewCFile();
        QVERIFY(ActiveForm());
        editLocked = -1;
        installEditLock([](bool lock) { editLocked = lock ? 1 : 0; });
        vttest::quietSimLine(sim);
    }
    void endCase()
    {
        vttest::endLinkCase(term);
        // No operation leaves the busy lock held.
        QVERIFY(!croTask(0));
    }

    // The shots of Shoot sessions, each given by where it began and where the
    // unit was disarmed in what the unit sent, against the CFile's text from
    // `textFrom` to `textTo`: every line that holds a shot is a whole shot
    // line; the shots sent in each session are there once and in order
    // (a session's lines that were on their way when Start began, sent but not
    // yet taken in by the program, may come first: its Start began then); no
    // other shot is; and the notice that ends each session comes after its
    // last shot.
    void checkSessions(const QList<QPair<qsizetype, qsizetype>> &sessions, qsizetype textFrom, qsizetype textTo)
    {
        const QString text = log().mid(textFrom, textTo - textFrom);
        QStringList got;
        for (const QString &line : text.split(QStringLiteral("\r\n")))
            if (line.contains(QLatin1String("CAP:"))) {
                QVERIFY2(kShotLine.match(line).hasMatch(), qPrintable(line));
                got << line;
            }
        QStringList want;
        qsizetype prevEnd = 0;
        for (const auto &[from, to] : sessions) {
            QStringList onTheirWay;
            for (const auto &shot : shotsSent(sim.sent().left(from + 60), prevEnd))
                if (shot.first < from)
                    onTheirWay << shot.second;
            qsizetype k = onTheirWay.size();
            while (k > 0 && got.mid(want.size(), k) != onTheirWay.mid(onTheirWay.size() - k))
                --k;
            want << onTheirWay.mid(onTheirWay.size() - k);
            for (const auto &shot : shotsSent(sim.sent().left(to), from))
                want << shot.second;
            prevEnd = to;
        }
        QCOMPARE(got, want);
        qsizetype at = 0;
        for (const auto &[from, to] : sessions) {
            const auto shots = shotsSent(sim.sent().left(to), from);
            if (shots.isEmpty())
                continue;
            const qsizetype last = text.indexOf(shots.last().second, at);
            QVERIFY(last >= 0);
            at = text.indexOf(QLatin1String("Edit mode"), last);
            QVERIFY2(at > last, qPrintable(shots.last().second));
        }
    }
};
