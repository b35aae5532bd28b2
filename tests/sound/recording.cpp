// Listening to what the speaker wrote: stretches of sound, their zero
// crossings, and runs of half-periods of one length, which are the tones.
#include "recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace crawlie {

namespace {

constexpr int kLoud = 1000;  // well above nothing, well below the wave's height

struct Stretch {
    std::int64_t begin, end;
};

std::vector<Stretch> soundStretches(std::span<const std::int16_t> samples, int sampleRate) {
    const std::int64_t gap = sampleRate / 500;
    std::vector<Stretch> stretches;
    std::int64_t n = static_cast<std::int64_t>(samples.size());
    for (std::int64_t i = 0; i < n; ++i) {
        if (std::abs(samples[i]) < kLoud) continue;
        if (!stretches.empty() && i - stretches.back().end < gap) {
            stretches.back().end = i + 1;
        } else {
            stretches.push_back({i, i + 1});
        }
    }
    return stretches;
}

// Zero crossings inside a stretch, to a fraction of a sample.
std::vector<double> crossings(std::span<const std::int16_t> samples, Stretch s) {
    std::vector<double> at;
    for (std::int64_t i = s.begin + 1; i < s.end; ++i) {
        double a = samples[i - 1], b = samples[i];
        if ((a < 0) != (b < 0)) at.push_back(static_cast<double>(i - 1) + a / (a - b));
    }
    return at;
}

// The half-period of a run: the mean of those within 5 % of the median, so a
// half-period shared with a neighbouring tone does not pull it off.
double steadyHalfPeriod(const std::vector<double>& at, std::size_t first, std::size_t last) {
    std::vector<double> halves;
    for (std::size_t k = first; k < last; ++k) halves.push_back(at[k + 1] - at[k]);
    std::vector<double> sorted = halves;
    std::sort(sorted.begin(), sorted.end());
    std::size_t n = sorted.size();
    double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    double sum = 0;
    int count = 0;
    for (double h : halves) {
        if (std::abs(h - median) > 0.05 * median) continue;
        sum += h;
        ++count;
    }
    return sum / count;
}

}  // namespace

std::vector<HeardTone> hearTones(std::span<const std::int16_t> samples, int sampleRate) {
    std::vector<HeardTone> tones;
    for (Stretch s : soundStretches(samples, sampleRate)) {
        std::vector<double> at = crossings(samples, s);
        // Runs of half-periods within 20 % of the run's first one. A half-period
        // that straddles two tones belongs to neither and is left out.
        struct Run {
            std::size_t first, last;  // indexes into `at`
        };
        std::vector<Run> runs;
        for (std::size_t k = 0; k + 1 < at.size();) {
            double half = at[k + 1] - at[k];
            std::size_t j = k + 1;
            while (j + 1 < at.size() && std::abs((at[j + 1] - at[j]) - half) <= 0.2 * half) ++j;
            if (j - k >= 3) runs.push_back({k, j});
            k = (j - k >= 3) ? j : k + 1;
        }
        for (std::size_t r = 0; r < runs.size(); ++r) {
            const Run& run = runs[r];
            double hertz = sampleRate / (2 * steadyHalfPeriod(at, run.first, run.last));
            std::int64_t begin =
                r == 0 ? s.begin : std::llround((at[runs[r - 1].last] + at[run.first]) / 2);
            std::int64_t end = r + 1 == runs.size()
                                   ? s.end
                                   : std::llround((at[run.last] + at[runs[r + 1].first]) / 2);
            tones.push_back({begin, end, hertz});
        }
    }
    return tones;
}

bool silent(std::span<const std::int16_t> samples, std::int64_t begin, std::int64_t end) {
    for (std::int64_t i = begin; i < end; ++i)
        if (samples[static_cast<std::size_t>(i)] != 0) return false;
    return true;
}

}  // namespace crawlie
