// Names of the files extracted from an SWF movie.
#include "swf/output_names.h"

#include "core/numbered_output_names.h"
#include "platform/file_system.h"

#include <cstdio>

namespace tovarel {

std::string swfOutputName(std::string_view base, std::int32_t number, std::string_view extension) {
    // The 16-byte buffer holds "_" and any int32 in decimal, the longest being "_-2147483648" at
    // 12 characters plus the terminator, so snprintf never truncates the number.
    char digits[16];
    std::snprintf(digits, sizeof digits, "_%03d", number);
    std::string name;
    name.reserve(base.size() + 16 + extension.size());
    name.append(base).append(digits).append(extension);
    return name;
}

std::string nextFreeSwfOutputName(std::string_view base, std::int32_t& nextNumber, std::string_view extension) {
    for (;;) {
        // The loop has no other exit: it ends only when fileExists reports a free name.
        std::string name = swfOutputName(base, nextNumber++, extension);
        if (!platform::fileExists(name))
            return name;
    }
}

std::string exportedSoundBase(std::string_view base, std::string_view name) {
    // Only the sound's name goes through safeFileNamePart; base is appended as given.
    return std::string(base) + "_" + safeFileNamePart(name);
}

} // namespace tovarel
