#!/usr/bin/env bash
# Every C++ file as .clang-format lays it out, so a change shows only what it changes.
cd "$(dirname "$0")/.." || exit 1
unformatted=$(git ls-files '*.cpp' '*.h' | while read -r f; do
    clang-format --dry-run -Werror "$f" > /dev/null 2>&1 || echo "$f"
done)
if [ -n "$unformatted" ]; then
    echo "Not laid out by clang-format (run clang-format -i on them):" >&2
    echo "$unformatted" >&2
    exit 1
fi
