// Host figures measured over several rounds: each round's value kept, printed, and summed up as
// the best and the median. On a shared machine one run can take twice as long as the next, so
// a figure shows both what the code can do (the best) and what a run usually takes (the median).
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline constexpr int host_rounds = 5;

// Host seconds of one measurement, one value a round.
class Rounds {
  public:
    void add(double seconds) { values_.push_back(seconds); }
    double best() const { return *std::min_element(values_.begin(), values_.end()); }
    double median() const {
        std::vector<double> sorted = values_;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    // Each round's value, as `format` prints what `shown` makes of its seconds, in the order
    // measured.
    template <class Shown> std::string each(const char* format, Shown shown) const {
        std::string text;
        for (const double v : values_) {
            char one[32];
            std::snprintf(one, sizeof one, format, shown(v));
            text += (text.empty() ? "" : " ") + std::string(one);
        }
        return text;
    }

  private:
    std::vector<double> values_;
};

} // namespace bench
