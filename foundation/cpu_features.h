#pragma once
// The processor-feature probe. The feature word holds four bytes, lowest first: CPUID present,
// MMX, SSE, SSE2, each 0 or 1. Callers choose their SSE paths by (word >> 16) & 0xFF.
#include <cstdint>

std::uint32_t cpu_features();

constexpr std::uint32_t cpu_feature_byte(std::uint32_t word, int byte) {
    return (word >> (8 * byte)) & 0xFF;
}
constexpr int cpu_byte_cpuid = 0, cpu_byte_mmx = 1, cpu_byte_sse = 2, cpu_byte_sse2 = 3;

// The instructions that prove SSE and SSE2 work (the CPUID bits alone do not: the system must
// also save the registers). A test replaces them to play a processor whose instruction faults.
struct cpu_instruction_probes {
    void (*sse)();
    void (*sse2)();
};
std::uint32_t cpu_features_with(const cpu_instruction_probes& probes);

// Runs probe with a guard against an illegal-instruction fault; false when it faulted. The
// previous SIGILL handler is restored afterwards.
bool runs_without_illegal_instruction(void (*probe)());
