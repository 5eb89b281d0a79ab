// Linked into the tests of a ThreadSanitizer build only.
//
// QProcess starts a program through glibc's clone() with CLONE_VM and
// CLONE_VFORK: the child runs on the parent's memory, including the
// sanitizer's state of the thread that called start(), until it execs. The
// sanitizer does not see this call, and afterwards it no longer sees that
// thread's locks, so every test that starts a peer and then meets a worker
// reported races on data both sides guard with the same mutex.
//
// This clone() takes the place of glibc's for callers outside glibc (Qt):
// such a child is made by fork(), which the sanitizer knows, with a process
// descriptor from pidfd_open() where the caller asked for one. Every other
// clone goes to glibc's as it is.
#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>

extern "C" int clone(int (*function)(void*), void* stack, int flags, void* argument, ...)
{
    va_list rest;
    va_start(rest, argument);
    auto* parentTid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);

    constexpr int SharedChild = CLONE_VM | CLONE_VFORK;
    if ((flags & SharedChild) != SharedChild) {
        using TClone = int (*)(int (*)(void*), void*, int, void*, ...);
        static const auto system = reinterpret_cast<TClone>(::dlsym(RTLD_NEXT, "clone"));
        return system(function, stack, flags, argument, parentTid, tls, childTid);
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(function(argument));
    }
    if (child > 0 && (flags & CLONE_PIDFD) != 0) {
        const long descriptor = ::syscall(SYS_pidfd_open, child, 0);
        if (descriptor < 0) {
            return -1; // errno is pidfd_open's; the child exits when its pipe closes
        }
        *reinterpret_cast<int*>(parentTid) = static_cast<int>(descriptor);
    }
    return child;
}
