# The fuzz build (CHECKPASS_FUZZ): clang, with every object of the project instrumented for
# libFuzzer's coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer; the
# fuzz targets alone link libFuzzer's driver. Index checks of the standard containers are on
# too, so that a read past a vector or span is a finding even where the memory around it
# is valid. The ordinary builds instead replay the targets' corpora (fuzz/).
if(CHECKPASS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CHECKPASS_FUZZ needs clang (CC=clang CXX=clang++); scripts/fuzz.sh "
      "configures it")
  endif()
  if(CHECKPASS_SANITIZE)
    message(FATAL_ERROR "CHECKPASS_FUZZ carries its own sanitizers: leave CHECKPASS_SANITIZE off")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined -D_GLIBCXX_ASSERTIONS
    -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/sanitizer_ignorelist.txt)
  add_link_options(-fsanitize=address,undefined)
  # Instrumented atomics of structures (std::atomic<POINT>) call into libatomic.
  link_libraries(atomic)
endif()
