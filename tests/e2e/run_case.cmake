# Runs one end-to-end case: cmake -DVEXA=... -DCASE_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -P run_case.cmake
foreach(var VEXA CASE_DIR WORK_DIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${CASE_DIR}/ DESTINATION ${WORK_DIR})

# Reads a file of the case, or gives the empty text when it does not exist.
function(read_case_file name out)
  if(EXISTS ${CASE_DIR}/${name})
    file(READ ${CASE_DIR}/${name} text)
  else()
    set(text "")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

read_case_file(args args_text)
string(REPLACE "@SRC@" "${SOURCE_DIR}" args_text "${args_text}")
string(REGEX REPLACE "\n$" "" args_text "${args_text}")
if(args_text STREQUAL "")
  set(args "")
else()
  string(REPLACE "\n" ";" args "${args_text}")
endif()

execute_process(COMMAND ${VEXA} ${args}
                WORKING_DIRECTORY ${WORK_DIR}
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err
                RESULT_VARIABLE code)

read_case_file(expected_stdout want_out)
read_case_file(expected_stderr want_err)
read_case_file(expected_exit want_code)
string(STRIP "${want_code}" want_code)
if(want_code STREQUAL "")
  set(want_code 0)
endif()

set(failures "")
if(NOT code STREQUAL want_code)
  string(APPEND failures "exit code: expected ${want_code}, got ${code}\n")
endif()
# expected_stdout_regex, when present, replaces expected_stdout: for output that grows with the
# program (such as how many built-in files there are).
read_case_file(expected_stdout_regex want_out_regex)
string(REGEX REPLACE "\n$" "" want_out_regex "${want_out_regex}")
if(NOT want_out_regex STREQUAL "")
  if(NOT out MATCHES "^${want_out_regex}\n$")
    string(APPEND failures "standard output does not match ^${want_out_regex}$:\n${out}---\n")
  endif()
elseif(NOT out STREQUAL want_out)
  file(WRITE ${WORK_DIR}/actual_stdout "${out}")
  string(APPEND failures "standard output differs (see ${WORK_DIR}/actual_stdout):\n--- expected\n${want_out}--- got\n${out}---\n")
endif()
if(NOT err STREQUAL want_err)
  file(WRITE ${WORK_DIR}/actual_stderr "${err}")
  string(APPEND failures "standard error differs (see ${WORK_DIR}/actual_stderr):\n--- expected\n${want_err}--- got\n${err}---\n")
endif()

# expected_files: paths, one a line, that the run must have created below the work folder.
read_case_file(expected_files files_text)
string(REGEX REPLACE "\n$" "" files_text "${files_text}")
if(NOT files_text STREQUAL "")
  string(REPLACE "\n" ";" files "${files_text}")
  foreach(f ${files})
    if(NOT EXISTS ${WORK_DIR}/${f})
      string(APPEND failures "missing file: ${f}\n")
    endif()
  endforeach()
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
