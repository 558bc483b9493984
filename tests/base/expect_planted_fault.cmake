# Runs the comparison against the software type with ties rounded half up: it must fail, and the
# operations that meet ties, and the texts next to rounding boundaries, must be among the
# failures.
execute_process(COMMAND ${PROGRAM} --gtest_filter=${FILTER} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the comparison passed with ties rounded half up:\n${output}")
endif()
foreach(test SoftwareAgainstX87.Addition SoftwareAgainstX87.Subtraction
             SoftwareAgainstX87.Multiplication TextsAgainstX87.NextToRoundingBoundaries)
  if(NOT output MATCHES "FAILED  \\] ${test}")
    message(FATAL_ERROR "the planted fault went unseen in ${test}:\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "\\[  FAILED  \\] [A-Za-z0-9_/.]+" failed "${output}")
list(REMOVE_DUPLICATES failed)
string(REPLACE ";" "\n" failed "${failed}")
message(STATUS "the planted fault was caught:\n${failed}")
