# Runs one linter on the package's files and passes only when the linter
# exits with 0 and, with QUIET set, prints nothing either (some linters exit
# with 0 on warnings). Run with cmake -P; needs TOOL (the program's path, or
# empty when it was not found), PACKAGE (the Debian package that has it) and
# ARGS (its arguments, a list).
foreach(var TOOL PACKAGE ARGS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
if(NOT TOOL OR NOT EXISTS "${TOOL}")
  message(FATAL_ERROR "the linter is not installed: install ${PACKAGE} "
                      "(scripts/install-deps.sh) and configure again")
endif()
execute_process(COMMAND ${TOOL} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed (${rc})")
endif()
if(QUIET AND NOT "${out}${err}" STREQUAL "")
  message(FATAL_ERROR "${TOOL} reported the messages above")
endif()
