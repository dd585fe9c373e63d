#pragma once

#include <algorithm>
#include <vector>

namespace dromak::bench {

// The median of the measured runs; 0 when nothing was measured.
inline double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

} // namespace dromak::bench
