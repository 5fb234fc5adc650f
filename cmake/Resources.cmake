# checkpass_embed_resources(TARGET LIST_FILE [DEPENDS targets...])
#
# Compiles the resources named in LIST_FILE into TARGET (an executable), where
# FindResourceW(NULL, ...) finds them. Each line of the list is "TYPE ID FILE"; '#' starts a
# comment line. TYPE is BITMAP (a .bmp; the resource is the file without its 14-byte file
# header), ICON (an .ico; it becomes an RT_GROUP_ICON resource ID with one RT_ICON resource
# per image), MANIFEST, RCDATA, a number (an integer type) or any other word (a named type,
# compared without case: bkres, png, DLL ...). ID is a number or a name. FILE is the rest of
# the line: relative to the list's folder, or absolute; ${VARIABLE} references are expanded
# when CMake runs, and generator expressions such as $<TARGET_FILE:cloudsdk> name build
# outputs (their targets are built first). The resources are embedded again whenever the
# list or any of its files changes. DEPENDS names further targets to build first.

set(CHECKPASS_EMBEDDED_RESOURCES_HEADER
    ${CMAKE_CURRENT_LIST_DIR}/../platform/kernel/embedded_resources.h)
cmake_path(NORMAL_PATH CHECKPASS_EMBEDDED_RESOURCES_HEADER)

function(checkpass_embed_resources TARGET LIST_FILE)
  cmake_parse_arguments(PARSE_ARGV 2 EMBED "" "" "DEPENDS")
  if(EMBED_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "checkpass_embed_resources: unknown arguments ${EMBED_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(list_path "${LIST_FILE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(list_dir "${list_path}" DIRECTORY)
  if(NOT EXISTS "${list_path}")
    message(FATAL_ERROR "checkpass_embed_resources: no resource list ${list_path}")
  endif()
  # A changed list changes the build rule: run CMake again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${list_path}")

  file(STRINGS "${list_path}" lines)
  set(tool_arguments)
  set(file_dependencies)
  set(target_dependencies ${EMBED_DEPENDS})
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$")
      message(FATAL_ERROR "checkpass_embed_resources: ${list_path}: not TYPE ID FILE: ${line}")
    endif()
    set(type "${CMAKE_MATCH_1}")
    set(id "${CMAKE_MATCH_2}")
    set(path "${CMAKE_MATCH_3}")
    if(path MATCHES "^\"(.*)\"$")
      set(path "${CMAKE_MATCH_1}")
    endif()
    string(CONFIGURE "${path}" path)
    if(path MATCHES "^\\$<")
      # A build output: build its target first.
      string(REGEX MATCHALL "\\$<TARGET_[A-Z_]*FILE[A-Z_]*:([^>]+)>" named "${path}")
      foreach(expression IN LISTS named)
        string(REGEX REPLACE "^\\$<[A-Z_]+:([^>]+)>$" "\\1" producer "${expression}")
        list(APPEND target_dependencies ${producer})
      endforeach()
    elseif(NOT IS_ABSOLUTE "${path}")
      set(path "${list_dir}/${path}")
    endif()
    list(APPEND tool_arguments "${type}" "${id}" "${path}")
    list(APPEND file_dependencies "${path}")
  endforeach()

  string(MAKE_C_IDENTIFIER "checkpass_resources_${TARGET}" symbol)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_resources.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND embed_resources --output "${output}" --header "${CHECKPASS_EMBEDDED_RESOURCES_HEADER}"
            --symbol "${symbol}" ${tool_arguments}
    DEPENDS embed_resources "${list_path}" ${file_dependencies} ${target_dependencies}
    COMMENT "Embedding the resources of ${TARGET}"
    VERBATIM)
  target_sources(${TARGET} PRIVATE "${output}")
endfunction()
