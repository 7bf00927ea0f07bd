#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time (default 60 s)
# from its seed corpus. Findings are left in build/fuzz/findings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
"$root/scripts/setup.sh"
build="$root/build/fuzz"
source "$root/scripts/require.sh"
require clang++ clang
CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja >/dev/null
cmake --build "$build"
mkdir -p "$build/findings"
for target in counter_value gbk_display; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "fuzz_$target: ${seconds} s"
    (cd "$build/findings" &&
        "$build/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "$work" "$root/fuzz/corpus/$target" 2>&1 |
        grep -E "^(stat::number_of_executed_units|Done|==.*ERROR|SUMMARY)" || true)
    # libFuzzer exits non-zero on a finding; grep above hides the status, so look for artifacts.
    if compgen -G "$build/findings/crash-*" >/dev/null || compgen -G "$build/findings/leak-*" >/dev/null ||
        compgen -G "$build/findings/timeout-*" >/dev/null; then
        echo "fuzz_$target found a failing input:"; ls "$build/findings"
        exit 1
    fi
done
