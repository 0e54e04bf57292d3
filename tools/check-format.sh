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

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'app/*.cpp' 'app/*.h' 'tests/*.cpp' 'tests/*.h' \
                                    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h')
# One run over all files; each difference is reported as FILE:LINE:COL: error.
status=0
report="$(clang-format --dry-run --Werror "${files[@]}" 2>&1)" || status=$?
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
