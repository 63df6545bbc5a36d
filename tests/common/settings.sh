# Sourced by the scripts that take numbers from their callers, settings and arguments alike: a value
# a script cannot use is refused in one line, exit code 2, before anything starts. Each check
# exits the script that calls it, so it runs in that script's own shell, never in $(...).

# Seconds above zero, whole or with up to three decimals (5, 0.5, 0.125), at most 999999.999: what
# timeout and the waits in tenths of a second both take. Zero would turn timeout's limit off, and
# so would a value too small for its clock, which more decimals could give.
check_seconds() {
  local name=$1 value=$2
  [[ $value =~ ^[0-9]{1,6}(\.[0-9]{1,3})?$ && $value =~ [1-9] ]] && return 0
  echo "${0##*/}: $name must be a number of seconds above zero with at most three decimals (5, 0.5), not '$value'" >&2
  exit 2
}

# For a script that takes no arguments: its own "$@".
check_no_arguments() {
  [ $# -eq 0 ] && return 0
  echo "${0##*/}: takes no arguments, not '$*'" >&2
  exit 2
}

# A whole number from MIN to MAX.
check_whole_number() {
  local name=$1 value=$2 min=$3 max=$4
  if [[ $value =~ ^[0-9]{1,18}$ ]] && ((10#$value >= min && 10#$value <= max)); then return 0; fi
  echo "${0##*/}: $name must be a whole number from $min to $max, not '$value'" >&2
  exit 2
}

# SECONDS, as checked above, in tenths of a second: at least one.
tenths_of() {
  local whole=${1%%.*} fraction
  fraction=${1#"$whole"}
  fraction=${fraction#.}0
  local tenths=$((10#$whole * 10 + 10#${fraction:0:1}))
  echo $((tenths > 0 ? tenths : 1))
}
