// Names of a single output (an FLV track, a soundtrack): the base path itself, then "_1", "_2", ...
#pragma once

#include <string>
#include <string_view>

namespace tovarel {

// "%s_%d%s": "clip" + 2 + ".mp3" gives "clip_2.mp3"; number 0 stands for the bare name.
std::string numberedOutputName(std::string_view base, int number, std::string_view extension);

// The bare name when no file or folder of that name exists, else the first free numbered name.
std::string firstFreeNumberedName(std::string_view base, std::string_view extension);

// A name a movie gives as part of a file name: the characters file systems refuse or treat
// specially (/ \ : * ? " < > | and control characters) become "_", and so does a name of only
// dots; at most 128 bytes are kept.
std::string safeFileNamePart(std::string_view name);

} // namespace tovarel
