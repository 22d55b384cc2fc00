#include "foundation/cpu_features.h"

#include <csetjmp>
#include <csignal>
#include <mutex>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define CELVAN_X86 1
#endif

namespace {

thread_local sigjmp_buf probe_jump;
thread_local volatile std::sig_atomic_t probe_armed = 0;

void on_illegal_instruction(int signal_number) {
    if (probe_armed) siglongjmp(probe_jump, 1);
    // Not ours (another thread's fault): die as the default action would.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

#ifdef CELVAN_X86
void clear_xmm_sse() { __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0"); }
void clear_xmm_sse2() { __asm__ volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0"); }
#endif

}  // namespace

bool runs_without_illegal_instruction(void (*probe)()) {
    // sigaction is process-wide: one probe at a time.
    static std::mutex probe_lock;
    std::lock_guard<std::mutex> hold(probe_lock);

    struct sigaction guard {};
    struct sigaction previous {};
    guard.sa_handler = on_illegal_instruction;
    sigemptyset(&guard.sa_mask);
    if (sigaction(SIGILL, &guard, &previous) != 0) return false;

    volatile bool ran = false;
    // The mask is saved so that SIGILL is unblocked again after the jump out of the handler.
    if (sigsetjmp(probe_jump, 1) == 0) {
        probe_armed = 1;
        probe();
        ran = true;
    }
    probe_armed = 0;
    sigaction(SIGILL, &previous, nullptr);
    return ran;
}

std::uint32_t cpu_features_with(const cpu_instruction_probes& probes) {
#ifdef CELVAN_X86
    // __get_cpuid_max tests the ID flag first, so it is safe where CPUID is missing.
    if (__get_cpuid_max(0, nullptr) == 0) return 0;
    std::uint32_t cpuid_present = 1, mmx = 0, sse = 0, sse2 = 0;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        mmx = (edx >> 23) & 1;
        if ((edx >> 25) & 1) sse = (probes.sse && runs_without_illegal_instruction(probes.sse));
        if ((edx >> 26) & 1) sse2 = (probes.sse2 && runs_without_illegal_instruction(probes.sse2));
    }
    return cpuid_present | (mmx << 8) | (sse << 16) | (sse2 << 24);
#else
    (void)probes;
    return 0;
#endif
}

std::uint32_t cpu_features() {
#ifdef CELVAN_X86
    return cpu_features_with({clear_xmm_sse, clear_xmm_sse2});
#else
    return 0;
#endif
}
