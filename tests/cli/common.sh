# The start every command-line check shares, sourced once the script has
# taken its programs' paths (they may be relative to where it was run):
# strict pipes, the repository root as the working folder, and
#   $work     a scratch folder, removed on exit (a script that needs more
#             at exit sets its own trap and removes it there too)
#   fail MSG  counts a failure ($failures): the script's name and MSG, then
#             what the last run left in $work/out and $work/err
# The game is run with --headless by the checks themselves; the tools never
# open a window.
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "$(basename "$0"): $*" >&2
  [ -f "$work/out" ] && sed 's/^/  stdout: /' "$work/out" >&2
  [ -f "$work/err" ] && sed 's/^/  stderr: /' "$work/err" >&2
  failures=$((failures + 1))
}
