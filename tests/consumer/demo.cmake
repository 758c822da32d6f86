cmake_minimum_required(VERSION 3.25)

# Runs the demo once and compares its exit status, standard output (with a
# file of expected output) and standard error exactly.
#   DEMO, ARGS (separated by "|"), EXPECTED_STATUS, EXPECTED_STDOUT (file,
#   optional: output must be empty without it), EXPECTED_STDERR (text without
#   the final line break, optional: error output must be empty without it)

string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${DEMO} ${arguments}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE stdout
    ERROR_VARIABLE stderr)

set(failures "")
if(NOT status STREQUAL EXPECTED_STATUS)
    string(APPEND failures "exit status ${status}, expected ${EXPECTED_STATUS}\n")
endif()

set(expected_stdout "")
if(EXPECTED_STDOUT)
    file(READ ${EXPECTED_STDOUT} expected_stdout)
endif()
if(NOT stdout STREQUAL expected_stdout)
    string(APPEND failures "standard output:\n${stdout}expected:\n${expected_stdout}")
endif()

set(expected_stderr "")
if(DEFINED EXPECTED_STDERR AND NOT EXPECTED_STDERR STREQUAL "")
    set(expected_stderr "${EXPECTED_STDERR}\n")
endif()
if(NOT stderr STREQUAL expected_stderr)
    string(APPEND failures "standard error:\n${stderr}expected:\n${expected_stderr}")
endif()

if(failures)
    message(FATAL_ERROR "${DEMO} ${arguments}\n${failures}")
endif()
