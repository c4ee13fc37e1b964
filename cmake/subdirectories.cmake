# add_listed_subdirectories(PATTERN): adds, in sorted order, every directory matching PATTERN
# (relative to the current source directory) that has a CMakeLists.txt of its own, so a new
# suite, benchmark or part of the virtual board joins the build by existing.
function(add_listed_subdirectories pattern)
  file(GLOB candidates LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  foreach(dir IN LISTS candidates)
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
