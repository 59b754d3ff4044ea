#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the benchmark programs share: every measure of a program is taken once
// per round, and the rounds are repeated, so that a disturbance of the
// machine falls on all of them alike; each is then reported as the median of
// its rounds, beside its floor and the ratio to it.
namespace dovrenta::bench {

// How many rounds a program runs: 11, or the number given as its first argument.
inline int roundsFrom(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
    return rounds > 0 ? rounds : 11;
}

// The 95th percentile of a benchmark's repetitions, for ComputeStatistics.
inline double percentile95(const std::vector<double>& values)
{
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0
                          : sorted[std::min(sorted.size() - 1, std::size_t(double(sorted.size()) * 0.95))];
}

inline double millisecondsOf(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

class Samples {
public:
    void add(const std::string& measure, double milliseconds) { samples_[measure].push_back(milliseconds); }

    double median(const std::string& measure) const
    {
        std::vector<double> values = samples_.at(measure);
        std::sort(values.begin(), values.end());
        const std::size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }

    std::size_t rounds(const std::string& measure) const { return samples_.at(measure).size(); }

private:
    std::map<std::string, std::vector<double>> samples_;
};

// One line: the measure's median, and with a floor the floor's and the ratio.
inline void report(const char* what, double milliseconds, std::optional<double> floor = std::nullopt,
    const char* floorName = "floor")
{
    if (floor) {
        std::printf("%-58s %9.2f ms   %s %9.2f ms   ratio %5.2fx\n", what, milliseconds, floorName, *floor,
            milliseconds / *floor);
    } else {
        std::printf("%-58s %9.2f ms\n", what, milliseconds);
    }
    std::fflush(stdout);
}

} // namespace dovrenta::bench
