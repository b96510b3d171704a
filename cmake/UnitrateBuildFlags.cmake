# Compiler flags shared by every unitrate target.

add_library(unitrate_build_flags INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(unitrate_build_flags INTERFACE -Wall -Wextra -Wpedantic)
  if(UNITRATE_WARNINGS_AS_ERRORS)
    target_compile_options(unitrate_build_flags INTERFACE -Werror)
  endif()
elseif(MSVC)
  target_compile_options(unitrate_build_flags INTERFACE /W4 $<$<BOOL:${UNITRATE_WARNINGS_AS_ERRORS}>:/WX>)
endif()

if(UNITRATE_SANITIZE)
  add_compile_options(-fsanitize=${UNITRATE_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${UNITRATE_SANITIZE})
endif()
