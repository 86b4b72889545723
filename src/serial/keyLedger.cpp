#include "serial/keyLedger.h"

#include "editor/modCapFmt.h"
#include "platform/timers.h"

#include <algorithm>

namespace vt {

namespace {

const QString kShotTag = QStringLiteral("CAP:");
const QString kDumpTag = QStringLiteral("MMR:");
const QString kDumpEnd = QStringLiteral("MMR:<End>");
const QString kBareEnd = QStringLiteral("<End>");

// Longer than any wait looks back over (a key is awaited 12 s at most).
constexpr int64_t kMeterKeepMs = 20000;
// A key the user typed is answered at once on a line that holds nothing
// back: text within this long after it shows the line carrying promptly.
constexpr int64_t kUserAnswerMs = 2000;
// Text held back and then handed on at once: more came within this long of
// the end of a pause than the line carries in twice that time.
constexpr int64_t kBurstMs = 100;

bool isLineEnd(QChar c)
{
    return c == QChar(13) || c == QChar(10);
}

QStringView body(QStringView line)
{
    while (!line.isEmpty() && isLineEnd(line.back()))
        line.chop(1);
    return line;
}

bool isShot(QStringView line)
{
    return line.startsWith(u'#') || line.startsWith(kShotTag);
}

} // namespace

KeyLedger &keyLedger()
{
    static KeyLedger ledger;
    return ledger;
}

std::deque<KeyLedger::Key>::iterator KeyLedger::current()
{
    return std::find_if(keys_.begin(), keys_.end(), [this](const Key &k) { return k.id == currentId_; });
}

void KeyLedger::keySent(KeyOwes owes, bool dump)
{
    const int64_t at = monoMs();
    keys_.push_back({.owes = owes, .sentMs = at, .id = nextId_});
    currentId_ = nextId_++;
    currentBegunMs_ = 0;
    if (dump) {
        // Its lines are the dump's whatever its exchange concludes; a dump
        // still coming of an earlier key is over.
        dump_ = DumpState::Awaited;
        dumpLineMs_ = at;
    }
}

void KeyLedger::userKeySent()
{
    userKeyMs_ = monoMs();
}

void KeyLedger::answerTextCame()
{
    if (currentBegunMs_ == 0)
        currentBegunMs_ = monoMs();
    if (const auto k = current(); k != keys_.end())
        k->begun = true;
}

void KeyLedger::keyWaitEnded(KeyWaitEnd end, int pauseMs)
{
    const auto k = current();
    const bool begun = currentBegunMs_ > 0;
    currentId_ = 0;
    currentBegunMs_ = 0;
    if (k == keys_.end())
        return; // its answer has ended
    switch (end) {
    case KeyWaitEnd::Answered:
        // Whole; what it owed has come unless an earlier key's late answer
        // took its place, which leaves its own to come as a late one (or
        // not at all, when the earlier key was not heard).
        if (k == keys_.begin()) {
            keys_.erase(k);
        } else {
            k->stopped = true;
            k->begun = false;
        }
        return;
    case KeyWaitEnd::LineFull:
    case KeyWaitEnd::NotAwaited:
        k->stopped = true;
        return;
    case KeyWaitEnd::NoAnswer: {
        k->stopped = true;
        // The unit went on talking to the end of the wait, on a line that
        // was not full, and none of it was an answer: what it had queued
        // before the key has come, and the answer would have followed. It
        // did not hear the key, or ignored it; nor will a late answer to an
        // earlier key come, which the line would have carried before.
        if (!begun && k->textAfter && monoMs() - lastTextMs() < pauseMs)
            std::erase_if(keys_, [](const Key &key) { return key.stopped && !key.begun; });
        return;
    }
    }
}

void KeyLedger::dropUnanswering()
{
    while (!keys_.empty() && keys_.front().owes == KeyOwes::MaybeNothing && !keys_.front().begun)
        keys_.pop_front();
}

void KeyLedger::lineEnded(QStringView line, bool inExchange)
{
    const QStringView b = body(line);
    // The answer of a key the unit might have ignored begins with "<End>",
    // or with the end of the block of shots under way ("CAP:01372 <End>"),
    // or with "Power ON" from a unit it woke.
    const bool closes = b.startsWith(kBareEnd) || b.contains(QLatin1String("Power ON"))
        || (b.startsWith(kShotTag) && b.contains(kBareEnd));
    if (closes) {
        if (!keys_.empty() && keys_.front().owes == KeyOwes::MaybeNothing)
            keys_.front().begun = true;
        return;
    }
    if (b.isEmpty() || isShot(b))
        return;
    if (isUnitPrompt(b)) {
        // The prompt of the oldest key that owes one; the keys before it
        // that owed none are over.
        while (!keys_.empty() && !owesPrompt(keys_.front()))
            keys_.pop_front();
        if (!keys_.empty())
            keys_.pop_front();
        statusLate_ = false;
        if (dump_ == DumpState::LastEndCame)
            dump_ = DumpState::None;
        return;
    }
    if (b.startsWith(kDumpTag)) {
        dropUnanswering();
        // Only a dump the program asked for is followed: its key went out,
        // or an exchange is under way.
        if (dump_ != DumpState::None || inExchange) {
            dumpLineMs_ = monoMs();
            // The last end line carries no folder; its prompt follows.
            dump_ = b.startsWith(kDumpEnd) && !b.contains(QLatin1String("Fol=")) ? DumpState::LastEndCame
                                                                                 : DumpState::Awaited;
        }
        return;
    }
    dropUnanswering();
    if (b.contains(QLatin1String("Power OFF"))) {
        if (!keys_.empty() && keys_.front().owes == KeyOwes::NoPrompt)
            keys_.pop_front();
        return;
    }
    if (!keys_.empty() && b.startsWith(kUnitIdText))
        statusLate_ = true;
}

int KeyLedger::promptsOwed() const
{
    return int(std::count_if(keys_.begin(), keys_.end(), [this](const Key &k) { return owesPrompt(k); }));
}

LateLine KeyLedger::lateLine(QStringView head, bool ended) const
{
    const QStringView b = body(head);
    if (b.isEmpty())
        return ended ? LateLine::Answer : LateLine::Undecided;
    // The unit's shots and the lines that close a block are never answers.
    if (isShot(b))
        return LateLine::Other;
    const bool shotHead = QStringView(kShotTag).startsWith(b);
    if (isUnitPrompt(b)) {
        // Nobody's but a later key's when no key owes one.
        const bool owed = promptsOwed() > 0 || statusLate_ || dump_ == DumpState::LastEndCame;
        return owed ? LateLine::Answer : LateLine::Other;
    }
    if (b.startsWith(kBareEnd))
        return LateLine::Answer;
    if (dump_ != DumpState::None && b.startsWith(kDumpTag))
        return LateLine::Answer;
    if (!keys_.empty() && b.startsWith(kUnitIdText))
        return LateLine::Answer;
    // Every line of a status answer under way, up to its prompt.
    if (statusLate_)
        return shotHead && !ended ? LateLine::Undecided : LateLine::Answer;
    if (ended)
        return LateLine::Other;
    // Still the beginning of a prompt, of "<End>", of a dump line or of the
    // line that heads a status answer.
    for (const QStringView whole : {QStringView(u"DAT>"), QStringView(u"STS>"), QStringView(kBareEnd)})
        if (whole.startsWith(b))
            return LateLine::Undecided;
    if (QStringView(u"MEN><").startsWith(b) || (b.startsWith(u"MEN><") && b.size() < 13))
        return LateLine::Undecided;
    if (dump_ != DumpState::None && QStringView(kDumpTag).startsWith(b))
        return LateLine::Undecided;
    if (!keys_.empty() && QStringView(kUnitIdText).startsWith(b))
        return LateLine::Undecided;
    return LateLine::Other;
}

bool KeyLedger::dumpComing(int withinMs, int64_t lineUnderWayAt) const
{
    return dump_ != DumpState::None && monoMs() - std::max(dumpLineMs_, lineUnderWayAt) < withinMs;
}

void KeyLedger::cut()
{
    keys_.clear();
    currentId_ = 0;
    currentBegunMs_ = 0;
    userKeyMs_.reset();
    statusLate_ = false;
    dump_ = DumpState::None;
}

void KeyLedger::textCame(qsizetype size)
{
    const int64_t at = monoMs();
    chunks_.push_back({at, size});
    while (!chunks_.empty() && at - chunks_.front().at > kMeterKeepMs)
        chunks_.pop_front();
    // The first text after a key the user typed. Within the time the unit
    // answers a key, the line holds nothing back: an answer it held for an
    // earlier key would have come before this. The program's keys that
    // went before, whose exchanges ended without a word of their answer,
    // were not heard or were ignored.
    if (userKeyMs_) {
        if (at - *userKeyMs_ <= kUserAnswerMs)
            std::erase_if(keys_, [this](const Key &k) { return k.stopped && !k.begun && k.sentMs <= *userKeyMs_; });
        userKeyMs_.reset();
    }
    // Text came while the current key's answer is awaited.
    if (const auto k = current(); k != keys_.end())
        k->textAfter = true;
}

int64_t KeyLedger::lastTextMs() const
{
    return chunks_.empty() ? 0 : chunks_.back().at;
}

double KeyLedger::lineLoad(int64_t fromMs, double charsPerSecond) const
{
    const int64_t span = monoMs() - fromMs;
    if (span <= 0)
        return 0;
    qsizetype got = 0;
    for (auto it = chunks_.rbegin(); it != chunks_.rend() && it->at > fromMs; ++it)
        got += it->size;
    return double(got) / (charsPerSecond * double(span) / 1000.0);
}

int64_t KeyLedger::pausedMs(int64_t fromMs, int gapMs, double charsPerSecond) const
{
    const int64_t begun = currentBegunMs_;
    // What the line carries in the burst window, twice over.
    const double burstChars = 2.0 * charsPerSecond * double(kBurstMs) / 1000.0;
    const auto heldBack = [&](size_t i) {
        qsizetype got = 0;
        for (size_t j = i; j < chunks_.size() && chunks_[j].at - chunks_[i].at <= kBurstMs; ++j)
            got += chunks_[j].size;
        return double(got) > burstChars;
    };
    int64_t paused = 0, prev = fromMs;
    for (size_t i = 0; i < chunks_.size(); ++i) {
        const int64_t at = chunks_[i].at;
        if (at <= fromMs)
            continue;
        // A pause that ended with the answer's first text or after it, or
        // with text the line held back.
        if (at - prev > gapMs && ((begun > 0 && at + kBurstMs >= begun) || heldBack(i)))
            paused += at - prev;
        prev = std::max(prev, at);
    }
    const int64_t now = monoMs();
    if (begun > 0 && now - prev > gapMs)
        paused += now - prev;
    return paused;
}

} // namespace vt
