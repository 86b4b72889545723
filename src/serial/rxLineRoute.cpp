#include "serial/rxLineRoute.h"

#include "editor/modCapFmt.h"

#include <algorithm>
#include <utility>

namespace vt {

namespace {

constexpr qsizetype kHeadMax = 16;     // longer than any prompt
constexpr qsizetype kPendMax = 32750;  // a line that never ends keeps its last this many

const QString kShotTag = QStringLiteral("CAP:");

bool isLineEnd(QChar c)
{
    return c == QChar(13) || c == QChar(10);
}

} // namespace

RxLineRoute &lineRoute()
{
    static RxLineRoute route;
    return route;
}

RxLineRoute::Kind RxLineRoute::classify(const QString &head)
{
    // The unit's shot lines: "CAP:" (a shot, the end of a block) and its "#"
    // statistics lines. "CAL:" and the rest are answers.
    if (head.startsWith(u'#') || head.startsWith(kShotTag))
        return Kind::Shot;
    if (kShotTag.startsWith(head))
        return Kind::Open;
    return Kind::Reply;
}

void RxLineRoute::cut()
{
    open_ = inCFile_ = endInCFile_ = false;
    kind_ = endKind_ = Kind::Plain;
    inLen_ = len_ = 0;
    pend_.clear();
    head_.clear();
    endedBy_ = QChar();
    endCFileLine();
}

void RxLineRoute::reset()
{
    cut();
    exchanges_ = 0;
    keepShots_ = false;
    reply_.clear();
}

void RxLineRoute::openExchange(bool keepShots)
{
    if (exchanges_++ > 0)
        return;
    keepShots_ = keepShots;
    reply_.clear();
    // A line under way in the CFile goes on there to its end; any other is
    // told by its head as its next character comes.
    if (open_)
        kind_ = inCFile_ ? Kind::Shot : Kind::Open;
}

void RxLineRoute::closeExchange()
{
    if (exchanges_ == 0 || --exchanges_ > 0)
        return;
    keepShots_ = false;
    reply_.clear();
    // Shoot mode decides again; a shot line under way in the CFile ends there.
    kind_ = endKind_ = Kind::Plain;
}

void RxLineRoute::decided(Kind kind, QString &out, bool &startsLine, QString &reply)
{
    kind_ = kind;
    if (kind == Kind::Reply) {
        reply += pend_;
        return;
    }
    if (!keepShots_)
        return;
    // A shot line goes into the session's CFile from its first character.
    if (out.isEmpty())
        startsLine = true;
    else if (!isLineEnd(out.back()))
        out += QStringLiteral("\r\n");
    out += std::exchange(pend_, QString());
    inCFile_ = true;
    inLen_ = len_;
}

void RxLineRoute::eraseOne(bool shoot, bool &touched)
{
    if (open_ && len_ > 0) {
        if (inCFile_) {
            eraseCFileFeed();
            --inLen_;
            touched = true;
        } else {
            pend_.chop(1);
        }
        --len_;
        head_.truncate(std::min(head_.size(), len_));
        if (len_ == 0)
            open_ = false;
        return;
    }
    if (!shoot || exchanges_ > 0)
        return;
    // Between two lines it takes the line end (or the prompt's last
    // character), and the CFile's last line is under way again.
    const QString last = eraseCFileFeed();
    touched = true;
    open_ = !last.isEmpty();
    inCFile_ = open_;
    inLen_ = len_ = last.size();
    head_ = last.left(kHeadMax);
    pend_.clear();
    endedBy_ = QChar();
}

RxLineRoute::Taken RxLineRoute::take(const QString &text, int reachBack, bool shoot)
{
    Taken taken;
    const bool sorting = exchanges_ > 0;
    if (!sorting)
        taken.reply = text;
    bool touched = false;
    for (; reachBack > 0; --reachBack)
        eraseOne(shoot, touched);

    QString out;
    bool startsLine = false; // `out` begins a line of the unit's
    if (!sorting && open_ && !inCFile_ && shoot) {
        // Shoot mode began while this line was under way: all of it goes in.
        out = std::exchange(pend_, QString());
        inCFile_ = true;
        inLen_ = out.size();
        startsLine = !out.isEmpty();
    }
    for (const QChar c : text) {
        const bool lineEnd = isLineEnd(c);
        if (!open_) {
            open_ = true;
            len_ = inLen_ = 0;
            head_.clear();
            pend_.clear();
            // The second half of a CR LF (or LF CR) goes where the first went.
            pairHalf_ = lineEnd && !endedBy_.isNull() && c != endedBy_;
            if (!sorting) {
                kind_ = Kind::Plain;
                inCFile_ = pairHalf_ ? endInCFile_ : shoot;
            } else if (pairHalf_) {
                inCFile_ = endInCFile_;
                kind_ = inCFile_ || endKind_ == Kind::Shot ? Kind::Shot : Kind::Reply;
            } else {
                kind_ = Kind::Open;
                inCFile_ = false;
            }
            endedBy_ = QChar();
            if (inCFile_ && !lineEnd) {
                if (out.isEmpty())
                    startsLine = true;
                else if (!isLineEnd(out.back()))
                    out += QStringLiteral("\r\n"); // after a prompt in this chunk
            }
        }
        if (inCFile_) {
            out += c;
            ++inLen_;
        } else {
            pend_ += c;
            // Cut back in one go now and then, not by a character each time.
            if (pend_.size() > 2 * kPendMax)
                pend_.remove(0, pend_.size() - kPendMax);
            if (kind_ == Kind::Reply)
                taken.reply += c;
        }
        ++len_;
        if (head_.size() < kHeadMax)
            head_ += c;
        if (kind_ == Kind::Open) {
            const Kind k = classify(head_);
            if (k != Kind::Open)
                decided(k, out, startsLine, taken.reply);
        }
        if (lineEnd) {
            open_ = false;
            endInCFile_ = inCFile_;
            endKind_ = kind_;
            // A pair's second half waits for no further half.
            endedBy_ = pairHalf_ ? QChar() : c;
        } else if ((c == u'>' || c == u'?') && len_ == head_.size() && isUnitPrompt(head_)) {
            open_ = false;
            endInCFile_ = inCFile_;
            endKind_ = kind_;
            endedBy_ = QChar();
        }
    }
    if (sorting)
        reply_ += taken.reply;
    if (!shoot && out.isEmpty() && !touched)
        return taken;
    const bool ok = feedActiveCFile(out, startsLine, open_ && inCFile_ ? inLen_ : 0);
    if (!ok) {
        // Nothing took it: the line goes on nowhere.
        inCFile_ = endInCFile_ = false;
        inLen_ = 0;
    }
    taken.ok = ok || !shoot;
    return taken;
}

} // namespace vt
