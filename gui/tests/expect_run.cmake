# Runs PROGRAM with ARGS ('|'-separated) and checks its exit code and that standard output is
# OUT and standard error holds ERR: cmake -DPROGRAM=... -DARGS=... -DCODE=... [-DOUT=...]
# [-DERR=...] -P expect_run.cmake
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${CODE}\nstdout: ${out}\nstderr: ${err}")
endif()
if(DEFINED OUT AND NOT out STREQUAL OUT)
  message(FATAL_ERROR "stdout was [${out}], expected [${OUT}]")
endif()
if(DEFINED ERR)
  string(FIND "${err}" "${ERR}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "stderr [${err}] does not hold [${ERR}]")
  endif()
endif()
