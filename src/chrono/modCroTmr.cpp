/*
 * Keeps the link's timers in one instance made on first use and drives them as one-shots: starting
 * sets Tag "0", the interval and Enabled, while expiry or a stop disables the timer and sets Tag
 * "1". Most timers just expire on their event. tmrGPeriod instead ticks every 250 ms, counting
 * gPeriodCnt down, and expires at zero. A reply wait clears the reply buffer and starts the
 * quiet-gap and whole-answer counts together. waitWhileRunning lets the event loop run until the
 * timer stops, the bound runs out or the task is aborted.
 */
#include "chrono/modCroTmr.h"

#include "chrono/modCroLnk.h"
#include "platform/timers.h"
#include "platform/waiting.h"
#include "shell/modBusy.h"

#include <algorithm>
#include <memory>

namespace vt {

namespace {

std::unique_ptr<LinkTimers> &instance()
{
    static std::unique_ptr<LinkTimers> timers;
    return timers;
}

void expire(TimerCtl &t)
{
    t.setEnabled(false);
    t.Tag = QStringLiteral("1");
}

} // namespace

LinkTimers::LinkTimers()
{
    for (TimerCtl *t : {&tmrCrxShrt, &tmrCrxLng, &tmrCrxHed, &tmrCom2Sho, &tmrCom2Lng, &tmrExcEnd})
        t->onTimer([t] { expire(*t); });
    tmrGPeriod.onTimer([this] {
        // std::max keeps the count at zero, so a countdown started with 0 seconds expires on its
        // first tick.
        gPeriodCnt = int16_t(std::max(0, gPeriodCnt - 1));
        if (gPeriodCnt == 0)
            expire(tmrGPeriod);
    });
    // tmrExcRtc's event belongs to the receive engine, which drains its queue with it.
}

LinkTimers &lnkTmr()
{
    auto &t = instance();
    // Made on the first call; after unloadLinkTimers the next call builds fresh timers with their
    // design values.
    if (!t)
        t = std::make_unique<LinkTimers>();
    return *t;
}

void unloadLinkTimers()
{
    instance().reset();
    // Reset with the timers so a new instance starts with no countdown left.
    gPeriodCnt = 0;
}

void strOneShot(TimerCtl &t, int ms)
{
    t.Tag = QStringLiteral("0");
    t.setInterval(ms);
    t.setEnabled(true);
}

void stpOneShot(TimerCtl &t)
{
    expire(t);
}

void restartIfRunning(TimerCtl &t)
{
    if (!oneShotRuns(t))
        return;
    // Disabling then enabling starts the count afresh; the Tag stays "0", so the timer still reads
    // as running.
    t.setEnabled(false);
    t.setEnabled(true);
}

void strCrxWait(int gapMs, int wholeMs)
{
    // Cleared first so text from an earlier exchange cannot complete this answer.
    CroLnk.rxRecent.clear();
    CroLnk.rxRecentOn = true;
    LinkTimers &l = lnkTmr();
    l.crxWait = true;
    // Both counts start together: stop first so a running one starts afresh.
    l.tmrCrxShrt.setEnabled(false);
    l.tmrCrxLng.setEnabled(false);
    l.tmrCrxShrt.setInterval(gapMs);
    l.tmrCrxLng.setInterval(wholeMs);
    l.tmrCrxShrt.Tag = QStringLiteral("0");
    l.tmrCrxLng.Tag = QStringLiteral("0");
    l.tmrCrxShrt.setEnabled(true);
    l.tmrCrxLng.setEnabled(true);
}

void stpCrxWait()
{
    CroLnk.rxRecentOn = false;
    lnkTmr().crxWait = false;
    stpOneShot(lnkTmr().tmrCrxShrt);
    stpOneShot(lnkTmr().tmrCrxLng);
}

void strCrxShrt(int ms)
{
    strOneShot(lnkTmr().tmrCrxShrt, ms);
}

void strCrxHed(const QString &hedTxt, int ms)
{
    lnkTmr().rxHedTxt = hedTxt;
    lnkTmr().crxHedWatch = true;
    lnkTmr().hedAtMs = monoMs();
    strOneShot(lnkTmr().tmrCrxHed, ms);
}

void stpCrxHed()
{
    lnkTmr().crxHedWatch = false;
    stpOneShot(lnkTmr().tmrCrxHed);
}

void strGPeriod(int seconds)
{
    TimerCtl &t = lnkTmr().tmrGPeriod;
    stpOneShot(t);
    t.Tag = QStringLiteral("0");
    t.setInterval(250);
    // For example, 60 seconds gives 240 ticks, that is 60 s at 250 ms each. The clamp keeps the
    // count within int16_t, so it stops at 32767 ticks, about 8192 s.
    gPeriodCnt = int16_t(std::clamp(4 * seconds, 0, 32767));
    t.setEnabled(true);
}

void stpGPeriod()
{
    stpOneShot(lnkTmr().tmrGPeriod);
}

void strCom2Sho(int ms)
{
    strOneShot(lnkTmr().tmrCom2Sho, ms);
}

void stpLinkTimers()
{
    LinkTimers &l = lnkTmr();
    l.crxHedWatch = l.crxWait = false;
    for (TimerCtl *t : {&l.tmrCrxShrt, &l.tmrCrxLng, &l.tmrCrxHed, &l.tmrGPeriod, &l.tmrCom2Sho, &l.tmrCom2Lng,
                        &l.tmrExcEnd, &l.tmrExcRtc})
        stpOneShot(*t);
}

bool linkTaskAborted()
{
    return abortTask;
}

WaitEnd waitWhileRunning(TimerCtl &t, int boundMs, const std::function<bool()> &aborted)
{
    // The timer's own expiry is an event, so the wait wakes for it at once.
    switch (waiting::until({.done = [&t] { return !(t.Enabled() && oneShotRuns(t)); },
                            .boundMs = std::max(0, boundMs),
                            .aborted = aborted})) {
    case waiting::End::Done: return WaitEnd::Expired;
    case waiting::End::Aborted: return WaitEnd::Aborted;
    case waiting::End::Bound: break;
    }
    return WaitEnd::Bound;
}

} // namespace vt
