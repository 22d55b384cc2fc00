#pragma once
// The program's one pseudo-random stream. Several scenes are built from it in a fixed order at
// start-up, so the sequence for a given seed must never change.

// Restarts the stream. 0 acts as 1 and a negative seed as its magnitude (INT_MIN, whose magnitude
// does not fit, acts as INT_MAX). A normal deviate kept back by gaussian_random survives.
void seed_random(int seed);

// Uniform in (0, 1), at most 0.99999988. Seeds itself from the clock on the first draw if no one
// seeded the stream before.
double uniform_random();

// Exponential with mean 1.
double exponential_random();

// Standard normal; values come in pairs, the second kept for the next call.
double gaussian_random();
