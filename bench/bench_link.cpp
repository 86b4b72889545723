// A shot on the live link against the same shot without it, measured side
// by side in one run, both through the path the program takes. The same
// lines of the simulated chronograph (its shots and the block ends between
// them), read before any clock runs, go into the receive engine as received
// chunks (one a line) with Shoot mode on, as the user switches it on: once
// with the live link off, so that each line goes to the terminal and the end
// of the active CFile; once with it on, so that each shot line is queued as
// well and handed over by the link timer's tick, which writes the shot's row
// with its statistics into the Capture sheet of the linked workbook. Every
// round writes into a new, empty CFile.
// Reports the processor time of the program's thread per line each way, the
// ratio of the two, and what the link adds to a line as a multiple of the
// line without it, as medians of pairs (a round of each, back to back, each
// pair in the other order than the one before) with the spread of the pairs,
// and the two sides' rounds taken together.
//
// Then, in a process of its own, the heap a shot takes with the live link:
// 50,000 shots (--memory N) through the link alone, the heap in use and the
// resident size read before, halfway and at the end, so that the cost per
// shot of the first and the last half show whether it stays flat.
//
//   bench_link [--lines N]        (lines per round, default 2000; VT_BENCH_REPS pairs, default 15)
//   bench_link --memory N         (the memory stage only)

#include "common/benchutil.h"
#include "common/shootmode.h"
#include "common/xlfixture.h"

#include "editor/modCapFmt.h"
#include "editor/frmDocument.h"
#include "editor/modDocument.h"
#include "export/modExpExc.h"
#include "chrono/modCroTmr.h"
#include "export/modExpLnk.h"
#include "serial/frmTerminal.h"
#include "serial/modRxEngine.h"
#include "shell/frmMDI.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "tools/modSubsystems.h"

#include <QCoreApplication>

#include <algorithm>
#include <numeric>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <pty.h>
#include <unistd.h>

namespace {

using namespace vt;

// Processor time of the calling thread, in seconds.
double threadSeconds()
{
    timespec t {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<QString> simulatorLines(int count)
{
    bench::SimShotLines sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "The simulated chronograph did not start: %s\n", qPrintable(error));
        std::exit(1);
    }
    std::vector<QString> out;
    while (int(out.size()) < count)
        out.push_back(QString::fromLatin1(sim.next()));
    return out;
}

// A new, empty CFile takes the shots of the next round, and the one before
// goes, unsaved. A line at the end of a CFile costs a little more the more
// the CFile holds, so rounds that all wrote into one CFile charged whichever
// side came later in a pair with the other rounds' lines: each round now
// starts from the same CFile, like for like.
void freshCFile()
{
    frmDocument *old = shotCFile();
    CreateNewCFile();
    setShotCFile(ActiveForm());
    if (old) {
        old->bChanged = false;
        old->unload(vbFormCode);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Microseconds of the thread per line, the lines handed to the receive
// engine as received chunks (each with its line end), with the live link's
// queue on or off; with it on, the link timer's tick after each line hands
// the queued shot over, as the program's timer does between chunks.
double round(frmTerminal *term, const std::vector<QString> &lines, bool link)
{
    freshCFile();
    excRtcOn = link;
    const double t0 = threadSeconds();
    for (const QString &line : lines) {
        QString chunk = line + QStringLiteral("\r\n");
        term->putRxData(term->txtTerm, chunk);
        if (link)
            tmrExcRtc_Timer();
    }
    flushCFileFeed();
    QCoreApplication::processEvents();
    const double us = 1e6 * (threadSeconds() - t0) / double(lines.size());
    excRtcOn = true;
    return us;
}

// A pseudo-terminal for the link port, so that Shoot mode comes on as the
// user switches it on; nothing is read from it. Its master side is left
// open for the life of the run.
QString linkPort()
{
    int master = -1, slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return {};
    ::close(slave);
    return QString::fromLocal8Bit(name);
}

// The program as the user has it for the live link: main window, terminal,
// a new CFile, Shoot mode on, the link on with its periodic tick left to the
// caller. Null (and the reason on standard error) when any of it failed.
frmTerminal *linkedProgram()
{
    vttest::seedTemplate();
    installSubsystems();
    frmMDI::get()->show();
    frmTerminal *term = frmTerminal::get();
    term->lodTerminal();
    const QString port = linkPort();
    if (port.isEmpty() || !bench::shootModeOn(term, port))
        return nullptr;
    lnkXlOn();
    if (!xlLinked) {
        std::fprintf(stderr, "The live link did not come on\n");
        return nullptr;
    }
    lnkTmr().tmrExcRtc.setEnabled(false);
    lnkTmr().tmrExcEnd.setEnabled(false);
    return term;
}

// Bytes the allocator has handed out and not had back.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// The heap and resident size a shot takes with the live link: `count` shots
// queued and handed over as the link's tick hands them over, nothing else
// done with them, the sizes read before, halfway and at the end.
// The lines the receive engine queues for the link (its shots and the
// strings' statistics lines); the other lines never reach the link.
bool queuedLine(const QString &line) { return line.contains(QLatin1String("CAP:")) || line.contains(u'#'); }

int memory(int count)
{
    std::vector<QString> lines;
    for (const QString &line : simulatorLines(count * 2))
        if (queuedLine(line) && int(lines.size()) < count)
            lines.push_back(line);
    if (!linkedProgram())
        return 1;
    const int shots = int(lines.size()), half = shots / 2;
    const int32_t firstRow = XlSes.xlLastRow[4];
    ::malloc_trim(0);
    const qint64 heap0 = heapInUse(), rss0 = bench::residentBytes();
    qint64 heap1 = 0, rss1 = 0;
    for (int k = 0; k < shots; ++k) {
        excQuePush(lines[size_t(k)]);
        tmrExcRtc_Timer();
        if (k + 1 == half) {
            heap1 = heapInUse();
            rss1 = bench::residentBytes();
        }
    }
    const qint64 heap2 = heapInUse(), rss2 = bench::residentBytes();
    const int32_t rows = XlSes.xlLastRow[4] - firstRow;
    lnkXlOff();
    vttest::resetExport();
    const auto perShot = [](qint64 bytes, int n) { return double(bytes) / double(std::max(1, n)); };
    bench::figure(QStringLiteral("live link memory"),
                  QStringLiteral("%1 shot lines over the live link alone (%2 rows written), heap %3 bytes a shot "
                                 "(first half %4, last half %5), resident %6 bytes a shot (first half %7, last half %8)")
                      .arg(shots)
                      .arg(rows)
                      .arg(perShot(heap2 - heap0, shots), 0, 'f', 0)
                      .arg(perShot(heap1 - heap0, half), 0, 'f', 0)
                      .arg(perShot(heap2 - heap1, shots - half), 0, 'f', 0)
                      .arg(perShot(rss2 - rss0, shots), 0, 'f', 0)
                      .arg(perShot(rss1 - rss0, half), 0, 'f', 0)
                      .arg(perShot(rss2 - rss1, shots - half), 0, 'f', 0));
    return shots == count ? 0 : 1;
}

int run(int count, int pairs)
{
    const std::vector<QString> lines = simulatorLines(count);
    frmTerminal *term = linkedProgram();
    if (!term)
        return 1;
    const int32_t firstRow = XlSes.xlLastRow[4];

    // One round each way first, so that neither side pays for first use.
    round(term, lines, false);
    round(term, lines, true);
    const QString loadBefore = bench::loadAverage();
    std::vector<double> without, with, added;
    for (int p = 0; p < pairs; ++p) {
        double c = 0, l = 0;
        if (p % 2 == 0) {
            c = round(term, lines, false);
            l = round(term, lines, true);
        } else {
            l = round(term, lines, true);
            c = round(term, lines, false);
        }
        without.push_back(c);
        with.push_back(l);
        added.push_back(l - c);
    }
    const QString load = QStringLiteral("; load average %1 to %2").arg(loadBefore, bench::loadAverage());
    const int32_t rows = XlSes.xlLastRow[4] - firstRow;
    lnkXlOff();
    vttest::resetExport();
    if (rows < count * (pairs + 1) / 2) {
        std::fprintf(stderr, "The live link wrote only %d rows\n", int(rows));
        return 1;
    }
    bench::figure(QStringLiteral("live link"),
                  QStringLiteral("%1 lines of the simulated chronograph a round, into the receive engine in Shoot mode, "
                                 "%2 pairs of rounds; %3 rows written")
                      .arg(count)
                      .arg(pairs)
                      .arg(rows));
    bench::figure(QStringLiteral("live link off"),
                  QStringLiteral("%1 us of the program's thread per line into the terminal and the CFile (median of %2)")
                      .arg(bench::median(without), 0, 'f', 1)
                      .arg(pairs));
    bench::figure(QStringLiteral("live link on"),
                  QStringLiteral("%1 us of the program's thread per line into the terminal, the CFile and the Capture "
                                 "sheet (median of %2)")
                      .arg(bench::median(with), 0, 'f', 1)
                      .arg(pairs));
    bench::figure(QStringLiteral("live link on against off"), bench::pairedRatioText(with, without) + load);
    // The sheet's pools grow by half at a time, in some rounds only: the
    // pairs' median leaves that growth out where it falls in fewer than half
    // of them, the rounds taken together count it once for all.
    const auto total = [](const std::vector<double> &v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    bench::figure(QStringLiteral("live link on against off, all rounds together"),
                  QStringLiteral("%1 x (%2 rounds each way, the Capture sheet's growth included)")
                      .arg(total(with) / total(without), 0, 'f', 2)
                      .arg(pairs)
                      + load);
    // What the link adds to a line, against what the line costs without it.
    bench::figure(QStringLiteral("live link's own part against a line without it"),
                  bench::pairedRatioText(added, without) + load);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return bench::runMain(argc, argv, [](const QStringList &args) {
        if (args.size() >= 3 && args[1] == QLatin1String("--memory")) {
            const int shots = args[2].toInt();
            if (shots <= 1 || shots > 1000000) {
                std::fprintf(stderr, "usage: bench_link --memory N\n");
                return 2;
            }
            return memory(shots);
        }
        int count = 2000;
        if (args.size() >= 3 && args[1] == QLatin1String("--lines"))
            count = args[2].toInt();
        if (count <= 0 || count > 100000) {
            std::fprintf(stderr, "usage: bench_link [--lines N]\n");
            return 2;
        }
        const int status = run(count, bench::repetitions(15));
        // The memory in a process of its own, so that the rounds' heap is not in it.
        const int mem = bench::runStage({QStringLiteral("--memory"), QStringLiteral("50000")});
        return status != 0 || mem != 0 ? 1 : 0;
    });
}
