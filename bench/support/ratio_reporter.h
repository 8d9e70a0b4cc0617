// ratio_reporter.h: a console reporter that also keeps each benchmark's best time per
// iteration over its repetitions (the run least disturbed by other work on the machine), by
// name and arguments ("median_rows/2"), so a benchmark program can print its results as
// multiples of a yardstick measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.iterations == 0)
                continue;
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty())
                name += "/" + r.run_name.args;
            auto [it, fresh] = best_.emplace(name, seconds);
            if (!fresh && seconds < it->second)
                it->second = seconds;
        }
    }

    // Best seconds per iteration of a benchmark, or 0 when it did not run.
    double best(const std::string &name) const
    {
        auto it = best_.find(name);
        return it == best_.end() ? 0.0 : it->second;
    }

    // Prints every benchmark's best time as a multiple of the yardstick's.
    void print_all_against(const std::string &yardstick, const char *title) const
    {
        const double base = best(yardstick);
        if (base <= 0)
            return;
        std::printf("\n%s (%s: %.3f ms):\n", title, yardstick.c_str(), base * 1e3);
        for (const auto &[name, t] : best_)
            std::printf("  %-36s %7.2f x\n", name.c_str(), t / base);
    }

    // Prints one benchmark's best time as a multiple of another's, when both ran.
    void print_pair(const std::string &name, const std::string &yardstick) const
    {
        const double t = best(name), base = best(yardstick);
        if (t > 0 && base > 0)
            std::printf("  %-36s %7.2f x %s\n", name.c_str(), t / base, yardstick.c_str());
    }

private:
    std::map<std::string, double> best_;
};
