# Project-wide warning flags; warnings become errors when TOVAREL_WERROR is on (CI sets it).
add_library(tovarel_warnings INTERFACE)
target_compile_options(tovarel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2
  -Wimplicit-fallthrough -Wmissing-declarations -Wundef)
if(TOVAREL_WERROR)
  target_compile_options(tovarel_warnings INTERFACE -Werror)
endif()
# GCC 12 reports out-of-bounds accesses inside inlined std::vector insertions that cannot happen
# and overlapping copies inside std::string (GCC bugs 105545, 105651, 107852); the sanitizer
# builds check real bounds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tovarel_warnings INTERFACE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow -Wno-restrict)
endif()
