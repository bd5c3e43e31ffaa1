/*
 * Sorts its own copy of the frame times, then reads the percentiles and the over-limit count from
 * the sorted order.
 */
#include "check/frame_figures.h"

#include <algorithm>
#include <cmath>

namespace check {

namespace {

double nearestRank(const std::vector<double>& sorted, double fraction)
{
    // Ranks count from 1: for 10 values, 0.99 gives ceil(9.9) = 10, so index 9, and 0.5 gives
    // index 4. `sorted` must not be empty, or size() - 1 wraps.
    const size_t rank = static_cast<size_t>(std::ceil(fraction * sorted.size()));
    return sorted[std::min(sorted.size() - 1, rank == 0 ? 0 : rank - 1)];
}

} // namespace

FrameFigures frameFigures(std::vector<double> milliseconds, double limitMs)
{
    FrameFigures figures;
    figures.frames = milliseconds.size();
    if (milliseconds.empty())
        return figures;
    std::sort(milliseconds.begin(), milliseconds.end());
    figures.medianMs = nearestRank(milliseconds, 0.5);
    figures.p99Ms = nearestRank(milliseconds, 0.99);
    figures.overLimit =
        static_cast<size_t>(milliseconds.end() - std::upper_bound(milliseconds.begin(), milliseconds.end(), limitMs));
    figures.overShare = static_cast<double>(figures.overLimit) / static_cast<double>(figures.frames);
    return figures;
}

} // namespace check
