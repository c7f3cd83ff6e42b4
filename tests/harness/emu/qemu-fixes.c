/* Preloaded into every 32-bit Wine process that runs under qemu-i386 7.2
 * (through LD_PRELOAD, which qemu hands on). It works around three faults of
 * that emulator which Wine meets:
 *
 * 1. MAP_FIXED_NOREPLACE is taken as a mere hint: a range already in use
 *    is mapped elsewhere. Wine keeps such a misplaced mapping as reserved
 *    space and tries again, tens of thousands of times per process. A
 *    hinted mapping that did not land at its hint is undone and fails with
 *    EEXIST, as the kernel does.
 * 2. Every signal reports trap number -1, so Wine misreads every fault
 *    (page fault, breakpoint, illegal instruction, division). Wine's
 *    handlers are wrapped and get the trap number that the signal and its
 *    code stand for.
 * 3. All threads of a process share one descriptor table: a thread that
 *    reloads %fs or %gs (every signal return does) gets the base of the
 *    thread that wrote the shared GDT entry last. Wine's
 *    syscall(SYS_set_thread_area) fails here with ENOSYS, so Wine gives each
 *    thread's TEB (%fs) an LDT entry of its own; and each thread's C-library
 *    TLS (%gs) moves to an LDT entry of its own, at process start and when
 *    a thread starts.
 *
 * Built with gcc -m32 -shared; it uses the C library only outside signal
 * handlers.
 */
#define _GNU_SOURCE
#include <asm/ldt.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

/* x86 trap numbers, as the kernel stores them in the signal context. */
enum {
    TRAP_DIVIDE = 0,
    TRAP_DEBUG = 1,
    TRAP_BREAKPOINT = 3,
    TRAP_INVALID_OPCODE = 6,
    TRAP_SEGMENT_NOT_PRESENT = 11,
    TRAP_PROTECTION = 13,
    TRAP_PAGE_FAULT = 14,
    TRAP_FPU = 16,
    TRAP_ALIGNMENT = 17,
};

static long (*real_syscall)(long, ...);

static void *next(const char *name)
{
    return dlsym(RTLD_NEXT, name);
}

/* ---- 1. MAP_FIXED_NOREPLACE ------------------------------------------ */

static void *checked(void *want, void *got, size_t len, int flags)
{
    if ((flags & MAP_FIXED_NOREPLACE) && got != MAP_FAILED && got != want) {
        munmap(got, len);
        errno = EEXIST;
        return MAP_FAILED;
    }
    return got;
}

void *mmap64(void *addr, size_t len, int prot, int flags, int fd, off64_t off)
{
    static void *(*real)(void *, size_t, int, int, int, off64_t);
    if (!real)
        real = next("mmap64");
    return checked(addr, real(addr, len, prot, flags, fd, off), len, flags);
}

void *mmap(void *addr, size_t len, int prot, int flags, int fd, off_t off)
{
    static void *(*real)(void *, size_t, int, int, int, off_t);
    if (!real)
        real = next("mmap");
    return checked(addr, real(addr, len, prot, flags, fd, off), len, flags);
}

/* ---- 2. trap numbers --------------------------------------------------- */

typedef void (*info_handler)(int, siginfo_t *, void *);
static volatile info_handler handlers[_NSIG];

static int trap_of(int sig, int code)
{
    switch (sig) {
    case SIGSEGV:
        /* A protection fault carries no address: SI_KERNEL. */
        return code == SI_KERNEL ? TRAP_PROTECTION : TRAP_PAGE_FAULT;
    case SIGILL:
        return TRAP_INVALID_OPCODE;
    case SIGFPE:
        return code == FPE_INTDIV || code == FPE_INTOVF ? TRAP_DIVIDE : TRAP_FPU;
    case SIGTRAP:
        /* int3 comes as SI_KERNEL, a single step as TRAP_BRKPT/TRAP_TRACE. */
        return code == SI_KERNEL ? TRAP_BREAKPOINT : TRAP_DEBUG;
    case SIGBUS:
        return code == BUS_ADRALN ? TRAP_ALIGNMENT : TRAP_SEGMENT_NOT_PRESENT;
    }
    return -1;
}

/* Runs with whatever %fs/%gs the faulting code had: no C library here. */
static void with_trap(int sig, siginfo_t *info, void *context)
{
    ucontext_t *uc = context;
    if (uc->uc_mcontext.gregs[REG_TRAPNO] == -1)
        uc->uc_mcontext.gregs[REG_TRAPNO] = trap_of(sig, info->si_code);
    handlers[sig](sig, info, context);
}

static int is_fault(int sig)
{
    return sig == SIGSEGV || sig == SIGILL || sig == SIGFPE || sig == SIGTRAP || sig == SIGBUS;
}

int sigaction(int sig, const struct sigaction *act, struct sigaction *old)
{
    static int (*real)(int, const struct sigaction *, struct sigaction *);
    struct sigaction mine;
    info_handler before;
    int rc;

    if (!real)
        real = next("sigaction");
    if (sig <= 0 || sig >= _NSIG || !is_fault(sig))
        return real(sig, act, old);
    before = handlers[sig];
    if (act && (act->sa_flags & SA_SIGINFO) && act->sa_sigaction) {
        mine = *act;
        handlers[sig] = act->sa_sigaction;
        mine.sa_sigaction = with_trap;
        act = &mine;
    }
    rc = real(sig, act, old);
    if (rc == 0 && old && (old->sa_flags & SA_SIGINFO) && old->sa_sigaction == with_trap)
        old->sa_sigaction = before;
    return rc;
}

/* ---- 3. one descriptor table for all threads ------------------------- */

/* The LDT entries for the threads' TLS come from the top of the table,
 * far from the entries that Wine hands out from the bottom. */
#define TLS_LDT_TOP 8191
#define TLS_LDT_COUNT 4096
static int next_ldt = TLS_LDT_TOP;
static unsigned gdt_tls_entry;
static volatile int create_lock;

static unsigned short get_gs(void)
{
    unsigned short sel;
    __asm__ volatile("movw %%gs,%0" : "=r"(sel));
    return sel;
}

static void set_gs(unsigned short sel)
{
    __asm__ volatile("movw %0,%%gs" : : "r"(sel) : "memory");
}

static unsigned thread_pointer(void)
{
    unsigned tp;
    __asm__ volatile("movl %%gs:0,%0" : "=r"(tp));
    return tp;
}

/* The descriptor glibc itself writes for a thread's TLS. */
static struct user_desc tls_desc(unsigned entry, unsigned base)
{
    struct user_desc d = {0};
    d.entry_number = entry;
    d.base_addr = base;
    d.limit = 0xfffff;
    d.seg_32bit = 1;
    d.limit_in_pages = 1;
    d.useable = 1;
    return d;
}

/* Moves the calling thread's %gs to an LDT entry of its own, with the
 * same base. When the entries run out the thread stays where it is. */
static void gs_to_own_ldt_entry(void)
{
    int entry = __sync_fetch_and_sub(&next_ldt, 1);
    struct user_desc d;

    if (entry <= TLS_LDT_TOP - TLS_LDT_COUNT)
        return;
    d = tls_desc(entry, thread_pointer());
    if (real_syscall(SYS_modify_ldt, 1, &d, sizeof d) != 0)
        return;
    set_gs((unsigned short)((entry << 3) | 7));
}

long syscall(long number, ...)
{
    va_list ap;
    long a[6];
    int i;

    if (number == SYS_set_thread_area) {
        errno = ENOSYS;
        return -1;
    }
    va_start(ap, number);
    for (i = 0; i < 6; i++)
        a[i] = va_arg(ap, long);
    va_end(ap);
    return real_syscall(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

struct start {
    void *(*fn)(void *);
    void *arg;
    sigset_t mask;
};

static void *started(void *p)
{
    struct start s = *(struct start *)p;
    free(p);
    gs_to_own_ldt_entry();
    pthread_sigmask(SIG_SETMASK, &s.mask, NULL);
    return s.fn(s.arg);
}

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*fn)(void *), void *arg)
{
    static int (*real)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    unsigned short own = get_gs();
    sigset_t all, before;
    struct start *s;
    int rc;

    if (!real)
        real = next("pthread_create");
    if (!(own & 4))
        return real(thread, attr, fn, arg);
    s = malloc(sizeof *s);
    if (!s)
        return EAGAIN;
    s->fn = fn;
    s->arg = arg;
    /* glibc takes the new thread's TLS entry number from %gs: point %gs
     * back at the GDT entry, written with this thread's base, for the
     * time of the call. The new thread writes that entry too, so no
     * signal may come (its return would reload %gs) until %gs is back on
     * this thread's own entry; the new thread unblocks its signals once
     * it has an entry of its own. */
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    s->mask = before;
    while (__sync_lock_test_and_set(&create_lock, 1))
        ;
    {
        struct user_desc d = tls_desc(gdt_tls_entry, thread_pointer());
        real_syscall(SYS_set_thread_area, &d);
    }
    set_gs((unsigned short)((gdt_tls_entry << 3) | 3));
    rc = real(thread, attr, started, s);
    set_gs(own);
    __sync_lock_release(&create_lock);
    pthread_sigmask(SIG_SETMASK, &before, NULL);
    if (rc != 0)
        free(s);
    return rc;
}

__attribute__((constructor)) static void init(void)
{
    real_syscall = next("syscall");
    gdt_tls_entry = get_gs() >> 3;
    gs_to_own_ldt_entry();
}
