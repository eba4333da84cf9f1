#!/usr/bin/env bash
# Runs each libFuzzer binary of a fuzz build for a given time: run-fuzzers.sh BUILD SECONDS [NAME].
# New inputs collect in BUILD/corpus/NAME; the inputs kept in the tree are read, never changed; an input
# that crashes is written into the tree's corpus folder, so its replay test fails until it is
# fixed. Commit it with the fix.
set -euo pipefail
build=$1 seconds=$2 only=${3:-}
found=0 failed=()
for bin in "$build"/bin/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    name=${bin##*/fuzz_}
    [ -n "$only" ] && [ "$name" != "$only" ] && continue
    found=1
    kept=$(cat "$bin.corpus")
    work="$build/corpus/$name"
    mkdir -p "$work" "$kept"
    echo "== $name: ${seconds}s"
    # Program output is dropped (-close_fd_mask=3) so the fuzzer's own lines stay readable.
    if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
        -artifact_prefix="$kept/" "$work" "$kept"; then
        failed+=("$name")
    fi
done
[ $found -eq 1 ] || { echo "no fuzz target${only:+ named $only} in $build/bin/fuzz" >&2; exit 1; }
if [ ${#failed[@]} -gt 0 ]; then
    echo "crashes found by: ${failed[*]} (inputs in their corpus folders)" >&2
    exit 1
fi
