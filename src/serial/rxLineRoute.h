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
#pragma once

#include <QChar>
#include <QString>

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
    // The line under way is given up: the device went away or the port was
    // opened again, and what comes next starts afresh.
    void cut();

    // An exchange with the unit begins or ends (they nest; the outermost
    // decides). keepShots: the shot lines that come meanwhile go where the
    // session sends its shots (its CFile, or the active CFile that becomes
    // it); without it they go only to the terminal, as in Edit mode.
    void openExchange(bool keepShots);
    void closeExchange();
    bool inExchange() const { return exchanges_ > 0; }
    // The unit's answers (every line but the shot lines) since the outermost
    // exchange began, as the terminal shows them.
    const QString &replyText() const { return reply_; }
    // Back to no exchange and no line under way.
    void reset();

private:
    // What the line under way is.
    enum class Kind {
        Plain, // outside an exchange: Shoot mode decides
        Open,  // inside one, too short yet to tell
        Shot,  // a shot line
        Reply  // the unit's answer
    };
    // What a line's first characters make it inside an exchange.
    static Kind classify(const QString &head);
    void eraseOne(bool shoot, bool &touched);
    void decided(Kind kind, QString &out, bool &startsLine, QString &reply);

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
};

} // namespace vt
