// Built into each test of a ThreadSanitizer build only.
//
// QProcess (Qt 6.4) starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs
// in the parent's memory until it execs. GCC 12's sanitizer wraps clone as if it were
// fork and, in that child, marks the process as forked while threaded and its thread
// as no longer watched -- in the memory the parent shares. After the first QProcess the
// test's main thread would be blind to races, and its next new thread would end the
// test ("starting new threads after multi-threaded fork"). A clone that shares the
// memory goes straight to the C library; any other keeps the sanitizer's wrapper.
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    // The C library's clone reads these three as its flags ask; so does this one, and
    // passes them on as they came.
    va_list rest;
    va_start(rest, arg);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const Clone sanitizers = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    static const Clone libraries =
        reinterpret_cast<Clone>(dlsym(dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD), "clone"));
    const Clone real = (flags & CLONE_VM) ? libraries : sanitizers;
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
