# Runs the game with options it must refuse or report as failed and checks each run ends quickly
# with a non-zero exit status and the message that names the problem.
#   cmake -DREDLINE=<redline> -DSCRATCH=<folder> -P RefusedRuns.cmake
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(WRITE ${SCRATCH}/a-file "not a folder")

# Each case: a name, then the arguments separated by '|', then a fragment of the expected output.
set(cases
  "frame time too short|--headless|--scene|Splash|--frame-time|1e-30|--seconds|0.01|--frame-time needs a number of seconds from 0.0001 to 1"
  "hexadecimal seconds|--headless|--scene|Splash|--seconds|0x10|--seconds needs a number of seconds, not '0x10'"
  "data folder is a file|--headless|--scene|Splash|--frames|1|--data-dir|${SCRATCH}/a-file|is not a folder"
  "data folder below a file|--headless|--scene|Splash|--frames|1|--data-dir|${SCRATCH}/a-file/save|cannot create the folder")
if(DEFINED ENV{DISPLAY} AND NOT "$ENV{DISPLAY}" STREQUAL "")
  list(APPEND cases "screenshot on a full device|--scene|Splash|--frames|3|--size|320x180|--data-dir|${SCRATCH}/save|--screenshot|/dev/full|Screenshot not saved to /dev/full: the file could not be written")
endif()

set(failures "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(POP_FRONT parts name)
  list(POP_BACK parts expected)
  execute_process(COMMAND ${REDLINE} ${parts} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
  set(all "${out}${err}")
  if(rc EQUAL 0 OR NOT rc MATCHES "^[0-9]+$")
    string(APPEND failures "\n${name}: exit status '${rc}' (expected a refusal)")
  endif()
  string(FIND "${all}" "${expected}" at)
  if(at EQUAL -1)
    string(APPEND failures "\n${name}: no '${expected}' in:\n${all}")
  endif()
  string(FIND "${all}" "Screenshot saved" saved)
  if(NOT saved EQUAL -1)
    string(APPEND failures "\n${name}: reported a screenshot as saved")
  endif()
endforeach()
if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
