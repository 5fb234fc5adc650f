# checkpass_generated_files(TARGET TOOL tool DIR folder FILES names... COMMENT text)
#
# Pictures and other files a tool of this build writes at build time: runs TOOL with DIR as
# its one argument whenever the tool changes, expecting it to write FILES (names relative to
# DIR), and adds the custom TARGET that the users of those files depend on.

function(checkpass_generated_files TARGET)
  cmake_parse_arguments(PARSE_ARGV 1 GENERATED "" "TOOL;DIR;COMMENT" "FILES")
  if(GENERATED_UNPARSED_ARGUMENTS OR NOT GENERATED_TOOL OR NOT GENERATED_DIR
     OR NOT GENERATED_FILES)
    message(FATAL_ERROR "checkpass_generated_files: TOOL, DIR and FILES are needed")
  endif()
  set(outputs ${GENERATED_FILES})
  list(TRANSFORM outputs PREPEND ${GENERATED_DIR}/)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}
    COMMAND ${GENERATED_TOOL} ${GENERATED_DIR}
    DEPENDS ${GENERATED_TOOL}
    COMMENT "${GENERATED_COMMENT}"
    VERBATIM)
  add_custom_target(${TARGET} DEPENDS ${outputs})
endfunction()
