# Builds each probe of the layering table (tests/CMakeLists.txt): KIND:TARGET:HEADER. A linked
# probe must compile; an unlinked one must fail, and fail because its header is not found.
foreach(probe ${PROBES})
  string(REPLACE ":" ";" parts "${probe}")
  list(GET parts 0 kind)
  list(GET parts 1 target)
  list(GET parts 2 header)
  execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${target}
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(kind STREQUAL "linked")
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${target}: a header of a linked library did not compile:\n${output}")
    endif()
  elseif(status EQUAL 0)
    message(FATAL_ERROR "${target}: ${header} was included without an error, though its library is not linked.")
  elseif(NOT output MATCHES "${header}: No such file or directory")
    message(FATAL_ERROR "${target}: the unlinked probe failed for another reason:\n${output}")
  endif()
endforeach()
