// Where each line the unit sends goes: the session's CFile, the reply an
// exchange with the unit waits for, or only the terminal. The received text
// is cut where the unit's lines begin and end, so that where the text goes
// changes only between two of its lines.
//
// Outside an exchange Shoot mode decides: every line goes into the session's
// CFile while it is on, none while it is off. A line under way when Shoot
// mode begins goes into the CFile from its first character, also when that
// character came while the command engine still held the line; a line under
// way when Shoot mode ends goes on into the CFile to its end. The unit leaves
// its prompt without a line end: the prompt ends a line too, and what follows
// it starts a line of its own in the CFile (the terminal shows the bytes as
// they came).
//
// While an exchange runs (Start, Stop, a status read, a menu setting, a
// download, the export's dump ...) the lines are sorted: a shot line ("CAP:"
// or the unit's "#" lines) still goes whole, once and in order to the CFile
// the session sends shots to, when the exchange keeps the session's shots;
// every other line is the unit's answer and goes to the reply. The exchange
// reads the reply here, so a download's CFile gets its dump and nothing else.
// (The command engine's own reply buffer, which only recognises the end of
// an answer, still sees every character: the answer to a key may be the line
// that closes a block of shots.)
//
// An exchange may end before the unit has finished: the program gave up on a
// dump that is still coming, or a Stop got no word from the unit. The router
// decides where the unit's lines go then too, from what it heard and from
// what the key ledger (serial/keyLedger.h) says the unit still owes: the
// rest of a dump goes to the terminal only, however late, while shots go on
// to the session; late answers to the program's keys (their prompts, a line
// that begins with "<End>", an empty line, the lines of a status answer)
// outside an exchange go to the terminal only, not between the session's
// shots. Shot lines, the lines that close a block and every other line of
// the unit's go where Shoot mode sends them. After a Stop the unit did not
// confirm, its shots stay the session's until the unit itself says that its
// sensors are off.
#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <functional>

namespace vt {

class RxLineRoute {
public:
    // Where one chunk went.
    struct Taken {
        bool ok = true;  // false: Shoot mode is on and no CFile took the text
        QString reply;   // the unit's answer in the chunk (all of it outside an exchange)
    };
    // One chunk: `text` as the terminal box got it (or raw without the
    // terminal), `reachBack` backspaces that take characters from before it,
    // `shoot` whether Shoot mode is on.
    Taken take(const QString &text, int reachBack, bool shoot);
    // The line under way is given up: the device went away (`lost`) or the
    // port was opened or closed again, and what comes next starts afresh.
    void cut(bool lost = false);

    // An exchange with the unit begins or ends (they nest; the outermost
    // decides). keepShots: the shot lines that come meanwhile go where the
    // session sends its shots (its CFile, or the active CFile that becomes
    // it); without it they go only to the terminal, as in Edit mode.
    void openExchange(bool keepShots);
    void closeExchange();
    bool inExchange() const { return exchanges_ > 0; }
    // The exchange keeps no more of the session's shots: from the next line
    // on they go to the terminal only (the line under way ends where it is).
    void keepNoShots() { keepShots_ = false; }
    // The unit's answers (every line but the shot lines) since the outermost
    // exchange began, as the terminal shows them.
    const QString &replyText() const { return reply_; }
    // Back to no exchange and no line under way, nothing awaited.
    void reset();

    // The unit said that its sensors are off ("Sens=OFF" or "CAP=OFF" in a
    // line it sent) since the outermost exchange began.
    bool heardDisarmed() const { return heardOff_; }
    // A Stop the unit did not confirm: its shots go on where the session's
    // go. Once the unit says that its sensors are off (outside an exchange:
    // after the line that says so; inside one: when the exchange ends),
    // `disarmed` runs once; it answers whether Shoot mode is still on for
    // what follows.
    void awaitDisarm(std::function<bool()> disarmed) { onDisarmed_ = std::move(disarmed); }
    bool awaitingDisarm() const { return bool(onDisarmed_); }
    void stopAwaiting() { onDisarmed_ = nullptr; }

    // A dump the program asked for (its key went out) has not ended: once
    // its exchange has ended, the rest of it goes to the terminal only. The
    // key ledger says when it is over; `cut` runs when the device went away
    // before then (a download that gave up names the lost link then).
    bool dumpUnderWay() const;
    // Such a dump is coming now: its key went out, or a line of it came,
    // within the last `withinMs`.
    bool dumpComing(int withinMs) const;
    void onDumpCut(std::function<void()> cut) { onDumpCut_ = std::move(cut); }

    // Lets the event loop run while the line of the unit's under way now
    // goes on coming: until it ends, nothing has come for quietMs, or boundMs
    // have passed (the lines after it are not waited for). True when it ended
    // or none was under way.
    bool waitLineEnd(int quietMs, int boundMs);

private:
    // What the line under way is.
    enum class Kind {
        Plain, // outside an exchange: Shoot mode decides
        Open,  // inside one (or the rest of a dump), too short yet to tell
        Shot,  // a shot line
        Reply, // the unit's answer
        Late   // outside an exchange while answers are owed, too short yet to tell
    };
    // What a line's first characters make it inside an exchange.
    static Kind classify(const QString &head);
    // Lines are sorted into shots and answers inside an exchange.
    bool sorting() const { return exchanges_ > 0; }
    // Outside an exchange, a line bound for the CFile first shows by its
    // head whether it is a late answer or the rest of a dump.
    static bool holdsLines();
    // The rest of a dump whose exchange has ended.
    bool draining() const { return dumpUnderWay() && exchanges_ == 0; }
    // Whether shot lines go to the session's CFile.
    bool keepsShots() const { return exchanges_ > 0 ? keepShots_ : shoot_; }
    void eraseOne(bool shoot, bool &touched);
    void decided(Kind kind, QString &out, bool &startsLine, QString &reply);
    // The line under way goes into the session's CFile from its first character.
    void beginInCFile(QString &out, bool &startsLine);
    // A line held while answers are owed: once its head tells (`ended`: the
    // line ends with this character), an answer stays out of the CFile,
    // anything else goes in as Shoot mode decides.
    void decideLate(QString &out, bool &startsLine, bool ended);
    // A line of the unit's has ended: what it says of the sensors and of a
    // dump. True when a disarm that was awaited has now been heard.
    bool lineDone();
    void runDisarmed();

    bool open_ = false;       // a line of the unit's is under way ...
    bool inCFile_ = false;    // ... and has begun in the CFile
    Kind kind_ = Kind::Plain; // ... and is of this kind
    qsizetype inLen_ = 0;     // its characters in the CFile
    QString pend_;            // its characters while it goes nowhere
    QString head_;            // its first characters, enough to know a prompt or a shot
    qsizetype len_ = 0;       // its length
    QChar endedBy_;           // the line end that closed the last line, while its pair may follow
    bool pairHalf_ = false;   // the line under way is the second half of such a pair
    bool endInCFile_ = false; // the last line went into the CFile
    Kind endKind_ = Kind::Plain; // the last line's kind

    int exchanges_ = 0;       // exchanges open
    bool keepShots_ = false;  // the outermost keeps the session's shots
    QString reply_;           // the answers since it began
    bool shoot_ = false;      // Shoot mode, for the chunk being taken
    int64_t lastRxMs_ = 0;    // when the last character came
    int64_t linesEnded_ = 0;  // lines of the unit's that have ended

    bool heardOff_ = false;   // the unit said its sensors are off
    std::function<bool()> onDisarmed_;
    std::function<void()> onDumpCut_;
};

// The receive engine's router (the terminal window's link feeds it).
RxLineRoute &lineRoute();

// An exchange with the unit for as long as the object lives.
class RxExchange {
public:
    explicit RxExchange(bool keepShots) { lineRoute().openExchange(keepShots); }
    ~RxExchange() { lineRoute().closeExchange(); }
    RxExchange(const RxExchange &) = delete;
    RxExchange &operator=(const RxExchange &) = delete;
    const QString &reply() const { return lineRoute().replyText(); }
    bool heardDisarmed() const { return lineRoute().heardDisarmed(); }
};

} // namespace vt
