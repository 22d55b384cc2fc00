#pragma once
// The frame-rate ring: the last 10 frame rates, whose mean the frame-rate overlay shows.
// Times are milliseconds of a monotonic clock, with fractions, so that frames shorter than a
// millisecond still give a finite rate.

constexpr int frame_rate_samples = 10;

struct frame_rate_ring {
    float samples[frame_rate_samples] = {};
    int next = 0;
    double frame_start_ms = 0;
    bool full = false;
};

extern frame_rate_ring frame_rate;

double frame_clock_ms();

void begin_frame_time(frame_rate_ring& ring, double now_ms);
// Stores 1000 / (now - frame start); a frame of no measurable length stores nothing.
void record_frame_time(frame_rate_ring& ring, double now_ms);
// Mean of the 10 samples when full, else of those stored so far; 0 when there are none.
float mean_frame_rate(const frame_rate_ring& ring);
