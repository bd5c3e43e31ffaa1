// Figures over a series of per-frame costs, for the demo's summary and the
// benchmark: nearest-rank percentiles and the share over a budget.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace frame_statistics {

// Nearest rank; 0 when the series is empty.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size() - 1, rank == 0 ? 0 : rank - 1)];
}

inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

// 0 to 1: how many of the values exceed the budget.
inline double shareOver(const std::vector<double>& values, double budget)
{
    if (values.empty())
        return 0.0;
    const auto over = std::count_if(values.begin(), values.end(), [budget](double v) { return v > budget; });
    return static_cast<double>(over) / static_cast<double>(values.size());
}

} // namespace frame_statistics
