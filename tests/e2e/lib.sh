# Sourced by the end-to-end tests.

# "${at_test_time[@]}" COMMAND... runs COMMAND with the clock set to the test day. It execs
# (env), so a background job's pid is the program's own.
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep 'libfaketime.so.1$' | head -n 1)
at_test_time=(env "LD_PRELOAD=$libfaketime" "FAKETIME=@${TEST_TIME:-2026-12-15 09:00:00}")

# check DESCRIPTION CONDITION: prints ok or FAILED and counts the failures.
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; failures=$((failures + 1)); fi; }

# On exit: ends the processes in $pid, $recorder and $server, removes $work, keeps the status.
end_test() {
  local status=$?
  for process in ${pid:-} ${recorder:-} ${server:-}; do kill "$process" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "${work:?}"
  exit "$status"
}
