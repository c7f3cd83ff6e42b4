/* Preloaded into the native (64-bit) processes of an emulated run, where
 * only the wineserver uses it. The wineserver reads and writes a client's
 * memory through /proc/PID/mem and ptrace at the address the client names.
 * Under qemu-user that address is the guest's: in the qemu process it lives
 * at guest address + qemu's guest base. Without the base, ReadProcessMemory,
 * WriteProcessMemory and every cross-process read built on them (another
 * program's tab titles, list items) get the wrong bytes, and writes land
 * inside the emulated program.
 *
 * emu-run gives every emulated process the same base (QEMU_GUEST_BASE);
 * the base of a process is read from its environment. An access to a qemu
 * process whose base is unknown is refused rather than misplaced. Other
 * processes are untouched.
 *
 * Built with gcc -shared (x86_64).
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <unistd.h>

enum { UNKNOWN_BASE = -1, MAX_FDS = 4096, CACHE = 64 };

static void *next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

/* The guest base of process PID: 0 for a process that is not qemu's,
 * UNKNOWN_BASE for a qemu process without QEMU_GUEST_BASE. */
static long long lookup_base(pid_t pid)
{
    char path[64], exe[512], env[65536];
    snprintf(path, sizeof path, "/proc/%d/exe", (int)pid);
    ssize_t n = readlink(path, exe, sizeof exe - 1);
    if (n < 0)
        return 0;
    exe[n] = 0;
    if (!strstr(exe, "qemu-i386"))
        return 0;
    snprintf(path, sizeof path, "/proc/%d/environ", (int)pid);
    static int (*real_open)(const char *, int, ...);
    if (!real_open)
        real_open = next("open");
    int fd = real_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return UNKNOWN_BASE;
    size_t len = 0;
    while (len < sizeof env - 1) {
        ssize_t got = read(fd, env + len, sizeof env - 1 - len);
        if (got <= 0)
            break;
        len += (size_t)got;
    }
    close(fd);
    env[len] = 0;
    static const char key[] = "QEMU_GUEST_BASE=";
    for (size_t i = 0; i < len; i += strlen(env + i) + 1) {
        if (strncmp(env + i, key, sizeof key - 1) == 0)
            return strtoll(env + i + sizeof key - 1, NULL, 0);
    }
    return UNKNOWN_BASE;
}

/* Processes live for the whole test: their bases are kept. */
static struct { pid_t pid; long long base; } cache[CACHE];
static unsigned cache_next;

static long long guest_base(pid_t pid)
{
    for (unsigned i = 0; i < CACHE; i++)
        if (cache[i].pid == pid)
            return cache[i].base;
    long long base = lookup_base(pid);
    cache[cache_next % CACHE].pid = pid;
    cache[cache_next % CACHE].base = base;
    cache_next++;
    return base;
}

/* The base of each open /proc/PID/mem descriptor (0: none or not qemu). */
static long long fd_base[MAX_FDS];

static pid_t proc_mem_pid(const char *path)
{
    int pid = 0, end = 0;
    if (sscanf(path, "/proc/%d/mem%n", &pid, &end) == 1 && path[end] == 0)
        return pid;
    return 0;
}

static int opened(int fd, long long base)
{
    if (fd >= 0 && fd < MAX_FDS)
        fd_base[fd] = base;
    return fd;
}

static int open_common(const char *name, const char *path, int flags, mode_t mode)
{
    static int (*real)(const char *, int, ...);
    if (!real)
        real = next(name);
    pid_t pid = proc_mem_pid(path);
    long long base = pid ? guest_base(pid) : 0;
    if (base == UNKNOWN_BASE) {
        errno = EACCES;
        return -1;
    }
    return opened(real(path, flags, mode), base);
}

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return open_common("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(ap, mode_t) : 0;
    va_end(ap);
    return open_common("open64", path, flags, mode);
}

static off_t shifted(int fd, off_t offset)
{
    return (fd >= 0 && fd < MAX_FDS) ? offset + (off_t)fd_base[fd] : offset;
}

ssize_t pread(int fd, void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (!real)
        real = next("pread");
    return real(fd, buf, count, shifted(fd, offset));
}

ssize_t pread64(int fd, void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, void *, size_t, off_t);
    if (!real)
        real = next("pread64");
    return real(fd, buf, count, shifted(fd, offset));
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, const void *, size_t, off_t);
    if (!real)
        real = next("pwrite");
    return real(fd, buf, count, shifted(fd, offset));
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    static ssize_t (*real)(int, const void *, size_t, off_t);
    if (!real)
        real = next("pwrite64");
    return real(fd, buf, count, shifted(fd, offset));
}

int close(int fd)
{
    static int (*real)(int);
    if (!real)
        real = next("close");
    if (fd >= 0 && fd < MAX_FDS)
        fd_base[fd] = 0;
    return real(fd);
}

long ptrace(enum __ptrace_request request, ...)
{
    static long (*real)(enum __ptrace_request, ...);
    if (!real)
        real = next("ptrace");
    va_list ap;
    va_start(ap, request);
    pid_t pid = va_arg(ap, pid_t);
    char *addr = va_arg(ap, char *);
    void *data = va_arg(ap, void *);
    va_end(ap);
    switch (request) {
    case PTRACE_PEEKTEXT:
    case PTRACE_PEEKDATA:
    case PTRACE_POKETEXT:
    case PTRACE_POKEDATA: {
        long long base = guest_base(pid);
        if (base == UNKNOWN_BASE) {
            errno = EACCES;
            return -1;
        }
        addr += base;
        break;
    }
    default:
        break;
    }
    return real(request, pid, addr, data);
}
