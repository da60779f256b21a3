#!/usr/bin/env bash
# Every C++ file as .clang-format lays it out, so a change shows only what it changes.
# One clang-format reads many files, and one runs per core: starting it is most of its cost.
cd "$(dirname "$0")/.." || exit 1
if ! report=$(git ls-files -z '*.cpp' '*.h' |
    xargs -0 -n 100 -P "$(nproc)" clang-format --dry-run -Werror 2>&1); then
    unformatted=$(grep -oP '^[^:\s]+(?=:\d+:\d+: error: code should be clang-formatted)' <<< "$report" |
        sort -u)
    if [ -z "$unformatted" ]; then
        echo "$report" >&2
        echo "clang-format failed" >&2
        exit 1
    fi
    echo "Not laid out by clang-format (run clang-format -i on them):" >&2
    echo "$unformatted" >&2
    exit 1
fi
