/* Preloaded into the tests when they run under ThreadSanitizer (see
 * tsan-ffmpeg.supp for the command); never part of a build.
 *
 * Qt starts child processes (ffmpeg, ffprobe, cc in the tests) with
 * clone(CLONE_VM | CLONE_VFORK): the child runs in the parent's memory until
 * it execs. The sanitizer's own clone interceptor then does its after-fork
 * bookkeeping inside the child, which lands in the parent's state: the parent
 * thread that started the child stops recording synchronisation (every later
 * lock it takes looks like none, so reports follow that are not races) and the
 * next thread it starts dies with "starting new threads after multi-threaded
 * fork". Going to the C library's clone directly leaves the sanitizer out of
 * the child's short life; the parent's threads are watched as before.
 *
 *   gcc -shared -fPIC -O1 tests/engine/tsan-clone-shim.c -o build-tsan/tsan-clone-shim.so -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdarg.h>
#include <sys/types.h>

typedef int (*clone_function)(int (*)(void*), void*, int, void*, ...);

int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    static clone_function libc_clone;
    if (!libc_clone) {
        void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        libc_clone = (clone_function)dlsym(libc, "clone");
    }
    va_list rest;
    va_start(rest, arg);
    pid_t* parent_tid = va_arg(rest, pid_t*);
    void* tls = va_arg(rest, void*);
    pid_t* child_tid = va_arg(rest, pid_t*);
    va_end(rest);
    return libc_clone(fn, stack, flags, arg, parent_tid, tls, child_tid);
}
