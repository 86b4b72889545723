// A thread's asynchronous signals kept waiting for a while.
//
// Tests hold the program's thread on purpose with a signal whose handler
// sleeps (see LineRelay). While that thread holds a lock that a helper's
// own thread needs (the simulated unit's state, the relay's queue), such a
// sleep would hold the helper too; with the signals waiting, the hold comes
// as soon as the lock is let go.
#pragma once

#include <csignal>

#include <pthread.h>

namespace vttest {

class SignalsWait {
public:
    // `now` false: nothing is kept waiting (the caller is the helper's own
    // thread, which no test holds).
    explicit SignalsWait(bool now = true) : on_(now)
    {
        if (!on_)
            return;
        sigset_t all;
        ::sigfillset(&all);
        // The ones a fault raises cannot wait.
        for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
            ::sigdelset(&all, sig);
        ::pthread_sigmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsWait()
    {
        if (on_)
            ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SignalsWait(const SignalsWait &) = delete;
    SignalsWait &operator=(const SignalsWait &) = delete;

private:
    bool on_;
    sigset_t old_{};
};

} // namespace vttest
