// What the unit owes each key that went out to it, and how each answer
// stands: the one place that decides whether a line the unit sends is the
// answer to a key of the program's, the rest of a dump, or neither, and how
// long a key's answer is waited for.
//
// The unit answers its keys in the order it heard them. Each key is owed
// what that key gets: most a prompt at the end of their answer, Power off an
// answer with no prompt, and a key the unit may ignore ("[" and the keys it
// does not know, ESC among them) possibly nothing; such a key owes a prompt
// only once its answer has begun ("<End>", the end of the block of shots
// under way, or "Power ON" from a unit it woke). An answer to a later key
// shows that every earlier key still without its answer was not heard or
// was ignored: it owes nothing more. A prompt ends the answer of the oldest
// key that owes one; a late answer so keeps its place before the answers of
// the keys sent after it.
//
// A key whose exchange ended without its answer is still owed, however late
// its answer comes (a busy machine or a line that holds the text back is
// quiet for exactly that reason), unless the line itself shows that it will
// not come: the unit went on talking to the end of a wait on a line that was
// not full and none of it was an answer (what it had queued before has come,
// and the answer would have followed), or the line brought text within the
// whole-answer time of a key the user typed afterwards (it holds nothing
// back, so an earlier answer it held would have come before: text that a
// line holding everything brings at that very moment is taken so too).
//
// A dump is awaited from the moment its key goes out, whatever its exchange
// concludes: its lines are the dump's until its last end line and the prompt
// after it have come, the link is cut or opened again, or the next dump key
// goes out; however long the line holds them back.
//
// A pause is time in which no byte came from the unit. Once a key's answer
// has begun, every pause longer than the quiet gap is the line resting (a
// busy machine hands serial input on in bursts) and is given back to the
// answer's time; before it has begun, only a pause that ended with text the
// line could not have carried in that moment (text held back and then handed
// on at once) is: the gaps between the unit's shots are the unit's own, and
// shots are not the key's answer.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <deque>
#include <optional>

namespace vt {

// What a key's answer ends with.
enum class KeyOwes {
    Prompt,       // its lines, then a prompt
    NoPrompt,     // an answer without a prompt (Power off)
    MaybeNothing  // possibly nothing: the unit may ignore it
};

// How the wait for a key's answer ended.
enum class KeyWaitEnd {
    Answered, // the whole answer came
    LineFull, // the unit's shots filled the line: its answer waits behind them
    NoAnswer, // the limits ran out without it
    NotAwaited // the caller did not wait for it, or the user aborted the wait
};

// What a line outside an exchange is, by its first characters.
enum class LateLine {
    Answer,   // an answer to a key, or a line of a dump: the terminal only
    Other,    // a shot or the unit's own word: where Shoot mode sends it
    Undecided // too short yet to tell
};

// Where a dump the program asked for stands.
enum class DumpState {
    None,        // none awaited
    Awaited,     // its key went out, or its lines are coming
    LastEndCame  // its last end line came; its prompt ends it
};

class KeyLedger {
public:
    // A key of the program's went out (`dump`: it asks for a dump). It is
    // the key the current exchange waits for.
    void keySent(KeyOwes owes, bool dump);
    // A key the user typed went out: its answer goes where Shoot mode sends
    // it, and it is the later key whose answer shows earlier ones unheard.
    void userKeySent();
    // Text of the unit's answer (not a shot) came inside the exchange of
    // the current key: its answer has begun.
    void answerTextCame();
    // The wait for the current key's answer ended so; `pauseMs`: the quiet
    // after which the wait takes a talking unit for stopped.
    void keyWaitEnded(KeyWaitEnd end, int pauseMs);

    // A line of the unit's has ended, outside an exchange or inside one.
    void lineEnded(QStringView line, bool inExchange);
    // What a line outside an exchange is, by its head (`ended`: the line has
    // ended there), while lines are held to be told by their heads.
    LateLine lateLine(QStringView head, bool ended) const;
    // Whether lines outside an exchange are held until their heads tell.
    bool holdsLines() const { return !keys_.empty() || dump_ != DumpState::None || statusLate_; }
    // Answers still owed a prompt.
    int promptsOwed() const;

    DumpState dump() const { return dump_; }
    // Whether a dump is coming now: its key went out, or a line of it came,
    // within the last `withinMs`; a dump line still under way counts from
    // `lineUnderWayAt`, its last character (0: none under way).
    bool dumpComing(int withinMs, int64_t lineUnderWayAt) const;

    // The link was cut or opened again: nothing sent before is answered on
    // it, and a dump still awaited never ends.
    void cut();

    // The line meter: a chunk of `size` characters came now.
    void textCame(qsizetype size);
    // When text last came (0: never).
    int64_t lastTextMs() const;
    // How full the line was since `fromMs`: characters received against
    // what the line carries at `charsPerSecond`.
    double lineLoad(int64_t fromMs, double charsPerSecond) const;
    // The pauses since `fromMs` given back to the current key's answer:
    // stretches without text longer than `gapMs`, as the header says.
    int64_t pausedMs(int64_t fromMs, int gapMs, double charsPerSecond) const;

private:
    struct Key {
        KeyOwes owes;
        bool begun = false; // some of its answer came
        bool textAfter = false; // the unit sent text while it was awaited
        bool stopped = false; // its exchange ended without it
        int64_t sentMs = 0;
        int64_t id = 0;
    };
    bool owesPrompt(const Key &k) const { return k.owes == KeyOwes::Prompt || (k.owes == KeyOwes::MaybeNothing && k.begun); }
    // An answer that is not theirs has begun: the keys at the front that
    // owed no prompt of their own are over.
    void dropUnanswering();
    std::deque<Key>::iterator current();

    std::deque<Key> keys_;  // the program's keys whose answers are open, oldest first
    int64_t nextId_ = 1;
    int64_t currentId_ = 0; // the key the current exchange waits for
    int64_t currentBegunMs_ = 0;
    std::optional<int64_t> userKeyMs_; // when the user last typed a key, until text came
    bool statusLate_ = false; // a late status answer is under way (to its prompt)

    DumpState dump_ = DumpState::None;
    int64_t dumpLineMs_ = 0; // when its key went out or its last line came

    struct Chunk {
        int64_t at;
        qsizetype size;
    };
    std::deque<Chunk> chunks_; // the chunks of the last few seconds
};

// The receive engine's ledger.
KeyLedger &keyLedger();

} // namespace vt
