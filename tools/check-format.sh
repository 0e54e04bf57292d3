#!/usr/bin/env bash
# Checks that every C++ file of the tree is laid out as .clang-format says:
# a dry run of clang-format that changes nothing and fails, naming the files,
# when any file differs. `clang-format -i FILE` lays a file out.
set -euo pipefail
CORVANE_ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$CORVANE_ROOT"

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing; install the Debian package clang-format" >&2
  exit 2
fi

# Every C++ file of the tree: tracked, and new ones not yet added (but not
# ignored ones such as build folders); a tracked file already deleted is
# not one. A failing git, or no file at all, is a failure: a check over
# nothing would pass.
patterns=('src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h'
          'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
if ! listed="$(git ls-files --cached --others --exclude-standard -- "${patterns[@]}" </dev/null 2>&1)"; then
  echo "check-format: git could not list the files of $CORVANE_ROOT (install the Debian package git):" >&2
  echo "$listed" >&2
  exit 2
fi
files=()
while IFS= read -r f; do
  if [ -f "$f" ]; then files+=("$f"); fi
done < <(sort -u <<<"$listed")
if ((${#files[@]} == 0)); then
  echo "check-format: git lists no C++ file in $CORVANE_ROOT; nothing was checked" >&2
  exit 2
fi
# One run over all files; each difference is reported as FILE:LINE:COL: error.
status=0
report="$(clang-format --dry-run --Werror "${files[@]}" </dev/null 2>&1)" || status=$?
if ((status == 0)); then
  echo "check-format: all ${#files[@]} files follow .clang-format"
  exit 0
fi
mapfile -t differ < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: error' <<<"$report" | cut -d: -f1 | sort -u)
if ((${#differ[@]} == 0)); then
  echo "$report" >&2 # clang-format failed for another reason
  exit "$status"
fi
printf '%s\n' "${differ[@]}" >&2
echo "check-format: ${#differ[@]} of ${#files[@]} files differ from .clang-format" \
     "(clang-format --dry-run FILE shows where)" >&2
exit 1
