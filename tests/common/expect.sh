# Sourced by the shell tests: `expect WHAT GOT WANTED` counts a check as passed or failed, and says
# which failed, with what it got, after the label in expect_label ("signing"). The caller ends with
# `expect_summary`, which prints "LABEL: N passed, N failed" and fails when any did.
passed=0 failed=0
expect() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    echo "$expect_label: FAILED: $1: got '$2', wanted '$3'"
    failed=$((failed + 1))
  fi
}
expect_summary() {
  echo "$expect_label: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
