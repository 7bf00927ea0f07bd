#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a build folder and checks it: lintian (Debian's own checks: no
# error, no warning), the files it holds, the fields of its control file, the copyright file,
# changelog and manual page, the desktop entry and AppStream metainfo (validated as installed),
# and the icons against the program's multi-size icon.
#
#   check_package.sh <cpack> <build folder> <source folder> <version>
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$source/scripts/require.sh"
# cpack reads the program with file and dpkg-shlibdeps (its Depends) and strips it; the checks
# below need the rest.
require file file dpkg-shlibdeps dpkg-dev dpkg-checkbuilddeps dpkg-dev strip binutils readelf binutils \
    desktop-file-validate desktop-file-utils appstreamcli appstream python3 python3 lintian lintian \
    dpkg-parsechangelog dpkg-dev

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The program's app id, as the build made it: the package's name and the desktop entry's.
app_id=$(sed -n 's/^#define QUORIN_APP_ID "\([^"]*\)"$/\1/p' "$build/generated/app/product.h")
[[ -n $app_id ]] || { echo "FAIL: $build/generated/app/product.h names no app id" >&2; exit 1; }

# ---- the package -----------------------------------------------------------------------------
# Into a folder of its own, so the build folder keeps no package and runs do not collide.
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
fi
deb="$work/out/${app_id}_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f $deb ]]; then
    echo "FAIL: cpack did not write $(basename "$deb"); it wrote:" >&2
    ls "$work/out" >&2
    exit 1
fi

# ---- Debian's checks -------------------------------------------------------------------------
# lintian, as the archive runs it, with the Debian profile whatever the machine's vendor: any
# error or warning fails (an override the package installs silences its tag). Lintian warns
# when run as root; that line is not a tag.
if ! lintian --profile debian --fail-on error,warning --info "$deb" >"$work/lintian" 2>&1; then
    if grep -qE '^[EW]: ' "$work/lintian"; then
        fail "lintian reports errors or warnings:"
        grep -E '^[EW]: ' "$work/lintian" >&2
    else
        fail "lintian did not run: $(cat "$work/lintian")"
    fi
fi
# What it said, in the test's log: its version and the tags it printed (information ones).
tags=$(grep -E '^[A-Z]: ' "$work/lintian" || true)
echo "lintian $(lintian --print-version) --profile debian --info: ${tags:-no tags}"

# The program names itself to the desktop by its app id; its desktop entry must carry that name.
grep -q 'setDesktopFileName(QStringLiteral(QUORIN_APP_ID))' "$source/platform/entry/run_portal.cpp" ||
    fail "platform/entry/run_portal.cpp does not name the program to the desktop by its app id"
desktop_name=$app_id

# ---- what it holds ---------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' >"$work/contents"
has() { grep -qxF -- "$1" "$work/contents"; }
has "-rwxr-xr-x ./usr/bin/quorin-tv" || fail "no executable /usr/bin/quorin-tv"
has "-rw-r--r-- ./usr/share/applications/$desktop_name.desktop" || fail "no /usr/share/applications/$desktop_name.desktop"
has "-rw-r--r-- ./usr/share/metainfo/io.quorin.tv.metainfo.xml" || fail "no /usr/share/metainfo/io.quorin.tv.metainfo.xml"
doc=usr/share/doc/quorin-tv
has "-rw-r--r-- ./$doc/copyright" || fail "no /$doc/copyright"
# A native package (no Debian revision in its version) keeps its changelog as changelog.gz.
[[ $version != *-* ]] || fail "version $version has a Debian revision; the changelog would be changelog.Debian.gz"
has "-rw-r--r-- ./$doc/changelog.gz" || fail "no /$doc/changelog.gz"
has "-rw-r--r-- ./usr/share/man/man1/quorin-tv.1.gz" || fail "no manual page /usr/share/man/man1/quorin-tv.1.gz"
# Only /usr: nothing from the build folder, no tests or test programs.
if grep -v ' \./usr/' "$work/contents" | grep -v ' \./$'; then fail "files outside /usr (above)"; fi
if grep -E 'testsite|quorin-site|_tests?$' "$work/contents"; then fail "test programs in the package (above)"; fi

# ---- what it declares ------------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == quorin-tv ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', the project's is $version"
[[ $(field Section) == video ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer '$(field Maintainer)' is not 'Name <address>'"
[[ $(field Homepage) =~ ^https?://[^/]+/ ]] || fail "Homepage '$(field Homepage)' is not a URL"
[[ $(field Description | wc -l) -ge 2 ]] || fail "Description has no long description"
if field Description | awk 'length > 80' | grep .; then fail "Description lines longer than 80 columns (above)"; fi

depends=$(field Depends)
# One entry per dependency: "a (>= 1) | b" -> "a|b".
tr ',' '\n' <<<"$depends" | sed 's/([^)]*)//g; s/[[:space:]]//g' >"$work/depends"
depends_on() { grep -qE "(^|\|)($1)(\||$)" "$work/depends"; }
depends_on 'libqt6webenginewidgets6|libqt6webenginecore6' || fail "Depends names no Qt WebEngine library: $depends"
depends_on 'libqt6webenginecore6-bin' || fail "Depends lacks the web engine's process (libqt6webenginecore6-bin): $depends"
depends_on 'libqt6widgets6' || fail "Depends names no Qt Widgets: $depends"
# Debian 13 renamed libcurl4 to libcurl4t64 (64-bit time).
depends_on 'libcurl4|libcurl4t64|libcurl3-gnutls|libcurl3t64-gnutls|libcurl3-nss' || fail "Depends names no libcurl: $depends"
depends_on 'qt6-translations-l10n' || fail "Depends lacks the Chinese texts of Qt and its web engine (qt6-translations-l10n): $depends"
depends_on 'libqt6webengine6-data' || fail "Depends lacks the web engine's locale packs (libqt6webengine6-data): $depends"
recommends=$(field Recommends)
tr ',' '\n' <<<"$recommends" | sed 's/([^)]*)//g; s/[[:space:]]//g' | grep -qx 'fcitx5-frontend-qt6' ||
    fail "Recommends lacks fcitx5's Qt 6 input-method front end: $recommends"
grep -qE '(^|\|)fonts-wqy-microhei(\||$)' "$work/depends" && grep -qE '(^|\|)fonts-noto-cjk(\||$)' "$work/depends" ||
    fail "Depends lacks the CJK font choice fonts-wqy-microhei | fonts-noto-cjk: $depends"
# Every dependency names a real package in a version this machine, which builds and runs the
# program, satisfies.
dpkg-checkbuilddeps -d "$depends" /dev/null 2>"$work/unmet" ||
    fail "Depends not satisfied on this machine: $(sed 's/.*dependencies: //' "$work/unmet")"

# ---- as installed ----------------------------------------------------------------------------
root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/$desktop_name.desktop"
metainfo="$root/usr/share/metainfo/io.quorin.tv.metainfo.xml"

if [[ -f $desktop ]]; then
    # A clean pass: desktop-file-validate also prints hints that do not change its exit status.
    if ! desktop-file-validate "$desktop" >"$work/dfv" 2>&1 || [[ -s $work/dfv ]]; then
        fail "desktop-file-validate: $(cat "$work/dfv")"
    fi
fi
if [[ -f $metainfo ]]; then
    # The metainfo names its developer with <developer>, which AppStream 1.0 (Debian 13) asks
    # for in place of <developer_name>. AppStream 0.16 (Debian 12) predates the tag and reports
    # it as unknown, at info level: that one finding is expected there, and nothing else.
    expected='^$'
    dpkg --compare-versions "$(appstreamcli --version | sed -n 's/.*version: *//Ip')" lt 1.0 &&
        expected='^ *I: io\.quorin\.tv:[0-9]+: unknown-tag developer$'
    appstream_clean() {  # LOG: fails unless appstreamcli reported nothing but what is expected
        local findings
        findings=$(grep -E '^ *[EWIP]: ' "$1" | grep -vE "$expected" || true)
        [[ -z $findings ]] && grep -qE 'Validation (was successful\.?|failed: infos: [0-9]+)$' "$1"
    }
    appstreamcli validate --no-net --strict --pedantic "$metainfo" >"$work/asv" 2>&1 || true
    appstream_clean "$work/asv" || fail "appstreamcli validate: $(cat "$work/asv")"
    # The tree: the metainfo's launchable finds its desktop entry.
    appstreamcli validate-tree --no-net --strict "$root" >"$work/ast" 2>&1 || true
    appstream_clean "$work/ast" || fail "appstreamcli validate-tree: $(cat "$work/ast")"
fi

if [[ -x $root/usr/bin/quorin-tv ]]; then
    # The installed program must not look for libraries in the build folder.
    if readelf -d "$root/usr/bin/quorin-tv" | grep -E 'R(UN)?PATH'; then
        fail "the installed program carries a library search path (above)"
    fi
fi

python3 "$here/check_installed_tree.py" "$root" "$source/assets/quorin.ico" "$desktop_name" "$version" ||
    failures=$((failures + 1))

# ---- copyright, changelog, manual page -------------------------------------------------------
if [[ -f $root/$doc/copyright ]]; then
    python3 "$here/check_copyright.py" "$root/$doc/copyright" "$source" || failures=$((failures + 1))
fi
# The compressed documents are the sources' of this tree, compressed as Debian wants them
# (gzip -9) and the same bytes at every build (-n: no name, no time).
packaged_as() {
    local packaged=$root/$1 source_file=$source/packaging/$2
    [[ -f $packaged ]] || return 0
    gzip -9n -c "$source_file" >"$work/expected.gz"
    cmp -s "$work/expected.gz" "$packaged" ||
        fail "/$1 is not packaging/$2 compressed with gzip -9n (a stale build, or compressed otherwise)"
}
packaged_as "$doc/changelog.gz" changelog
packaged_as usr/share/man/man1/quorin-tv.1.gz quorin-tv.1
if [[ -f $root/$doc/changelog.gz ]]; then
    gzip -dc "$root/$doc/changelog.gz" >"$work/changelog"
    # The newest entry is this version of this package (the project's version is the only one).
    for want in "Source quorin-tv" "Version $version"; do
        got=$(dpkg-parsechangelog -l "$work/changelog" -S "${want%% *}" 2>&1) ||
            fail "dpkg-parsechangelog cannot read the changelog: $got"
        [[ $got == "${want#* }" ]] || fail "the changelog's newest entry has ${want%% *} '$got', the package is ${want#* }"
    done
fi
if [[ -f $root/usr/share/man/man1/quorin-tv.1.gz ]]; then
    # The manual page documents every variable of the environment the program reads by name,
    # and the two that place its web profile (read through Qt).
    gzip -dc "$root/usr/share/man/man1/quorin-tv.1.gz" >"$work/manual"
    # The names the ENVIRONMENT section describes: the tag lines of its .TP entries.
    sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$work/manual" | awk '/^\.TP/ { getline; print }' >"$work/described"
    read_vars=$(grep -rhoE '(qEnvironmentVariable[A-Za-z]*|qgetenv|getenv)\("[A-Z_][A-Z0-9_]*"' \
        "$source/platform" "$source/app" "$source/portal" "$source/dialogs" | sed 's/.*("//; s/"$//' | sort -u || true)
    [[ -n $read_vars ]] || fail "found no environment variable the program reads"
    for var in $read_vars XDG_DATA_HOME XDG_CACHE_HOME; do
        grep -qw -- "$var" "$work/described" || fail "the manual page's ENVIRONMENT does not describe $var, which the program reads"
    done
fi

if ((failures)); then
    echo "$failures check(s) failed for $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$work/contents") entries, Depends: $depends"
