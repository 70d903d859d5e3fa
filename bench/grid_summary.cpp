// The grid's summary: medians out of the reporter's runs, ratios, CSV.
#include "grid_summary.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace Talvine::Bench {

// Colours only on a terminal: a file or a pipe gets plain text.
GridReporter::GridReporter(std::map<std::string, GridCase> cases_)
    : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular), cases(std::move(cases_))
{
}

void GridReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        const auto found = cases.find(run.run_name.function_name);
        if (found == cases.end() || run.error_occurred)
            continue;
        const double milliseconds = run.GetAdjustedRealTime() *
                                    benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                    benchmark::GetTimeUnitMultiplier(run.time_unit);
        const GridResult result{found->second, milliseconds, static_cast<long>(run.repetitions)};
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
            medians.insert_or_assign(found->first, result);
        else if (run.run_type == Run::RT_Iteration)
            single.insert_or_assign(found->first, result);
    }
}

std::vector<GridResult> GridReporter::results() const
{
    std::vector<GridResult> ordered;
    for (const std::size_t walls : gridWalls) {
        for (const std::size_t particles : gridParticles) {
            for (const auto& [name, c] : cases) {
                if (c.walls != walls || c.particles != particles)
                    continue;
                if (const auto median = medians.find(name); median != medians.end())
                    ordered.push_back(median->second);
                else if (const auto one = single.find(name); one != single.end())
                    ordered.push_back(one->second);
            }
        }
    }
    return ordered;
}

namespace {

std::optional<double> timeOf(const std::vector<GridResult>& results, Method method, std::size_t walls,
                             std::size_t particles)
{
    for (const GridResult& r : results)
        if (r.gridCase.method == method && r.gridCase.walls == walls && r.gridCase.particles == particles)
            return r.milliseconds;
    return std::nullopt;
}

std::optional<double> factor(std::optional<double> slower, std::optional<double> faster)
{
    if (slower && faster)
        return *slower / *faster;
    return std::nullopt;
}

void printCell(std::FILE* out, std::optional<double> value, const char* format)
{
    if (value)
        std::fprintf(out, format, *value);
    else
        std::fprintf(out, " %11s", "-");
}

} // namespace

void printRatios(std::FILE* out, const std::vector<GridResult>& results)
{
    std::fprintf(out, "\nms per update (median); the fused pass against the others\n");
    std::fprintf(out, "%6s %10s", "walls", "particles");
    for (const Method method : methods)
        std::fprintf(out, " %11.*s", static_cast<int>(methodName(method).size()), methodName(method).data());
    std::fprintf(out, " %11s %11s\n", "x reference", "/ readwrite");
    for (const std::size_t walls : gridWalls) {
        for (const std::size_t particles : gridParticles) {
            std::fprintf(out, "%6zu %10zu", walls, particles);
            for (const Method method : methods)
                printCell(out, timeOf(results, method, walls, particles), " %11.3f");
            const std::optional<double> fused = timeOf(results, Method::fused, walls, particles);
            printCell(out, factor(timeOf(results, Method::reference, walls, particles), fused), " %10.2fx");
            printCell(out, factor(fused, timeOf(results, Method::readWrite, walls, particles)), " %10.1fx");
            std::fprintf(out, "\n");
        }
    }

    std::fprintf(out, "\nat 24 walls, the fused pass:\n");
    const std::optional<double> million = timeOf(results, Method::fused, 24, 1'000'000);
    printCell(out, million, " %8.3f ms");
    std::fprintf(out, " per update of 1M particles (aim: at most 2.5 ms)\n");
    printCell(out, factor(timeOf(results, Method::reference, 24, 1'000'000), million), " %10.2fx");
    std::fprintf(out, " the reference passes' speed at 1M (aim: at least 4x)\n");
    printCell(out, factor(million, timeOf(results, Method::readWrite, 24, 1'000'000)), " %10.1fx");
    std::fprintf(out, " the read-write loop's time at 1M (aim: at most 40x)\n");
    const std::optional<double> tenMillion = timeOf(results, Method::fused, 24, 10'000'000);
    printCell(out, tenMillion, " %8.3f ms");
    std::fprintf(out, " per update of 10M particles (aim: at most 25 ms)\n");
    printCell(out, factor(tenMillion, timeOf(results, Method::readWrite, 24, 10'000'000)), " %10.1fx");
    std::fprintf(out, " the read-write loop's time at 10M (aim: at most 13x)\n");
    std::fprintf(out, "at 10k particles x 2,000 walls, the fused pass:\n");
    printCell(out, timeOf(results, Method::fused, 2'000, 10'000), " %8.3f ms");
    std::fprintf(out, " per update (aim: at most 6 ms)\n");
    std::fflush(out);
}

void writeCsv(const std::string& path, const std::vector<GridResult>& results, const std::string& device)
{
    std::ofstream csv(path);
    csv << "method,walls,particles,ms_per_update,particles_per_second,repetitions,device\n";
    std::string quotedDevice = "\"";
    for (const char c : device)
        quotedDevice += c == '"' ? std::string("\"\"") : std::string(1, c);
    quotedDevice += '"';
    for (const GridResult& r : results) {
        csv << methodName(r.gridCase.method) << ',' << r.gridCase.walls << ',' << r.gridCase.particles << ','
            << r.milliseconds << ',' << static_cast<double>(r.gridCase.particles) / (r.milliseconds / 1000.0) << ','
            << r.repetitions << ',' << quotedDevice << '\n';
    }
    csv.close();
    if (!csv)
        throw std::runtime_error("could not write " + path);
}

} // namespace Talvine::Bench
