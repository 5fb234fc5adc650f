if(CHECKPASS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # GCC's maybe-uninitialized analysis gives false alarms on instrumented optimised code
  # (std::regex and std::function internals among them); the normal build keeps the warning.
  add_compile_options(-Wno-maybe-uninitialized)
endif()
