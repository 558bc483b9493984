# mcarea-cli --threads K: the same S and M for every K, and K outside 1 ... 256 refused. N is
# large enough for the run to be split into several slices.
# usage: cmake -DCLI=path/to/mcarea-cli -P cli_threads_test.cmake
function(run_cli out_var code_var)
  execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE code)
  # The time line differs from run to run.
  string(REGEX REPLACE "time: [^\n]*\n" "" out "${out}")
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${code_var} "${code}" PARENT_SCOPE)
endfunction()

run_cli(single code --seed 7 --threads 1 --stats 20000001)
if(NOT code EQUAL 0 OR NOT single MATCHES "M: [0-9]+")
  message(FATAL_ERROR "one thread: exit ${code}, output:\n${single}")
endif()
foreach(threads 2 5 256)
  run_cli(many code --seed 7 --threads=${threads} --stats 20000001)
  if(NOT code EQUAL 0 OR NOT many STREQUAL single)
    message(FATAL_ERROR "${threads} threads gave\n${many}\nnot\n${single}")
  endif()
endforeach()
foreach(bad 0 257 -1 x 1.5 "")
  run_cli(out code --threads=${bad} 10)
  if(NOT code EQUAL 2)
    message(FATAL_ERROR "--threads=${bad} gave exit ${code}, not 2")
  endif()
endforeach()
