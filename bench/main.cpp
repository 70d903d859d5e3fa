// The headless benchmark, on Google Benchmark: the device's costs, whole rooms,
// and the grid of field updates (library passes and host loops side by side),
// followed by the grid's ratios. Google Benchmark's own flags apply
// (--benchmark_filter, --benchmark_repetitions, ...); --csv=PATH also writes
// the grid's medians to PATH.
#include "device_bench.h"
#include "grid_summary.h"
#include "room_bench.h"
#include "update_grid.h"

#include <talvineCL.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string csvPath;
    for (int k = 1; k < argc; ++k) {
        const std::string_view argument = argv[k];
        if (argument.starts_with("--csv=") && argument.size() > 6) {
            csvPath = argument.substr(6);
        } else {
            std::fprintf(stderr, "%s: unknown argument '%s' (besides Google Benchmark's flags: --csv=PATH)\n", argv[0],
                         argv[k]);
            return 1;
        }
    }
    try {
        // Making the queue here also reports a missing device before anything runs.
        const std::string device = Talvine::deviceName();
        std::printf("device: %s\n", device.c_str());
        benchmark::AddCustomContext("device", device);

        Talvine::Bench::registerDeviceBenchmarks();
        Talvine::Bench::registerRoomBenchmarks();
        Talvine::Bench::GridReporter reporter(Talvine::Bench::registerUpdateGrid());
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();

        const auto results = reporter.results();
        std::printf("\ndevice: %s\n", device.c_str());
        Talvine::Bench::printRatios(stdout, results);
        if (!csvPath.empty()) {
            Talvine::Bench::writeCsv(csvPath, results, device);
            std::printf("grid written to %s\n", csvPath.c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
    return 0;
}
