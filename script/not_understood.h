// What a script machine met and did not understand: counted once for each place in the code (a
// loop or a handler run every frame meets the same call again and again), with a few names kept
// for reports.
#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tovarel {

class NotUnderstood {
public:
    // `place`: where in the bytecode it was met.
    void note(const void* place, const std::string& what) {
        if (places_.size() >= kMostPlaces || !places_.emplace(place, what).second)
            return;
        ++count_;
        if (names_.size() < kNamesKept && std::find(names_.begin(), names_.end(), what) == names_.end())
            names_.push_back(what);
    }
    std::size_t count() const { return count_; }
    const std::vector<std::string>& names() const { return names_; }

private:
    static constexpr std::size_t kNamesKept = 8;
    static constexpr std::size_t kMostPlaces = 100000;

    std::set<std::pair<const void*, std::string>> places_;
    std::vector<std::string> names_;
    std::size_t count_ = 0;
};

} // namespace tovarel
