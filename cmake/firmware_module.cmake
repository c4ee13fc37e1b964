# firmware_module(NAME SOURCES...): an object library of firmware sources, compiled for the
# board in the arm build and against the register seam's host form in the host build.
function(firmware_module name)
  add_library(${name} OBJECT ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(NOT GPS_TARGET_BUILD)
    target_compile_definitions(${name} PUBLIC ${GPS_HOST_DEFINES})
  endif()
endfunction()
