#include "chrono/modCroLnk.h"

#include "chrono/modCroProt.h"
#include "chrono/modCroTmr.h"
#include "platform/timers.h"
#include "platform/waiting.h"
#include "serial/keyLedger.h"
#include "serial/modRxEngine.h"
#include "serial/rxLineRoute.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace vt {

namespace {

// The tail gap each exchange leaves: the next key goes out only after the
// line has been quiet this long.
constexpr int kTailGapMs = 50;

// A line is full when it carried at least this share of what it can since
// the key went out, over the last kFullWindowMs at most; while it is, the
// whole-answer time is looked at again every kFullLookMs.
constexpr double kFullLoad = 0.85;
constexpr int kFullWindowMs = 1500;
constexpr int kFullLookMs = 250;

// Longest single sleep of a waiting loop. Timer expiries and received text
// are events and wake the loop at once; this only bounds the time between
// looks at the abort flag.
constexpr int kLoopWakeMs = 50;

// A dump's lines follow each other at least this often.
constexpr int kDumpLineMs = 500;

// What the unit owes a key of the class: Power off's answer has no prompt,
// and a key it does not know ("[" among them, ESC too) it may ignore.
KeyOwes keyOwes(int16_t cls)
{
    switch (cls) {
    case clsPower: return KeyOwes::NoPrompt;
    case clsEscape: return KeyOwes::MaybeNothing;
    default: return KeyOwes::Prompt;
    }
}

// How the wait for a key's answer ended, for the key ledger.
KeyWaitEnd waitEnd(int16_t code)
{
    if (code > 0 && code < croQuietGap)
        return KeyWaitEnd::Answered;
    switch (code) {
    case croLineFull: return KeyWaitEnd::LineFull;
    case croQuietGap:
    case croWholeTime:
    case croLongOp:
    case croDumpStall: return KeyWaitEnd::NoAnswer;
    default: return KeyWaitEnd::NotAwaited;
    }
}

// Lets the event loop run while the quiet-gap timer runs, at most boundMs.
// A line that never goes quiet ends it as a whole-answer failure, an abort of
// the task as an abort; 0 when the line went quiet.
int16_t waitQuiet(int boundMs)
{
    switch (waitWhileRunning(lnkTmr().tmrCrxShrt, boundMs)) {
    case WaitEnd::Expired: return 0;
    case WaitEnd::Bound: return croWholeTime;
    case WaitEnd::Aborted: return croUserAbort;
    }
    return 0;
}

void applySensors(const CroReply &r)
{
    if (r.sensors == CroSensors::Armed)
        CroSta.croSnsOn = true;
    else if (r.sensors == CroSensors::Disarmed)
        CroSta.croSnsOn = false;
    if (r.powerOn)
        CroSta.croPwrOn = true;
}

// Waits for the answer of one key that has gone out; returns the code.
int16_t waitReply(int16_t cls, const CroKeyTimes &times)
{
    LinkTimers &l = lnkTmr();
    int16_t code = 0, stage = 0;
    int32_t lines = RxLogMain.rxLineCnt;
    const int64_t sentAt = monoMs();
    bool stretched = false;
    // The whole-answer time has run out: unless the unit's shots fill the
    // line, so that its answer waits behind them. Given up on a full line
    // (also where the time given back for the line's pauses took it to the
    // line-full limit), the line being full is what the user is told.
    const auto wholeTimeOver = [&] {
        const int64_t at = monoMs();
        const bool full = linkLineLoad(std::max(sentAt, at - kFullWindowMs)) >= kFullLoad;
        if (full && at - sentAt < times.lineFullMs) {
            strOneShot(l.tmrCrxLng, kFullLookMs);
            stretched = true;
            return int16_t(0);
        }
        return stretched || full ? croLineFull : croWholeTime;
    };
    StallWatch stalls(CroLnk.rxRecentGot, kLoopWakeMs);
    // Whether the unit was talking when the key went out: it sent text within
    // the pause bound before it. A unit that said nothing for that long and
    // says nothing now is not waited for past the quiet gap (a sleeping unit
    // wakes at a first key it does not answer; an absent one never answers).
    const int64_t textBefore = lastLinkTextMs();
    const bool heardBefore = textBefore > 0 && sentAt - textBefore < times.pauseMs;
    int64_t pauseGranted = 0; // whole-answer time given back for pauses so far
    // A time limit ran out while the line rests: on a busy machine that is
    // the system holding the unit's text back, not the unit stopping. Answers
    // the code that stands, 0 while the answer is still to be waited for.
    const auto unlessPaused = [&](int16_t found) -> int16_t {
        const int64_t at = monoMs();
        const int64_t last = lastLinkTextMs();
        const bool talking = heardBefore || last >= sentAt;
        const int64_t quiet = at - std::max(last, sentAt);
        if (!talking || quiet >= std::max(times.pauseMs, times.gapMs))
            return found; // the unit has stopped, or never spoke
        if (quiet >= times.gapMs)
            return 0; // a pause under way: it ends, or lasts the pause bound
        // Text is coming: the pauses behind it do not count against the
        // answer (the quiet gap itself is the unit's own rest).
        switch (found) {
        case croWholeTime: {
            const int64_t paused = std::min<int64_t>(linkPausedMs(sentAt, times.gapMs),
                                                     std::max(0, times.lineFullMs - times.wholeMs));
            if (paused > pauseGranted) {
                strOneShot(l.tmrCrxLng, int(paused - pauseGranted));
                pauseGranted = paused;
                return 0;
            }
            return wholeTimeOver();
        }
        case croDumpStall: {
            const int64_t active = at - l.hedAtMs - linkPausedMs(l.hedAtMs, times.gapMs);
            if (active < kDumpLineMs) {
                strOneShot(l.tmrCrxHed, int(kDumpLineMs - active));
                return 0;
            }
            return found;
        }
        case croQuietGap:
            return 0; // the gap's run-out and the text passed each other
        default:
            return found;
        }
    };
    // The text so far against the class's endings; true when the answer is
    // complete (its code is then the exchange's).
    const auto answered = [&] {
        const CroReply r = croTestReply(cls, CroLnk.rxRecent, stage);
        applySensors(r);
        if (!r.tested)
            return false;
        stage = r.stage;
        if (r.code <= 0)
            return false;
        CroLnk.croPrmKind = r.prmKind;
        CroLnk.croMenLev = r.menLev;
        CroLnk.croRplCode = r.code;
        code = r.code;
        return true;
    };
    bool looked = false;
    // One look at the text so far and the time-outs; true when it ended.
    const auto ended = [&] {
        // A caller that does not wait for the answer takes one pass.
        if (std::exchange(looked, true) && CroLnk.croNoWait)
            return true;
        stalls.pass(CroLnk.rxRecentGot);
        // A dump that keeps coming is not a stalled operation: a whole eDisk
        // at 4800 baud takes longer than the long-operation limit, which
        // therefore counts from the last line received (the dump watch still
        // ends a dump whose lines stop).
        if (times.longOp && times.dumpWatch && RxLogMain.rxLineCnt != lines) {
            lines = RxLogMain.rxLineCnt;
            strGPeriod(times.gPeriodSec);
        }
        if (answered())
            return true;
        CroLnk.croRplCode = code;
        // The time-outs.
        if (oneShotExpired(l.tmrCrxShrt) && !stalls.quietAfterStall([] { return CroLnk.rxRecentGot; }))
            strOneShot(l.tmrCrxShrt, times.gapMs);
        if (oneShotExpired(l.tmrCrxShrt))
            code = croQuietGap;
        else if (times.longOp && oneShotExpired(l.tmrGPeriod))
            code = croLongOp;
        else if (!times.longOp && oneShotExpired(l.tmrCrxLng))
            code = croWholeTime;
        if (code == 0 && times.dumpWatch && oneShotExpired(l.tmrCrxHed))
            code = croDumpStall;
        else if (code == 0 && linkTaskAborted())
            code = croUserAbort;
        // A time limit has run out; nothing is concluded before the text that
        // has come is looked at: what the looks above let in, and what the
        // port holds and the event loop has not handed on yet (a busy machine
        // may run a timer's expiry before the port's read). The answer may be
        // in it; and text that came starts the quiet gap again, a dump line
        // the dump watch (the limits on the whole answer stand as they are).
        if (code > 0 && code != croUserAbort) {
            if (croLimitHook)
                croLimitHook();
            takeArrivedLinkText();
            if (answered())
                return true;
            if ((code == croQuietGap && oneShotRuns(l.tmrCrxShrt))
                || (code == croDumpStall && oneShotRuns(l.tmrCrxHed)))
                code = 0;
            else
                code = unlessPaused(code);
        }
        if (code > 0)
            CroLnk.croRplCode = code;
        return code > 0;
    };
    // Received text and timer expiries come in as events and wake the wait.
    waiting::until({.done = ended, .lookMs = kLoopWakeMs});
    return code;
}

} // namespace

void sndCroKey(int ctrlFlag, const QString &key, int expect, int gapMs)
{
    // The exchange begins.
    const bool ctrl = ctrlFlag != 0;
    const QChar k = key.isEmpty() ? QChar(u' ') : key.at(0);
    // Text the link was still gathering, or that the port holds unread, came
    // before the key: it goes where it would have gone had it been handed on
    // as it came, and is not taken for the key's answer.
    takeArrivedLinkText();
    // The unit's answer is sorted out from the shot lines it may send
    // meanwhile. Outside an operation that says otherwise, Shoot mode decides
    // where those go: on, everything the unit sends goes into the CFile as
    // ever; off, nothing does.
    std::optional<RxExchange> exchange;
    if (!RxRoute[1] || lineRoute().inExchange())
        exchange.emplace(false);
    CroLnk.croBusy = true;
    CroLnk.rxRecent.clear();
    CroLnk.gPeriodSec = 60;
    CroLnk.croCurKey = k;

    // Reply class and time settings.
    const int16_t cls = croReplyClass(ctrl, k);
    CroKeyTimes times = croKeyTimes(ctrl, k, gapMs);
    if (croTimesHook)
        croTimesHook(times);
    if (times.keySent)
        CroLnk.croKeySent = true;
    CroLnk.gPeriodSec = times.gPeriodSec;
    // The longest this key may take; also the bound of every quiet-wait.
    const int boundMs = times.wholeMs;

    // Spacing: the line must have been quiet for the tail gap of the last
    // exchange. A line that never goes quiet fails the key unsent.
    int16_t code = waitQuiet(boundMs);
    // An aborted task sends nothing more.
    if (code == 0 && linkTaskAborted())
        code = croUserAbort;
    CroLnk.croPrmKind = 0;
    CroLnk.croMenLev = 0;
    CroLnk.croRplCode = 0;

    if (code == 0) {
        // Arm the waits: the reply's quiet gap and whole time, the dump
        // watch, the long-operation countdown.
        strCrxWait(times.gapMs, times.wholeMs);
        if (times.dumpWatch)
            strCrxHed(QStringLiteral("MMR:"), kDumpLineMs);
        if (times.longOp)
            strGPeriod(CroLnk.gPeriodSec);

        // The key goes out; the key ledger expects its answer, also after
        // this exchange has stopped waiting for it, and a dump's lines as the
        // dump's whatever this exchange concludes.
        nbrSerial().linkOutput(QString(croWireChar(ctrl, k)));
        keyLedger().keySent(keyOwes(cls), cls == clsDump || cls == clsDiskDump);

        // The answer.
        code = waitReply(cls, times);
        keyLedger().keyWaitEnded(waitEnd(code), times.pauseMs);
    }

    // After a failure the rest of the answer drains before the next key;
    // a line that does not go quiet within the bound is a failure too. A
    // line full of shots does not go quiet.
    CroSta.croOnLine = code < croQuietGap;
    if ((code > 9 && code != croLineFull) || CroLnk.croNoWait) {
        const int16_t drained = waitQuiet(boundMs);
        if (drained != 0 && code < croQuietGap)
            code = drained;
    }

    // Sensors reported off.
    if (CroLnk.rxRecent.contains(QLatin1String("CAP=OFF")))
        CroSta.croSnsOn = false;

    // Stop the waits; the tail gap spaces the next key.
    stpCrxWait();
    stpCrxHed();
    stpGPeriod();
    strCrxShrt(kTailGapMs);

    // The outcome.
    CroLnk.croRplCode = code;
    CroLnk.croLinkErr = code;
    CroLnk.croErr = croReplyFails(code, expect, CroLnk.croPrmKind, CroLnk.croMenLev);
    // An answer that is not a menu prompt means the unit has left its menu:
    // a menu cell remembered from before no longer stands.
    if (CroLnk.croErr || CroLnk.croMenLev == 0) {
        CroLnk.croMenVal = 0;
        CroLnk.croMenPos.clear();
    }

    // The exchange is over: flags that held for this key only are cleared.
    CroLnk.croNoWait = false;
    CroLnk.croKeySent = false;
    CroLnk.croBusy = false;
}

void zapCroLink()
{
    CroLnk.croMenVal = 0;
    CroLnk.croMenPos.clear();
    CroLnk.croNoWait = false;
    CroLnk.croKeySent = false;
    CroLnk.croBusy = false;
}

} // namespace vt
