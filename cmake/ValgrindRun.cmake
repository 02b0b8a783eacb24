# Runs a headless spindora command under valgrind and fails on any memory error or any byte
# definitely lost, printing valgrind's figures either way. The run gets a fresh settings file in
# WORK, so it always starts from a first launch.
# cmake -DVALGRIND=<valgrind> -DWORK=<folder> -DEXPECT_SCENE=<layer> -P ValgrindRun.cmake -- <exe> <args...>
#   EXPECT_SCENE: a scene the run must reach (its JSON line), so the route cannot silently shrink.

set(command)
set(after_dashes FALSE)
foreach(i RANGE 1 ${CMAKE_ARGC})
  if(i EQUAL CMAKE_ARGC)
    break()
  endif()
  if(after_dashes)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_dashes TRUE)
  endif()
endforeach()
if(NOT VALGRIND OR NOT WORK OR NOT command)
  message(FATAL_ERROR "usage: cmake -DVALGRIND=.. -DWORK=.. [-DEXPECT_SCENE=..] -P ValgrindRun.cmake -- <exe> <args...>")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(log "${WORK}/valgrind.log")
execute_process(
  COMMAND "${VALGRIND}" --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite
          "--log-file=${log}" ${command} --settings "${WORK}/settings.txt"
  OUTPUT_FILE "${WORK}/stdout.jsonl"
  ERROR_FILE "${WORK}/stderr.txt"
  RESULT_VARIABLE status)

file(READ "${log}" report)
set(errors "?")
if(report MATCHES "ERROR SUMMARY: ([0-9,]+) errors")
  set(errors "${CMAKE_MATCH_1}")
endif()
set(lost "?")
if(report MATCHES "definitely lost: ([0-9,]+) bytes")
  set(lost "${CMAKE_MATCH_1}")
elseif(report MATCHES "All heap blocks were freed")
  set(lost "0")
endif()
set(heap "")
if(report MATCHES "total heap usage: ([^\n]*)")
  set(heap ", heap: ${CMAKE_MATCH_1}")
endif()
message(STATUS "valgrind: ${errors} errors, ${lost} bytes definitely lost${heap}, exit status ${status}")

set(problems)
if(NOT status EQUAL 0)
  list(APPEND problems "exit status ${status} (1: valgrind found errors or leaks)")
endif()
if(NOT errors STREQUAL "0")
  list(APPEND problems "${errors} errors")
endif()
if(NOT lost STREQUAL "0")
  list(APPEND problems "${lost} bytes definitely lost")
endif()
if(EXPECT_SCENE)
  file(READ "${WORK}/stdout.jsonl" out)
  if(NOT out MATCHES "\"event\":\"scene\",\"scene\":\"${EXPECT_SCENE}\"")
    list(APPEND problems "the run never reached the ${EXPECT_SCENE} scene (output: ${WORK}/stdout.jsonl)")
  endif()
endif()
if(problems)
  list(JOIN problems "; " why)
  message(FATAL_ERROR "valgrind run failed: ${why}\n${report}")
endif()
