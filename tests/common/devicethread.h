// The thread of a simulated device (the unit, the cable between it and the
// program) runs ahead of the machine's other work where the system lets it.
// A real unit keeps its time whatever the computer does; a simulated one
// that waits for a processor behind a busy machine's other work is late on
// the machine's account, which its stall meter then shows. The highest
// priority is asked for; a system that refuses it (no privilege for it)
// leaves the thread as it was.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

namespace vttest {

inline void runAheadOfTheMachine()
{
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -20);
}

} // namespace vttest
