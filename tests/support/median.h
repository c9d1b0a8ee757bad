// The median the benchmark programs report of repeated measurements.
#ifndef VANTRI_TESTS_SUPPORT_MEDIAN_H
#define VANTRI_TESTS_SUPPORT_MEDIAN_H

#include <algorithm>
#include <vector>

// The middle of values once sorted; of an even count the mean of the two
// middle ones. -1 when there are none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    size_t half = values.size() / 2;
    return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

#endif
