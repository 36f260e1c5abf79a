// Numbered output names.
#include "core/numbered_output_names.h"

#include "platform/file_system.h"

namespace tovarel {

std::string numberedOutputName(std::string_view base, int number, std::string_view extension) {
    std::string name(base);
    // Only positive numbers are appended, so 0 and any negative number give the bare name.
    if (number > 0)
        name += "_" + std::to_string(number);
    name += extension;
    return name;
}

std::string firstFreeNumberedName(std::string_view base, std::string_view extension) {
    // Tries names in order until one does not exist; a name taken afterwards is handled by
    // claimNewFile.
    for (int number = 0;; ++number) {
        std::string name = numberedOutputName(base, number, extension);
        if (!platform::fileExists(name))
            return name;
    }
}

std::string safeFileNamePart(std::string_view name) {
    constexpr std::size_t kMostBytes = 128;
    std::string safe;
    for (const char c : name.substr(0, kMostBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        // The comparison is done per byte, so the bytes of multibyte characters, all at 0x80 and
        // above, are kept.
        const bool refused = byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
        safe.push_back(refused ? '_' : c);
    }
    // An empty name, ".", ".." or any run of dots also becomes "_".
    if (safe.find_first_not_of('.') == std::string::npos)
        safe = "_";
    return safe;
}

} // namespace tovarel
