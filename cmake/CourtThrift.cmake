# court_thrift_library(NAME IDL file OUTPUT dir SOURCES generated.cpp ... HEADERS generated.h ...):
# compiles the IDL with the Thrift compiler at build time into ${CMAKE_BINARY_DIR}/generated/<dir> and
# builds the generated sources as their own library, without our warning flags.
function(court_thrift_library name)
  cmake_parse_arguments(ARG "" "IDL;OUTPUT" "SOURCES;HEADERS" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/generated/${ARG_OUTPUT})
  set(files)
  foreach(f IN LISTS ARG_SOURCES ARG_HEADERS)
    list(APPEND files ${out}/${f})
  endforeach()
  set(sources)
  foreach(f IN LISTS ARG_SOURCES)
    list(APPEND sources ${out}/${f})
  endforeach()
  get_filename_component(idl ${ARG_IDL} ABSOLUTE)
  add_custom_command(
    OUTPUT ${files}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${THRIFT_COMPILER} --gen cpp:no_skeleton,moveable_types -out ${out} ${idl}
    DEPENDS ${idl}
    COMMENT "Compiling ${ARG_IDL} with the Thrift compiler"
    VERBATIM)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/generated ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC PkgConfig::THRIFT)
  target_compile_options(${name} PRIVATE -w)
endfunction()
