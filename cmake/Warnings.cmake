# Warnings for every target of the project; -Werror when asked (CI and the test script ask).
add_compile_options(-Wall -Wextra -Wpedantic -Wno-unused-parameter -Wshadow
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(CHECKPASS_WERROR)
  add_compile_options(-Werror)
endif()
