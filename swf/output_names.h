// Names of the files extracted from an SWF movie: the base path, "_" and a number of three or more digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovarel {

// "%s_%03d%s": "movie" + 7 + ".mp3" gives "movie_007.mp3"; numbers grow to four digits after 999.
std::string swfOutputName(std::string_view base, std::int32_t number, std::string_view extension);

// The first name from `nextNumber` on whose file or folder does not exist yet. Every name tried
// uses up its number: `nextNumber` ends one past the returned name's number.
std::string nextFreeSwfOutputName(std::string_view base, std::int32_t& nextNumber, std::string_view extension);

// The base of the files of an event sound the movie exports as `name`, with the characters file
// names cannot hold replaced: "movie" and "boom/bang?" give "movie_boom_bang_".
std::string exportedSoundBase(std::string_view base, std::string_view name);

} // namespace tovarel
