/*
 * Tests the detection of processor features, which packs one flag per byte into a 32-bit word, and
 * the guard that runs a function and reports whether it raised SIGILL. Replaceable probe functions
 * let a test imitate a missing instruction set on any machine.
 */
#include "foundation/cpu_features.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

void does_nothing() {}
void faults() { std::raise(SIGILL); }

// Changed inside a signal handler, hence volatile sig_atomic_t, the type the language allows for
// that.
volatile std::sig_atomic_t stray_signals = 0;
void count_stray(int) { stray_signals = stray_signals + 1; }

}  // namespace

TEST(cpu_features, agrees_with_the_compiler_probe) {
    const std::uint32_t word = cpu_features();
#if defined(__i386__) || defined(__x86_64__)
    __builtin_cpu_init();
    EXPECT_EQ(cpu_feature_byte(word, cpu_byte_cpuid), 1u);
    EXPECT_EQ(cpu_feature_byte(word, cpu_byte_mmx), __builtin_cpu_supports("mmx") ? 1u : 0u);
    EXPECT_EQ(cpu_feature_byte(word, cpu_byte_sse), __builtin_cpu_supports("sse") ? 1u : 0u);
    EXPECT_EQ(cpu_feature_byte(word, cpu_byte_sse2), __builtin_cpu_supports("sse2") ? 1u : 0u);
    EXPECT_EQ(word & 0xFEFEFEFEu, 0u);  // each byte 0 or 1
#else
    EXPECT_EQ(word, 0u);
#endif
}

TEST(cpu_features, a_faulting_instruction_clears_only_its_own_flag) {
    const std::uint32_t real = cpu_features();
    // The probes are given in the order SSE, SSE2, so here only the second one fails.
    const std::uint32_t sse2_faults = cpu_features_with({does_nothing, faults});
    EXPECT_EQ(cpu_feature_byte(sse2_faults, cpu_byte_sse2), 0u);
    EXPECT_EQ(cpu_feature_byte(sse2_faults, cpu_byte_sse), cpu_feature_byte(real, cpu_byte_sse));
    EXPECT_EQ(cpu_feature_byte(sse2_faults, cpu_byte_mmx), cpu_feature_byte(real, cpu_byte_mmx));

    const std::uint32_t sse_faults = cpu_features_with({faults, does_nothing});
    EXPECT_EQ(cpu_feature_byte(sse_faults, cpu_byte_sse), 0u);
    EXPECT_EQ(cpu_feature_byte(sse_faults, cpu_byte_sse2), cpu_feature_byte(real, cpu_byte_sse2));
}

TEST(cpu_features, the_guard_restores_the_previous_handler) {
    struct sigaction mine {};
    mine.sa_handler = count_stray;
    sigemptyset(&mine.sa_mask);
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGILL, &mine, &before), 0);

    EXPECT_TRUE(runs_without_illegal_instruction(does_nothing));
    EXPECT_FALSE(runs_without_illegal_instruction(faults));
#if defined(__i386__) || defined(__x86_64__)
    // A real undefined instruction (ud2), not only a raised signal; and again, so the signal
    // is not left blocked after the first jump out of the handler.
    EXPECT_FALSE(runs_without_illegal_instruction([] { __asm__ volatile("ud2"); }));
    EXPECT_FALSE(runs_without_illegal_instruction([] { __asm__ volatile("ud2"); }));
#endif

    struct sigaction after {};
    sigaction(SIGILL, nullptr, &after);
    EXPECT_EQ(after.sa_handler, count_stray);
    // A count of exactly 1 afterwards shows two things: this handler is active again, and none of
    // the guarded faults above reached it.
    std::raise(SIGILL);
    EXPECT_EQ(stray_signals, 1);
    // Signal handlers belong to the whole process, so the earlier one is put back for later tests.
    sigaction(SIGILL, &before, nullptr);
}
