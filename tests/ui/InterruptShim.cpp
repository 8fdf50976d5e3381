// A library the signal tests preload into the real program (LD_PRELOAD),
// so that a signal lands at a chosen step of a replacement without any
// hook in the program itself. COMBLINE_PAUSE_AT="fsync:N" or "rename:N"
// names the step: the N-th fsync of a staging file, or the N-th rename of
// one (each target's replacement is one). There the program is held: the
// library creates the file COMBLINE_PAUSE_READY, for the test to see, and
// waits until a signal has been handled (at most 30 s); then the step
// itself runs.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool IsStaging(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return std::strncmp(slash ? slash + 1 : path, ".combline-", 10) == 0;
}

void PauseAt(const char* step)
{
    static int calls[2];
    const char* at = std::getenv("COMBLINE_PAUSE_AT");
    const std::size_t length = std::strlen(step);
    if (!at || std::strncmp(at, step, length) != 0 || at[length] != ':')
        return;
    if (++calls[step[0] == 'r'] != std::atoi(at + length + 1))
        return;
    // The signals are blocked from before the announcement until ppoll
    // unblocks them and waits in one step, so that one sent at once is
    // not handled before the wait and then slept through.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaddset(&ending, signal);
    sigprocmask(SIG_BLOCK, &ending, &before);
    if (const char* ready = std::getenv("COMBLINE_PAUSE_READY")) {
        const int fd = open(ready, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            close(fd);
    }
    const timespec wait{30, 0};
    ppoll(nullptr, 0, &wait, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

template <class Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd)
{
    char link[64];
    char path[PATH_MAX + 1];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, PATH_MAX);
    if (length > 0) {
        path[length] = '\0';
        if (IsStaging(path))
            PauseAt("fsync");
    }
    static const auto next = Next<int (*)(int)>("fsync");
    return next(fd);
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath, unsigned flags)
{
    if (IsStaging(oldPath))
        PauseAt("rename");
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    return next(oldFolder, oldPath, newFolder, newPath, flags);
}

extern "C" int rename(const char* oldPath, const char* newPath)
{
    if (IsStaging(oldPath))
        PauseAt("rename");
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    return next(oldPath, newPath);
}
