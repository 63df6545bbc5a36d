#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: clang's libFuzzer with address and undefined-behaviour
# sanitizers) and runs each for a bounded time from its seed corpus in tests/fuzz/corpus, which it
# leaves as it is. Fails on any finding, whose input it keeps in build/fuzz/findings: add it to
# the seed corpus, or as a unit test, once mended.
#   tools/fuzz.sh [SECONDS [TARGET...]]   (20 s each, all targets, by default)
# A longer run, say an hour each:   tools/fuzz.sh 3600
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/common/settings.sh"
all_targets=(line_breaks utf16 form_description)
seconds=${1-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all_targets[@]}")
check_whole_number SECONDS "$seconds" 1 999999
for target in "${targets[@]}"; do
  if [[ " ${all_targets[*]} " != *" $target "* ]]; then
    echo "fuzz.sh: no TARGET '$target': one of ${all_targets[*]}" >&2
    exit 2
  fi
done
# A Ctrl-C ends the fuzzer in the foreground and then this run, keeping what it found.
source "$root/tests/common/supervised.sh"
cd "$root"
tools/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
findings=$root/build/fuzz/findings
mkdir -p "$findings"
scratch=$(mktemp -d)
at_end rm -rf "$scratch"
failed=0
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the seeds stay as committed.
  mkdir "$scratch/$target"
  log=$scratch/$target.log
  if build/fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=1024 -max_len=4096 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "$scratch/$target" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    echo "fuzz_$target: no finding in $seconds s ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
      grep -o '[0-9]*$') runs, corpus of $(ls "$scratch/$target" | wc -l) new inputs)"
  else
    failed=$((failed + 1))
    echo "fuzz_$target: FINDING (input kept in $findings):"
    grep -E 'ERROR|check failed|got [0-9]+ bytes|^  (got|wanted)|SUMMARY|Test unit written' "$log" | head -n 12
  fi
done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
