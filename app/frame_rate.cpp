/*
 * Times frames and keeps their rates in a ring for averaging; begin_frame_time has to precede
 * record_frame_time on the same ring and with the same clock.
 */
#include "app/frame_rate.h"

#include <chrono>

frame_rate_ring frame_rate;

double frame_clock_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void begin_frame_time(frame_rate_ring& ring, double now_ms) {
    ring.frame_start_ms = now_ms;
}

void record_frame_time(frame_rate_ring& ring, double now_ms) {
    const double elapsed = now_ms - ring.frame_start_ms;
    if (!(elapsed > 0)) return;
    // A frame of 20 ms stores 1000 / 20 = 50.
    ring.samples[ring.next] = static_cast<float>(1000.0 / elapsed);
    if (++ring.next == frame_rate_samples) {
        ring.next = 0;
        ring.full = true;
    }
}

float mean_frame_rate(const frame_rate_ring& ring) {
    // Until the first wrap the slots from next on hold no rates yet, so they stay out of the mean.
    const int count = ring.full ? frame_rate_samples : ring.next;
    if (count == 0) return 0;
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += ring.samples[i];
    return static_cast<float>(sum / count);
}
