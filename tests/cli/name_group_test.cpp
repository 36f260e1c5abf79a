// Sources that may write files of the same name share a root, so one job converts them in order
// and every run (--jobs 1 or many) names every file alike.
#include "cli/name_group.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tovarel {
namespace {

// Every name the outputs of a source named `name` can take, within small numbers: its lone sound,
// its numbered sounds, and either with a suffix where the name was taken.
std::set<std::string> outputNames(const std::string& name) {
    std::set<std::string> names;
    std::vector<std::string> bases{name};
    for (int sound = 1; sound <= 12; ++sound) {
        char number[8];
        std::snprintf(number, sizeof number, "_%03d", sound);
        bases.push_back(name + number);
    }
    for (const std::string& base : bases) {
        names.insert(base);
        for (int taken = 1; taken <= 3; ++taken)
            names.insert(base + "_" + std::to_string(taken));
    }
    return names;
}

bool compete(const std::string& a, const std::string& b) {
    const std::set<std::string> first = outputNames(a);
    for (const std::string& name : outputNames(b)) {
        if (first.count(name))
            return true;
    }
    return false;
}

TEST(OutputNameRootTest, SourcesThatCanShareAnOutputNameShareARoot) {
    const std::vector<std::string> names = {
        "movie", "movie_1", "movie_001", "movie_001_002", "movie_002", "movie_1_1", "movie_12",
        "movies", "movie_", "movie_a", "movie_a_1", "_001", "001", "001_002", "m_0_0_0", "movie__1",
    };
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            if (compete(a, b)) {
                EXPECT_EQ(outputNameRoot(a), outputNameRoot(b)) << a << " and " << b << " can write the same name";
            }
        }
    }
    // And no more than that: names that never compete keep apart, so their jobs run side by side.
    EXPECT_EQ(outputNameRoot("movie_001_002"), "movie");
    EXPECT_EQ(outputNameRoot("movie_a_1"), "movie_a");
    EXPECT_EQ(outputNameRoot("movie_"), "movie_");
    EXPECT_EQ(outputNameRoot("movie__1"), "movie_");
    EXPECT_EQ(outputNameRoot("001_002"), "001");
    EXPECT_EQ(outputNameRoot("_001"), "");
    EXPECT_NE(outputNameRoot("movies"), outputNameRoot("movie"));
}

} // namespace
} // namespace tovarel
