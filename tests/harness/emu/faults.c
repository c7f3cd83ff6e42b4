/* Raises the processor faults that Wine turns into Windows exceptions and
 * prints what a vectored handler saw of each: under an emulator the
 * exception codes must come out as on a real processor. */
#include <windows.h>
#include <stdio.h>

static DWORD seen_code;
static ULONG_PTR seen_info[2];

/* Records the exception and resumes after the faulting instruction, whose
 * length comes with the test. */
static DWORD skip;
static LONG CALLBACK handler(EXCEPTION_POINTERS *e)
{
    if (!skip)
        return EXCEPTION_CONTINUE_SEARCH;
    seen_code = e->ExceptionRecord->ExceptionCode;
    seen_info[0] = e->ExceptionRecord->NumberParameters > 0 ? e->ExceptionRecord->ExceptionInformation[0] : 0;
    seen_info[1] = e->ExceptionRecord->NumberParameters > 1 ? e->ExceptionRecord->ExceptionInformation[1] : 0;
    e->ContextRecord->Eip += skip;
    skip = 0;
    return EXCEPTION_CONTINUE_EXECUTION;
}

static void report(const char *what)
{
    printf("%s %08lx %lu %#lx\n", what, (unsigned long)seen_code, (unsigned long)seen_info[0],
           (unsigned long)seen_info[1]);
    seen_code = 0;
    seen_info[0] = seen_info[1] = 0;
}

int main(void)
{
    AddVectoredExceptionHandler(1, handler);

    skip = 5; /* mov 0x10,%eax */
    __asm__ volatile(".byte 0xa1; .long 0x10" ::: "eax", "memory");
    report("read");
    skip = 10; /* movl $0,0x20 */
    __asm__ volatile(".byte 0xc7, 0x05; .long 0x20; .long 0" ::: "memory");
    report("write");
    skip = 1; /* int3: Windows reports it at the instruction itself */
    __asm__ volatile("int3");
    report("breakpoint");
    skip = 2; /* div %ecx */
    __asm__ volatile("xor %%edx,%%edx; mov $1,%%eax; xor %%ecx,%%ecx; div %%ecx" ::: "eax", "ecx", "edx");
    report("divide");
    skip = 2; /* ud2 */
    __asm__ volatile("ud2");
    report("invalid");
    printf("IsBadReadPtr %d\n", IsBadReadPtr((void *)0x10, 4));
    return 0;
}
