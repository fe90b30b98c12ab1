# Builds the two probes of tests/layering: the one that includes only headers of linked libraries
# must compile, and the one that includes a header of a library it does not link must fail to find it.
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target layering_linked
  RESULT_VARIABLE linked_status OUTPUT_VARIABLE linked_output ERROR_VARIABLE linked_output)
if(NOT linked_status EQUAL 0)
  message(FATAL_ERROR "The probe that includes only linked libraries did not compile:\n${linked_output}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target layering_unlinked
  RESULT_VARIABLE unlinked_status OUTPUT_VARIABLE unlinked_output ERROR_VARIABLE unlinked_output)
if(unlinked_status EQUAL 0)
  message(FATAL_ERROR "A header of a library that is not linked was included without an error.")
endif()
if(NOT unlinked_output MATCHES "store/library_store.hpp: No such file or directory")
  message(FATAL_ERROR "The unlinked probe failed for another reason:\n${unlinked_output}")
endif()
