# Runs one end-to-end case: cmake -DVEXA=... -DCASE_DIR=... -DWORK_DIR=... -DSOURCE_DIR=... -P run_case.cmake
# -DEXTRA_ENV=NAME=VALUE[,NAME=VALUE...] sets more variables for the run (switches that must not
# change the output; the count line of VEXA_GC=check is dropped). -DREFERENCE_DIR=... names the
# work folder of the plain run, whose waveform and VCD files this run's must equal byte by byte.
# A variant run (one with EXTRA_ENV) removes its work folder when it passes.
foreach(var VEXA CASE_DIR WORK_DIR SOURCE_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "run_case.cmake needs -D${var}=...")
  endif()
endforeach()

# A code store of the case's own (@STORE@ in EXTRA_ENV), beside the work folder: the case's
# steps run twice, the second time from a fresh copy of the folder with the code the first
# time stored.
set(store_dir ${WORK_DIR}.jit-store)
set(store_passes 1)
if(DEFINED EXTRA_ENV AND EXTRA_ENV MATCHES "@STORE@")
  string(REPLACE "@STORE@" "${store_dir}" EXTRA_ENV "${EXTRA_ENV}")
  file(REMOVE_RECURSE ${store_dir})
  set(store_passes 2)
endif()

macro(fresh_work_folder)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(MAKE_DIRECTORY ${WORK_DIR})
  file(COPY ${CASE_DIR}/ DESTINATION ${WORK_DIR})
endmacro()
fresh_work_folder()

# alone: the case runs a copy of vexa in a folder of its own, without the modules beside it.
set(program ${VEXA})
macro(place_alone)
  if(EXISTS ${CASE_DIR}/alone)
    file(MAKE_DIRECTORY ${WORK_DIR}/solo/x)
    get_filename_component(vexa_name ${program} NAME)
    # A hard link costs no space (the program is large under the sanitizers); a copy elsewhere.
    file(CREATE_LINK ${program} ${WORK_DIR}/solo/x/${vexa_name} COPY_ON_ERROR)
    set(VEXA ${WORK_DIR}/solo/x/${vexa_name})
  endif()
endmacro()
place_alone()

# Reads a file of the case, or gives the empty text when it does not exist.
function(read_case_file name out)
  if(EXISTS ${CASE_DIR}/${name})
    file(READ ${CASE_DIR}/${name} text)
  else()
    set(text "")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# designs: names of design files under designs/ that several cases share, one a line, copied in
# beside the case's own files.
read_case_file(designs designs_text)
string(REGEX REPLACE "\n$" "" designs_text "${designs_text}")
set(designs "")
if(NOT designs_text STREQUAL "")
  string(REPLACE "\n" ";" designs "${designs_text}")
endif()
macro(copy_designs)
  foreach(d ${designs})
    file(COPY ${CMAKE_CURRENT_LIST_DIR}/designs/${d} DESTINATION ${WORK_DIR})
  endforeach()
endmacro()
copy_designs()

# env: NAME=VALUE lines set for every command of the case.
read_case_file(env env_text)
string(REGEX REPLACE "\n$" "" env_text "${env_text}")
# Switches of the caller's environment that change what vexa prints are cleared first, and the
# compiled-library records are those of the case's own folder, which starts empty. The code store
# is off unless the case or the variant names one.
set(env_args VEXA_JIT_CACHE=off --unset=VEXA_PHASES --unset=VEXA_PEAK_MEMORY --unset=VEXA_JIT_STATS --unset=VEXA_VPROF
             --unset=VEXA_ORDER_SEED --unset=VEXA_KSTATS --unset=VEXA_JIT_TRACE --unset=VEXA_JIT_IR
             --unset=VEXA_JIT_WHY --unset=VEXA_JIT_OPT VEXA_LIBRARIES=${WORK_DIR}/.libraries)
if(NOT env_text STREQUAL "")
  string(REPLACE "\n" ";" env_list "${env_text}")
  list(APPEND env_args ${env_list})
endif()
if(DEFINED EXTRA_ENV AND NOT EXTRA_ENV STREQUAL "")
  string(REPLACE "," ";" extra_env "${EXTRA_ENV}")
  list(APPEND env_args ${extra_env})
endif()
# Set here for every command of the case: a `cmake -E env` process per command costs as much as a
# small case's run. CMake cannot set a variable to the empty value, so those few go through `env`.
set(env_prefix "")
foreach(arg ${env_args})
  if(arg MATCHES "^--unset=(.*)$")
    unset(ENV{${CMAKE_MATCH_1}})
    list(REMOVE_ITEM env_prefix "${CMAKE_MATCH_1}=")
  elseif(arg MATCHES "^([^=]+)=$")
    if(NOT env_prefix)
      find_program(env_program env REQUIRED)
      set(env_prefix ${env_program})
    endif()
    list(APPEND env_prefix "${arg}")
  elseif(arg MATCHES "^([^=]+)=(.*)$")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    list(REMOVE_ITEM env_prefix "${CMAKE_MATCH_1}=")
  else()
    message(FATAL_ERROR "env: not NAME=VALUE: ${arg}")
  endif()
endforeach()

set(failures "")

# Compares one stream with expected_<stream><suffix>, or, when expected_<stream>_regex<suffix>
# exists, with that pattern (for output that varies, such as timings or how many built-in files
# there are). The work folder's path reads @WORK@ in the output.
function(check_stream stream actual suffix)
  set(raw "${actual}")
  string(REPLACE "${WORK_DIR}" "@WORK@" actual "${actual}")
  read_case_file(expected_${stream}_regex${suffix} pattern)
  string(REGEX REPLACE "\n$" "" pattern "${pattern}")
  if(NOT pattern STREQUAL "")
    if(NOT actual MATCHES "^${pattern}\n$" AND NOT raw MATCHES "^${pattern}\n$")
      file(WRITE ${WORK_DIR}/actual_${stream}${suffix} "${actual}")
      set(failures "${failures}${stream}${suffix} does not match ^${pattern}$:\n${actual}---\n" PARENT_SCOPE)
    endif()
    return()
  endif()
  read_case_file(expected_${stream}${suffix} want)
  if(NOT actual STREQUAL want)
    file(WRITE ${WORK_DIR}/actual_${stream}${suffix} "${actual}")
    set(failures "${failures}${stream}${suffix} differs (see ${WORK_DIR}/actual_${stream}${suffix}):\n--- expected\n${want}--- got\n${actual}---\n" PARENT_SCOPE)
  endif()
endfunction()

# Runs the command line of args<suffix> (one argument a line, @SRC@ for the source tree) and
# checks its exit code and streams.
function(run_step suffix)
  read_case_file(args${suffix} args_text)
  string(REPLACE "@SRC@" "${SOURCE_DIR}" args_text "${args_text}")
  string(REPLACE "@WORK@" "${WORK_DIR}" args_text "${args_text}")
  string(REGEX REPLACE "\n$" "" args_text "${args_text}")
  if(args_text STREQUAL "")
    set(args "")
  else()
    string(REPLACE "\n" ";" args "${args_text}")
  endif()
  execute_process(COMMAND ${env_prefix} ${VEXA} ${args}
                  WORKING_DIRECTORY ${WORK_DIR}
                  OUTPUT_VARIABLE out
                  ERROR_VARIABLE err
                  RESULT_VARIABLE code)
  # The collector's check mode adds its count line when the interpreter goes.
  if(DEFINED EXTRA_ENV AND EXTRA_ENV MATCHES "VEXA_GC=check")
    string(REGEX REPLACE "VEXA_GC=check: [0-9]+ collections, [0-9]+ objects reclaimed\n" "" err "${err}")
  endif()
  read_case_file(expected_exit${suffix} want_code)
  string(STRIP "${want_code}" want_code)
  if(want_code STREQUAL "")
    set(want_code 0)
  endif()
  if(NOT code STREQUAL want_code)
    string(APPEND failures "exit code${suffix}: expected ${want_code}, got ${code}\n")
  endif()
  check_stream(stdout "${out}" "${suffix}")
  check_stream(stderr "${err}" "${suffix}")
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# A case of several command lines runs args.1, args.2, ... in order in the same folder, each
# checked against its own expected_*.N, and then args.
foreach(pass RANGE 1 ${store_passes})
  if(pass GREATER 1)
    fresh_work_folder()
    place_alone()
    copy_designs()
  endif()
  set(step 1)
  while(EXISTS ${CASE_DIR}/args.${step})
    run_step(".${step}")
    math(EXPR step "${step} + 1")
  endwhile()
  run_step("")
endforeach()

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

# expected_same: pairs of paths below the work folder, "A B" a line, whose contents must be equal
# after the run (a file the run wrote and one the case or its designs hold).
read_case_file(expected_same same_text)
string(REGEX REPLACE "\n$" "" same_text "${same_text}")
if(NOT same_text STREQUAL "")
  string(REPLACE "\n" ";" same_lines "${same_text}")
  foreach(line ${same_lines})
    string(REPLACE " " ";" pair "${line}")
    list(GET pair 0 first)
    list(GET pair 1 second)
    if(NOT EXISTS ${WORK_DIR}/${first} OR NOT EXISTS ${WORK_DIR}/${second})
      string(APPEND failures "missing file: ${first} or ${second}\n")
      continue()
    endif()
    file(READ ${WORK_DIR}/${first} first_text)
    file(READ ${WORK_DIR}/${second} second_text)
    if(NOT first_text STREQUAL second_text)
      string(APPEND failures "${first} differs from ${second} (in ${WORK_DIR})\n")
    endif()
  endforeach()
endif()

# The recorded files equal the plain run's, when that run wrote them.
if(DEFINED REFERENCE_DIR AND NOT REFERENCE_DIR STREQUAL "")
  file(GLOB_RECURSE recorded RELATIVE ${WORK_DIR} ${WORK_DIR}/*.vcd ${WORK_DIR}/*.zvw)
  foreach(f ${recorded})
    if(EXISTS ${REFERENCE_DIR}/${f} AND NOT EXISTS ${CASE_DIR}/${f})
      file(SHA256 ${WORK_DIR}/${f} ours)
      file(SHA256 ${REFERENCE_DIR}/${f} theirs)
      if(NOT ours STREQUAL theirs)
        string(APPEND failures "${f} differs from the plain run's (${REFERENCE_DIR}/${f})\n")
      endif()
    endif()
  endforeach()
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()

# A passing variant's folder keeps nothing that the plain run's does not (the variants' reference).
if(DEFINED EXTRA_ENV AND NOT EXTRA_ENV STREQUAL "")
  file(REMOVE_RECURSE ${WORK_DIR})
  file(REMOVE_RECURSE ${store_dir})
endif()
