// The frame-time distribution the report gives: median, 99th percentile (nearest
// rank) and how many frames took longer than the headset's refresh interval.
#pragma once

#include <cstddef>
#include <vector>

namespace check {

// The refresh interval of a 90 Hz headset.
constexpr double refreshIntervalMs = 1000.0 / 90.0;

struct FrameFigures {
    size_t frames = 0;
    double medianMs = 0.0;
    double p99Ms = 0.0;
    size_t overLimit = 0;   // frames strictly longer than the limit
    double overShare = 0.0; // overLimit / frames; 0 when there are none
};

FrameFigures frameFigures(std::vector<double> milliseconds, double limitMs = refreshIntervalMs);

} // namespace check
