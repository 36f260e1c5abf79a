# Project-wide warning flags; warnings become errors when TOVAREL_WERROR is on (CI sets it).
add_library(tovarel_warnings INTERFACE)
target_compile_options(tovarel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-qual -Wformat=2
  -Wimplicit-fallthrough -Wmissing-declarations -Wundef)
if(TOVAREL_WERROR)
  target_compile_options(tovarel_warnings INTERFACE -Werror)
endif()
