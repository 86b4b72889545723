#include "chrono/modCroDnl.h"

#include "chrono/modCroLnk.h"
#include "chrono/modCroProt.h"
#include "chrono/modCroStatus.h"
#include "platform/msgbox.h"
#include "serial/rxLineRoute.h"
#include "shell/modNeighbours.h"
#include "shell/modShared.h"
#include "shell/modStatus.h"

namespace vt {

namespace {

// ESC leaves any menu; "Z" switches the sensors off and reports them.
bool sensorsOff()
{
    sndCroKey(1, QStringLiteral("["), 0, 0);
    if (CroLnk.croErr)
        return false;
    sndCroKey(0, QStringLiteral("Z"), 0, 0);
    return !CroLnk.croErr && CroLnk.rxRecent.contains(QLatin1String("Sens=OFF"));
}

} // namespace

bool earlierDumpComing()
{
    if (!lineRoute().dumpComing(CroKeyTimes{}.pauseMs))
        return false;
    MsgBox(QStringLiteral("The chronograph is still sending the dump of an earlier download; the terminal shows it "
                          "as it comes.\r\nDownload again once it has ended."),
           vbOKOnly | vbExclamation | vbSystemModal | vbMsgBoxSetForeground);
    return true;
}

// The dump is the unit's answer to its key: what the line router sorted out
// from the shot lines the unit sent meanwhile (those go on to the session's
// CFile while Shoot mode is on).
bool croDumpKey(int16_t kind)
{
    croDump.clear();
    RxExchange exchange(RxRoute[1]);
    const qsizetype from = exchange.reply().size();
    sndCroKey(0, QString::number(kind), 1, 0);
    // Also what arrived of a dump that failed: a download whose link went
    // away keeps it. The dump begins with its first line; what came before
    // it is a late answer to an earlier key (a busy machine or a line full
    // of shots let the exchange before this one take an older answer for
    // its own), not part of the dump.
    croDump = exchange.reply().mid(from);
    const auto lineEnd = [](QChar c) { return c == u'\r' || c == u'\n'; };
    for (qsizetype at = croDump.indexOf(QLatin1String("MMR:")); at > 0; at = croDump.indexOf(QLatin1String("MMR:"), at + 1)) {
        if (!lineEnd(croDump.at(at - 1)))
            continue;
        // The line end before it stays, so that the dump starts a line of
        // its own wherever it goes.
        while (at > 0 && lineEnd(croDump.at(at - 1)))
            --at;
        croDump.remove(0, at);
        break;
    }
    return !CroLnk.croErr;
}

int16_t getCroShots(int16_t kind)
{
    croDump.clear();
    if (earlierDumpComing())
        return 2;
    // The dump must not go into the active CFile; shots fired meanwhile go
    // on into the session's.
    RxExchange exchange(RxRoute[1]);
    RxRoute[1] = false;
    int16_t result = 0;
    if (kind < 1 || kind > 3)
        result = 2;
    else if (!sensorsOff())
        result = 1;
    // The dump's lines carry the units that the status gives: the status
    // now, so that they are the unit's current ones.
    else if (getCroStatus(), !CroSta.croStaOk)
        result = 2;
    else if (!croDumpKey(kind))
        result = 2;
    if (result > 0) {
        croDump.clear();
        MsgBox(QStringLiteral("Err(") + QString::number(result) + QStringLiteral(") - Failed to retrieve shots from KT4...!"),
               vbOKOnly | vbExclamation | vbSystemModal | vbMsgBoxSetForeground);
    }
    updAllSta();
    return result;
}

} // namespace vt
