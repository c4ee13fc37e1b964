# firmware_module(NAME SOURCES... [OPTION_DEFINES DEFINITIONS...]): an object library of firmware
# sources, compiled for the board in the arm build and against the register seam's host form in
# the host build, with the build options' definitions (cmake/build_options.cmake): the build's
# own, or those given.
function(firmware_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "" OPTION_DEFINES)
  if(NOT DEFINED module_OPTION_DEFINES)
    set(module_OPTION_DEFINES ${GPS_OPTION_DEFINES})
  endif()
  add_library(${name} OBJECT ${module_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PUBLIC ${module_OPTION_DEFINES})
  if(NOT GPS_TARGET_BUILD)
    target_compile_definitions(${name} PUBLIC ${GPS_HOST_DEFINES})
  endif()
endfunction()
