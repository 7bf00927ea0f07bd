#!/usr/bin/env bash
# Builds the tests with AddressSanitizer + UndefinedBehaviorSanitizer, and again with
# ThreadSanitizer, and runs them (both lanes, or those named: scripts/sanitizers.sh [asan] [tsan]).
# Each lane runs every test except those whose labels it leaves out; tests/CMakeLists.txt says
# what each label means and why a lane leaves it out. asan-engine (CI's; not run by default, as
# it builds every test program under the sanitizer) is the AddressSanitizer lane with the tests
# that start the web engine too, in a pass of their own that accepts only the engine's own
# reports named in tests/sanitizers/webengine-asan.supp. QUORIN_ASAN_SITE_PORT and
# QUORIN_TSAN_SITE_PORT set the lanes' test site ports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
source "$root/scripts/require.sh"
require xvfb-run xvfb xauth xauth
source "$root/scripts/virtual-display.sh"
# A sanitized test runs a few times slower: its stacks are printed (tests/support/test_main.cpp)
# only after 250 s, still within ctest's 300.
export QUORIN_TEST_HUNG_AFTER=${QUORIN_TEST_HUNG_AFTER:-250}

lane() {  # NAME SANITIZERS PORT LABELS-LEFT-OUT (a regular expression of labels) [engine]
    local name=$1 sanitize=$2 port=$3 left_out=$4 engine=${5:-}
    local build="$root/build/$name" targets
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORIN_SANITIZE="$sanitize" \
        -DQUORIN_TEST_SITE_PORT="$port" >/dev/null
    local skip_pattern='^$'
    if [[ -n $engine ]]; then
        # Nearly every test is in: the programs, the stand-in and every test program.
        cmake --build "$build"
    else
        # Which programs hold tests is known only once they are built: ctest names each test
        # program not built yet <target>_NOT_BUILT. Build those, so that every test program is
        # listed and its labels decide; but not those the plain build shows to hold only tests
        # this lane leaves out.
        local skipped=()
        mapfile -t targets < <(cd "$build" && ctest -N 2>/dev/null | sed -n 's/.*: \(.*\)_NOT_BUILT$/\1/p' | sort -u)
        mapfile -t skipped < <(left_out_programs "$left_out" | sort -u | comm -12 - <(printf '%s\n' "${targets[@]}"))
        mapfile -t targets < <(printf '%s\n' "${targets[@]}" | comm -23 - <(printf '%s\n' "${skipped[@]}") | grep .)
        if ((${#skipped[@]})); then
            echo "$name: not built, as the plain build shows all their tests left out: ${skipped[*]}"
            skip_pattern="^($(IFS='|'; echo "${skipped[*]}"))_NOT_BUILT\$"
        fi
        # And the build's product.env, whose control boxes assets.check reads.
        cmake --build "$build" --target "${targets[@]}" quorin_product_env
    fi
    (cd "$build" && on_virtual_display 1280x1024 \
        ctest --output-on-failure --timeout 300 --label-exclude "$left_out|^webengine\$" \
        --exclude-regex "$skip_pattern" --no-tests=error)
    [[ -n $engine ]] || return 0

    # The tests that start the web engine. The engine's library is not built with the sanitizer
    # and makes reports of its own, after which the process can go on: each process writes its
    # reports to a file and goes on, and afterwards every report must be one that the
    # suppression file names (a bad access in our instrumented code still ends its test).
    # The freed memory the sanitizer holds back to catch late uses (its quarantine, 256 MiB by
    # default) would count in the peak-memory bound of the site-fault cases: held to 32 MiB.
    # Left out: e2e.session.cookie-exit, -sigterm, term-hup, exit-sigterm and storage-exit. They
    # show a login and a site's local storage written to disk within the two seconds the program
    # has to end, which the sanitizer's slowing down of the program's own teardown can use up
    # (2.7 s seen);
    # and e2e.media-controls.no-bus, the program with no session bus address at all: the D-Bus
    # library then forks to run dbus-launch, and under the sanitizer that child can deadlock on
    # the sanitizer's own allocator lock (held by another thread at the fork) before it runs
    # anything, the program waiting for it. The README names them.
    local reports="$build/engine-reports" status=0
    rm -rf "$reports" && mkdir -p "$reports"
    (cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:halt_on_error=0:log_path=$reports/asan:quarantine_size_mb=32" \
        on_virtual_display 1280x1024 \
        ctest --output-on-failure --timeout 300 -j2 -L '^webengine$' --label-exclude "$left_out" \
        --exclude-regex '^e2e\.(session\.(cookie-exit|cookie-sigterm|term-hup|exit-sigterm|storage-exit)|media-controls\.no-bus)$' \
        --no-tests=error) || status=$?
    python3 "$root/tests/sanitizers/accepted_reports.py" \
        "$root/tests/sanitizers/webengine-asan.supp" "$reports" || status=$?
    return "$status"
}

# The test programs all of whose tests carry a label matching LEFT-OUT, read from the plain
# build (the test command's), where every program is built and every test has its labels; none
# when that build is missing or out of date, so that a lane never goes by stale labels.
left_out_programs() {  # LEFT-OUT
    local plain=${QUORIN_BUILD_DIR:-$root/build/local}
    [[ -f $plain/build.ninja ]] || return 0
    [[ $(cmake --build "$plain" -- -n 2>/dev/null) == *"ninja: no work to do"* ]] || return 0
    # Listing rewrites the build's LastTest.log: the test command's log is kept as it was.
    local log=$plain/Testing/Temporary/LastTest.log
    [[ -f $log ]] && cp "$log" "$log.kept"
    (cd "$plain" && ctest --show-only=json-v1 2>/dev/null) | python3 -c '
import json, os, re, sys
left_out = re.compile(sys.argv[1])
kept, seen = set(), set()
for test in json.load(sys.stdin)["tests"]:
    program = os.path.basename(test.get("command", [""])[0])
    labels = next((p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"), [])
    seen.add(program)
    if not any(left_out.search(label) for label in labels):
        kept.add(program)
print("\n".join(sorted(seen - kept)))
' "$1"
    [[ ! -f $log.kept ]] || mv "$log.kept" "$log"
}

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/sanitizers/tsan.supp"
(($#)) || set -- asan tsan
for name in "$@"; do
    case $name in
    asan) lane asan address,undefined "${QUORIN_ASAN_SITE_PORT:-18798}" '^(webengine|packaging)$' ;;
    # CI's: the asan lane's tests, then those that start the web engine, in a pass of their own.
    asan-engine) lane asan address,undefined "${QUORIN_ASAN_SITE_PORT:-18798}" '^(packaging)$' engine ;;
    tsan) lane tsan thread "${QUORIN_TSAN_SITE_PORT:-18799}" '^(webengine|packaging|no-threads)$' ;;
    *) echo "usage: scripts/sanitizers.sh [asan] [tsan] [asan-engine]" >&2; exit 2 ;;
    esac
done
