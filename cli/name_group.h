// Which sources may write files of the same name, so that parallel jobs convert them in order.
#pragma once

#include <string>
#include <string_view>

namespace tovarel {

// The part of a source's name (without folder and extension) that all the names its outputs can
// take start with: the name without every trailing "_<digits>". A source's outputs are named
// "<name>", "<name>_<number>" and, where a name is taken, "..._<n>", so two sources can only
// compete for a name when this part is the same ("movie_001" and "movie_001_002" both give
// "movie": the second sound of the first and the only sound of the second are both
// "movie_001_002").
std::string outputNameRoot(std::string_view name);

} // namespace tovarel
