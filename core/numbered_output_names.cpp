// Numbered output names.
#include "core/numbered_output_names.h"

#include "platform/file_system.h"

namespace tovarel {

std::string numberedOutputName(std::string_view base, int number, std::string_view extension) {
    std::string name(base);
    if (number > 0)
        name += "_" + std::to_string(number);
    name += extension;
    return name;
}

std::string firstFreeNumberedName(std::string_view base, std::string_view extension) {
    for (int number = 0;; ++number) {
        std::string name = numberedOutputName(base, number, extension);
        if (!platform::fileExists(name))
            return name;
    }
}

} // namespace tovarel
