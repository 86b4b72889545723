/* Ends a process with SIGKILL at a chosen moment of a file's rewrite in
   place: preloaded (LD_PRELOAD), it counts the writes at a position
   (pwrite) of at least 4 KiB, the chunks a rewrite in place is made of, and
   with $VT_KILL_AT_PWRITE=N kills the process just before the Nth of them;
   with N = 0, at the first unlink after one of them (the rewrite is on the
   disk and its record is about to go). Nothing else of the process is
   touched, so the kill lands where the test says, however slow the machine. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

static int killAt(void)
{
    const char *v = getenv("VT_KILL_AT_PWRITE");
    return v ? atoi(v) : -1;
}

static int chunks;

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, const void *, size_t, off_t);
    if (!real)
        *(void **)(&real) = dlsym(RTLD_NEXT, "pwrite");
    if (count >= 4096 && ++chunks == killAt())
        raise(SIGKILL);
    return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    return pwrite(fd, buf, count, offset);
}

int unlink(const char *path)
{
    static int (*real)(const char *);
    if (!real)
        *(void **)(&real) = dlsym(RTLD_NEXT, "unlink");
    if (chunks > 0 && killAt() == 0)
        raise(SIGKILL);
    return real(path);
}
