// Fuzz target: ABC data read whole or refused, never read past its end, never a table larger
// than its bytes could hold.
#include "script/abc_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = tovarel::abc::readAbcFile(std::span(data, size));
    if (file) {
        if (file->instances.size() != file->classes.size())
            std::abort();
        for (const tovarel::abc::Method& method : file->methods)
            if (method.body && *method.body >= file->bodies.size())
                std::abort();
    }
    return 0;
}
