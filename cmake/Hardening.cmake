# The hardening Debian builds its programs with: checked buffer functions where the optimiser can
# see the sizes, and relocations made read-only before the program starts.
if(NOT TOVAREL_FUZZ AND NOT TOVAREL_SANITIZE)
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
add_link_options(LINKER:-z,relro LINKER:-z,now)
