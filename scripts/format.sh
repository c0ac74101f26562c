#!/usr/bin/env bash
# Formats the tracked C++ files with clang-format 14 and the tree's .clang-format.
#   scripts/format.sh            rewrites the files in place
#   scripts/format.sh --check    changes nothing; lists each difference and fails if there is one
#   scripts/format.sh --count    changes nothing; prints how many files and lines a reformat changes
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-fix}
case "$mode" in
  fix|--check|--count) ;;
  *) echo "usage: $0 [--check|--count]" >&2; exit 2 ;;
esac

clang_format=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null && "$candidate" --version | grep -q 'version 14\.'; then
    clang_format=$candidate
    break
  fi
done
if [ -z "$clang_format" ]; then
  echo "format.sh: clang-format 14 is needed (Debian package clang-format-14)" >&2
  exit 2
fi
config=.clang-format

mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp')
((${#files[@]})) || exit 0
jobs=$(nproc)

case "$mode" in
  fix)
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$clang_format" -i --style="file:$config" ;;
  --check)
    printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$jobs" "$clang_format" --dry-run -Werror --style="file:$config" ;;
  --count)
    # Per file: the lines a reformat takes out and the lines it puts in.
    printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$jobs" sh -c \
      '"$0" --style="file:$1" "$2" | diff "$2" - | awk "/^</ { o++ } /^>/ { n++ } END { print o + 0, n + 0 }"' \
      "$clang_format" "$config" |
      awk '$1 + $2 > 0 { files++; taken += $1; put += $2 }
           END { printf "%d files would change: %d lines out, %d lines in\n", files, taken, put }' ;;
esac
