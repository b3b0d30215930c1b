# Sourced by the sanitizer runs (ci-sanitize.sh, ci-tsan.sh): the report files
# a sanitizer wrote, and how a run ends with them.

# The report files in folder $1, sorted.
sanitizer_findings() { find "$1" -maxdepth 1 -type f | sort; }

# Prints report files $3... under the heading of run $1 ("the sanitizers
# reported") and, when there are any, sets the variable named $2 to 1.
sanitizer_fail_on() {
  local heading=$1 status_var=$2
  shift 2
  [ $# -gt 0 ] || return 0
  echo "$heading $# finding(s):" >&2
  local f
  for f in "$@"; do
    echo "---- $(basename "$f")" >&2
    cat "$f" >&2
  done
  printf -v "$status_var" 1
}
