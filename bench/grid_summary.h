// What the benchmark makes of the grid: the console report as usual, plus the
// median time of every grid case, the ratios between the ways of updating, and
// a CSV file for the plot.
#pragma once

#include "update_grid.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Talvine::Bench {

struct GridResult {
    GridCase gridCase;
    double milliseconds; // per update: the median over repetitions, or the one run
    long repetitions;
};

// The console reporter, which also keeps the grid cases' times as they arrive.
class GridReporter : public benchmark::ConsoleReporter {
public:
    explicit GridReporter(std::map<std::string, GridCase> cases);

    void ReportRuns(const std::vector<Run>& runs) override;

    // The measured grid cases in grid order.
    std::vector<GridResult> results() const;

private:
    std::map<std::string, GridCase> cases;
    std::map<std::string, GridResult> single;  // one run without repetitions
    std::map<std::string, GridResult> medians; // the median aggregate of repetitions
};

// For every grid point: the time of each method, the fused pass's speed-up over
// the reference passes and its time over the read-write loop's; then the aims.
void printRatios(std::FILE* out, const std::vector<GridResult>& results);

// One line per grid case: method, walls, particles, ms per update, particles
// per second, repetitions, device. Throws std::runtime_error if it cannot write.
void writeCsv(const std::string& path, const std::vector<GridResult>& results, const std::string& device);

} // namespace Talvine::Bench
