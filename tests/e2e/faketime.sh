# Sourced by the end-to-end tests: "${at_test_time[@]}" COMMAND... runs COMMAND with the clock set
# to the test day. It execs (env), so a background job's pid is the program's own.
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep 'libfaketime.so.1$' | head -n 1)
at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@${TEST_TIME:-2026-12-15 09:00:00}")
