// Which sources may write files of the same name.
#include "cli/name_group.h"

namespace tovarel {

std::string outputNameRoot(std::string_view name) {
    for (;;) {
        const std::size_t underscore = name.find_last_of('_');
        if (underscore == std::string_view::npos || underscore + 1 == name.size() ||
            name.find_first_not_of("0123456789", underscore + 1) != std::string_view::npos)
            return std::string(name);
        name.remove_suffix(name.size() - underscore);
    }
}

} // namespace tovarel
