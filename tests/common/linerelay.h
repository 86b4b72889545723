// A relay on the line between the simulated unit and the program, with a
// thread of its own, for tests of what a busy machine does to the program.
//
// The program opens the relay's pseudo-terminal (portName()) instead of the
// simulator's; the relay opens the simulator's and carries the bytes both
// ways. Towards the program it keeps the line's pace (ten bits a character)
// by its own clock, so the unit's text goes on arriving while the test's
// thread (the program's, and the in-process simulator's) is held, as a
// loaded machine holds a process: the simulator runs unpaced behind it and
// the relay is the cable.
//
//   vttest::LineRelay relay;
//   QVERIFY(relay.start(sim.portName()));
//   qputenv("VANTRELL_COM1", relay.portName().toLocal8Bit());
//   relay.holdThreadOnAnswer('1', "MMR:", 400); // the dump key's answer
//                                       // reaches the relay: the test's
//                                       // thread stops for 400 ms while it
//                                       // goes on to the program
//   relay.holdBack();  ...  relay.release();   // bytes held, then all at once
//
// Holding the thread: the relay's thread interrupts the test's thread with a
// signal whose handler sleeps, so the hold falls wherever that thread is (in
// a handler, between a timer and a read, in the event loop's wait), as a
// machine that gives the thread no processor does.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <atomic>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace vttest {

class LineRelay {
public:
    LineRelay();
    ~LineRelay();
    LineRelay(const LineRelay &) = delete;
    LineRelay &operator=(const LineRelay &) = delete;

    // Opens the relay's own pseudo-terminal and the unit's (`unitPort`, the
    // simulator's); false with why when either cannot be had.
    bool start(const QString &unitPort, QString *why = nullptr);
    void stop();
    QString portName() const { return slavePath_; }

    // Characters a second towards the program (the line's pace at 4800
    // baud by default); 0 carries them at once.
    void setPace(int charsPerSecond) { pace_.store(charsPerSecond); }

    // From now on the unit's bytes wait in the relay ...
    void holdBack() { heldBack_.store(true); }
    // ... until they all go to the program at once,
    void release() { releaseAll_.store(true); heldBack_.store(false); }
    // ... or go on at the line's pace,
    void resume() { heldBack_.store(false); }
    // ... or go on at the line's pace for `lines` more lines, and then wait
    // again: a test sees what the program does in the middle of an answer
    // however late the machine lets it look.
    void resumeForLines(int lines)
    {
        linesLeft_.store(lines);
        heldBack_.store(false);
    }
    // ... or are lost on the way, as a cable that drops them.
    void discardHeld();

    // Each time the relay carries `key` from the program to the unit, the
    // test's thread is held for `ms` (0: no longer) as soon as the unit's
    // answer (what it sends that holds `answer`) has reached the relay: it
    // goes on to the program, which does not see it yet.
    void holdThreadOnAnswer(char key, const QByteArray &answer, int ms);
    // Each `everyLines` line ends carried to the program (0: not at all),
    // the test's thread is held for `ms` while the text still waiting in the
    // relay holds `still` (the rest of an answer that is coming).
    void holdThreadEveryLines(int everyLines, int ms, const QByteArray &still);
    // The line towards the program rests `ms` after every `everyLines` line
    // ends it carried (0: never), as a busy machine hands serial input on in
    // bursts: the unit's text waits in the relay meanwhile and then comes at
    // once, and the program's thread runs on. How many rests there were so
    // far.
    void restEveryLines(int everyLines, int ms)
    {
        restMs_.store(ms);
        restLines_.store(ms > 0 ? everyLines : 0);
    }
    int rests() const { return rests_.load(); }

    // Holds the test's thread for `ms` once, from the relay's thread, now.
    void holdThreadNow(int ms);
    // How many times the test's thread was held so far.
    int holds() const { return holds_.load(); }

    // The longest the machine kept the relay's own thread from running (it
    // waited for a processor) since the last resetStalls(): a line that
    // paused that long paused on the test's side, not on the program's.
    qint64 longestStallMs() const { return longestStallNs_.load() / 1000000; }
    // The longest the line paused towards the program past its pace while
    // the relay held text for it (not held back on purpose), since the last
    // resetStalls(), a pause still under way included: the line itself went
    // quiet that long, whatever the reason, while the unit had spoken. What
    // the program sees of the line cannot be quieter than the line.
    qint64 longestLateMs() const;
    void resetStalls();
    // Each of those pauses of kPauseShownMs or more since the last
    // resetStalls(): when it ended (ms since start()), how long it was and
    // what was waiting; "none" when there was none.
    QString pauses() const;
    static constexpr int kPauseShownMs = 50;

    // Everything carried to the program and to the unit so far.
    QByteArray toProgram() const;
    QByteArray toUnit() const;
    // The relay's clock: ms since start().
    qint64 msNow() const;
    // What the relay carried each way from `fromMs` on (msNow()'s clock), in
    // order, with its times: each key to the unit, each piece of the unit's
    // text as it came into the relay, and each run of text to the program
    // that went without a pause of kPauseShownMs, so that a failure shows
    // when the line carried what, and where it paused.
    QString timeline(qint64 fromMs) const;
    // Bytes still waiting in the relay.
    qsizetype waiting() const;

private:
    void run();
    void hold(int ms);
    bool carryToUnit();
    bool readUnit();
    void paceOut(qint64 nowNs);

    int unitFd_ = -1;
    int masterFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    QString slavePath_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> pace_{480};
    std::atomic<bool> heldBack_{false};
    std::atomic<bool> releaseAll_{false};
    std::atomic<int> linesLeft_{0}; // lines to carry before holding back again (0: no limit)
    std::atomic<int> keyHold_{-1};
    std::atomic<int> keyHoldMs_{0};
    bool keyHoldDue_ = false; // the key went by; the hold comes with its answer
    QByteArray keyAnswer_;    // what the answer holds
    QByteArray linesStill_;   // what must still be waiting for a hold every few lines
    std::atomic<int> linesHold_{0};
    std::atomic<int> linesHoldMs_{0};
    std::atomic<int> holds_{0};
    std::atomic<int> restLines_{0};
    std::atomic<int> restMs_{0};
    std::atomic<int> rests_{0};
    qint64 restUntilNs_ = 0; // the relay's thread's own
    int linesSinceRest_ = 0;
    std::atomic<qint64> longestStallNs_{0};
    std::atomic<qint64> longestLateNs_{0};
    qint64 startNs_ = 0;
    qint64 arrivedNs_ = 0;   // when text came to an empty queue
    qint64 lastWriteNs_ = 0; // when the last piece went
    struct Pause {
        qint64 endMs;
        qint64 ms;
        qsizetype waiting;
    };
    QVector<Pause> pauses_;
    // What went which way: a key to the unit, the unit's text into the
    // relay, text on to the program.
    enum class Way { Key, FromUnit, ToProgram };
    struct Carried {
        qint64 ms;
        Way way;
        QByteArray bytes;
    };
    QVector<Carried> carried_;
    pthread_t held_;
    mutable std::mutex mutex_;
    QByteArray toProgram_, toUnit_, queue_;

    qint64 sentNs_ = 0; // the pace's clock: when the next character may go
    int linesSinceHold_ = 0;
};

} // namespace vttest
