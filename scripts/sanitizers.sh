#!/usr/bin/env bash
# Builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer, and the worker-to-label
# tests with ThreadSanitizer, and runs them. Tests that start the web engine are left out:
# Chromium's own allocator and sandbox do not run under the sanitizers' runtimes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

lane() {
    local name=$1 sanitize=$2 port=$3 tests=$4
    shift 4
    local build="$root/build/$name"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORIN_SANITIZE="$sanitize" \
        -DQUORIN_TEST_SITE_PORT="$port" >/dev/null
    cmake --build "$build" --target "$@"
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 300 -R "$tests")
}

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
lane asan address,undefined 18798 \
    '^(Text|Definitions|EventTable|Dispatch|ProgramEntry|MainWindowCreated|CountWorker|Handlers|InformationMessages|ExtractCounterValue|HttpReadFile|.*PercentEncode|SiteServer|CountLabelTest|FromGbk|UrlFromText|OneLineForDisplay)' \
    core_tests http_tests site_server_tests thread_tests platform_tests
lane tsan thread 18799 '^(CountLabelTest|HttpReadFileTest.ConcurrentReads)' thread_tests http_tests
