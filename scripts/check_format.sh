#!/usr/bin/env bash
# Checks that every C++ source git tracks is as clang-format writes it with
# the repository's .clang-format, naming each line that is not:
#   bash scripts/check_format.sh          the check (the test command's first step)
#   bash scripts/check_format.sh --fix    reformats those files in place
# Debian's clang-format 14 (scripts/setup.sh installs it), or $CLANG_FORMAT:
# other versions lay some constructs out otherwise. A reformat of many files
# is a commit of its own, listed in .git-blame-ignore-revs.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$clang_format" >/dev/null; then
    echo "check_format: $clang_format is missing (bash scripts/setup.sh test installs it)" >&2
    exit 1
fi
mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${#sources[@]}" -eq 0 ]; then
    echo "check_format: git lists no C++ sources here" >&2
    exit 1
fi
if [ "${1:-}" = --fix ]; then
    "$clang_format" -i -- "${sources[@]}"
elif ! "$clang_format" --dry-run --Werror -- "${sources[@]}"; then
    echo "check_format: the lines above are not as $clang_format writes them;" \
        "bash scripts/check_format.sh --fix reformats them" >&2
    exit 1
fi
