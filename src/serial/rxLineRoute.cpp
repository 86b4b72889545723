#include "serial/rxLineRoute.h"

#include "editor/modCapFmt.h"
#include "platform/errors.h"
#include "platform/timers.h"
#include "platform/waiting.h"
#include "serial/keyLedger.h"
#include "serial/modRxEngine.h"

#include <algorithm>
#include <utility>

namespace vt {

namespace {

// A line's first characters: longer than any prompt, and long enough for
// what the unit says of its sensors ("SLev=50% Arc=OFF Sens=OFF CAP=OFF").
constexpr qsizetype kHeadMax = 64;
constexpr qsizetype kPendMax = 32750;  // a line that never ends keeps its last this many

const QString kShotTag = QStringLiteral("CAP:");
const QString kDumpTag = QStringLiteral("MMR:");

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

bool RxLineRoute::holdsLines()
{
    return keyLedger().holdsLines();
}

bool RxLineRoute::dumpUnderWay() const
{
    return keyLedger().dump() != DumpState::None;
}

bool RxLineRoute::dumpComing(int withinMs) const
{
    // A dump line under way counts from its last character.
    return keyLedger().dumpComing(withinMs, open_ && head_.startsWith(kDumpTag) ? lastRxMs_ : 0);
}

void RxLineRoute::cut(bool lost)
{
    open_ = inCFile_ = endInCFile_ = false;
    kind_ = endKind_ = Kind::Plain;
    inLen_ = len_ = 0;
    pend_.clear();
    head_.clear();
    endedBy_ = QChar();
    endCFileLine();
    // Answers to keys sent before will not come on this line, and a dump
    // that had not come to its end never will.
    const bool dumpCut = draining();
    keyLedger().cut();
    if (dumpCut && lost)
        if (const auto cutFn = std::exchange(onDumpCut_, nullptr))
            cutFn();
    onDumpCut_ = nullptr;
}

void RxLineRoute::reset()
{
    cut();
    exchanges_ = 0;
    keepShots_ = false;
    reply_.clear();
    heardOff_ = false;
    onDisarmed_ = nullptr;
    onDumpCut_ = nullptr;
}

void RxLineRoute::openExchange(bool keepShots)
{
    if (exchanges_++ > 0)
        return;
    keepShots_ = keepShots;
    reply_.clear();
    heardOff_ = false;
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
    // A line of the unit's answer under way stays out of the CFile to its
    // end; one too short yet to tell shows by its head what it is. The rest
    // of a dump that goes on after the program gave up on it is still told
    // apart from the shots, and goes to the terminal only.
    if (open_ && !inCFile_)
        kind_ = kind_ == Kind::Reply ? Kind::Reply : Kind::Late;
    else
        kind_ = Kind::Plain;
    endKind_ = Kind::Plain;
    if (!dumpUnderWay())
        onDumpCut_ = nullptr;
    if (heardOff_ && onDisarmed_)
        runDisarmed();
}

void RxLineRoute::runDisarmed()
{
    const auto disarmed = std::exchange(onDisarmed_, nullptr);
    shoot_ = disarmed();
}

bool RxLineRoute::lineDone()
{
    const QString &line = head_;
    if (line.contains(QLatin1String("Sens=OFF")) || line.contains(QLatin1String("CAP=OFF")))
        heardOff_ = true;
    // What the line says of the keys' answers and of a dump.
    keyLedger().lineEnded(line, sorting());
    if (exchanges_ == 0 && !dumpUnderWay())
        onDumpCut_ = nullptr;
    return heardOff_ && onDisarmed_ && exchanges_ == 0;
}

bool RxLineRoute::waitLineEnd(int quietMs, int boundMs)
{
    if (!open_ || len_ == 0)
        return true;
    const int64_t ended = linesEnded_;
    return waiting::until({.done = [this, ended] { return linesEnded_ != ended || !open_; },
                           .boundMs = std::max(0, boundMs),
                           .aborted = [this, quietMs] { return monoMs() - lastRxMs_ >= quietMs; },
                           .lookMs = 10})
        == waiting::End::Done;
}

void RxLineRoute::beginInCFile(QString &out, bool &startsLine)
{
    if (out.isEmpty())
        startsLine = true;
    else if (!isLineEnd(out.back()))
        out += QStringLiteral("\r\n");
    out += std::exchange(pend_, QString());
    inCFile_ = true;
    inLen_ = len_;
}

void RxLineRoute::decided(Kind kind, QString &out, bool &startsLine, QString &reply)
{
    kind_ = kind;
    if (kind == Kind::Reply) {
        reply += pend_;
        return;
    }
    // A shot line goes into the session's CFile from its first character.
    if (keepsShots())
        beginInCFile(out, startsLine);
}

void RxLineRoute::decideLate(QString &out, bool &startsLine, bool ended)
{
    const LateLine late = keyLedger().lateLine(head_, ended);
    if (late == LateLine::Undecided)
        return;
    if (late == LateLine::Answer) {
        // The terminal shows it; the CFile does not get it.
        kind_ = Kind::Reply;
        return;
    }
    kind_ = Kind::Plain;
    if (shoot_)
        beginInCFile(out, startsLine);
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
    if (!shoot || sorting())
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
    shoot_ = shoot;
    lastRxMs_ = monoMs();
    bool touched = false;
    for (; reachBack > 0; --reachBack)
        eraseOne(shoot, touched);

    QString out;
    bool startsLine = false; // `out` begins a line of the unit's
    if (!sorting() && open_ && !inCFile_ && shoot && kind_ == Kind::Plain) {
        // Shoot mode began while this line was under way: all of it goes in.
        out = std::exchange(pend_, QString());
        inCFile_ = true;
        inLen_ = out.size();
        startsLine = !out.isEmpty();
    }
    // A disarm the router waited for has been heard: the line that says so
    // (with the second half of its line end) is in, and the text from `rest`
    // on goes where the session's end sends it.
    bool disarmHeard = false;
    bool answerCame = false;
    qsizetype rest = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool lineEnd = isLineEnd(c);
        if (disarmHeard && !(lineEnd && !endedBy_.isNull() && c != endedBy_)) {
            rest = i;
            break;
        }
        if (!open_) {
            open_ = true;
            len_ = inLen_ = 0;
            head_.clear();
            pend_.clear();
            // The second half of a CR LF (or LF CR) goes where the first went.
            pairHalf_ = lineEnd && !endedBy_.isNull() && c != endedBy_;
            if (!sorting()) {
                kind_ = Kind::Plain;
                inCFile_ = pairHalf_ ? endInCFile_ : shoot;
                // A late answer or the rest of a dump is told by its first
                // characters: the line waits for them.
                if (inCFile_ && !pairHalf_ && holdsLines()) {
                    kind_ = Kind::Late;
                    inCFile_ = false;
                }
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
        }
        // Outside an exchange every character is the unit's own word.
        if (kind_ == Kind::Reply || kind_ == Kind::Plain || kind_ == Kind::Late)
            taken.reply += c;
        ++len_;
        if (head_.size() < kHeadMax)
            head_ += c;
        if (kind_ == Kind::Open) {
            const Kind k = classify(head_);
            if (k != Kind::Open)
                decided(k, out, startsLine, taken.reply);
        }
        // Inside an exchange, the answer has begun with its first character
        // (the line end that heads it too).
        answerCame = answerCame || (sorting() && kind_ == Kind::Reply);
        const bool promptEnds = (c == u'>' || c == u'?') && len_ == head_.size() && isUnitPrompt(head_);
        if (kind_ == Kind::Late)
            decideLate(out, startsLine, lineEnd || promptEnds);
        bool ended = false;
        if (lineEnd) {
            open_ = false;
            endInCFile_ = inCFile_;
            endKind_ = kind_;
            // A pair's second half waits for no further half.
            endedBy_ = pairHalf_ ? QChar() : c;
            ended = !pairHalf_;
        } else if (promptEnds) {
            open_ = false;
            endInCFile_ = inCFile_;
            endKind_ = kind_;
            endedBy_ = QChar();
            ended = true;
        }
        if (ended)
            ++linesEnded_;
        if (ended && lineDone())
            disarmHeard = true;
        // After the prompt that ends a dump, Shoot mode decides again.
        if (!open_ && !sorting() && kind_ != Kind::Plain)
            kind_ = endKind_ = Kind::Plain;
    }
    if (answerCame)
        keyLedger().answerTextCame();
    if (exchanges_ > 0)
        reply_ += taken.reply;
    if (shoot || !out.isEmpty() || touched) {
        const bool ok = feedActiveCFile(out, startsLine, open_ && inCFile_ ? inLen_ : 0);
        if (!ok) {
            // Nothing took it: the line goes on nowhere.
            inCFile_ = endInCFile_ = false;
            inLen_ = 0;
        }
        taken.ok = ok || !shoot;
    }
    if (disarmHeard) {
        runDisarmed();
        // The second half of its line end, should it come in the next chunk,
        // does not follow it into the CFile behind the session's end.
        endInCFile_ = false;
        if (rest < 0)
            rest = text.size();
        const Taken after = take(text.mid(rest), 0, shoot_);
        taken.ok = taken.ok && after.ok;
        taken.reply += after.reply;
    }
    return taken;
}

} // namespace vt
