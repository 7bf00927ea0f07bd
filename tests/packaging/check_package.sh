#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of a build folder and checks it: the files it holds, the fields of
# its control file, the desktop entry and AppStream metainfo (validated as installed), and the
# icons against the program's multi-size icon.
#
#   check_package.sh <cpack> <build folder> <source folder> <version>
set -euo pipefail
cpack=$1 build=$2 source=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)
source "$source/scripts/require.sh"
# cpack reads the program with file and dpkg-shlibdeps (its Depends) and strips it; the checks
# below need the rest.
require file file dpkg-shlibdeps dpkg-dev dpkg-checkbuilddeps dpkg-dev strip binutils readelf binutils \
    desktop-file-validate desktop-file-utils appstreamcli appstream python3 python3

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

# ---- the package -----------------------------------------------------------------------------
# Into a folder of its own, so the build folder keeps no package and runs do not collide.
if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack -G DEB failed" >&2
    exit 1
fi
deb="$work/out/quorin-tv_${version}_$(dpkg --print-architecture).deb"
if [[ ! -f $deb ]]; then
    echo "FAIL: cpack did not write $(basename "$deb"); it wrote:" >&2
    ls "$work/out" >&2
    exit 1
fi

# The program names itself to the desktop; its desktop entry must carry that name.
desktop_name=$(sed -n 's/.*setDesktopFileName(QStringLiteral("\([^"]*\)")).*/\1/p' "$source/platform/entry/run_portal.cpp")
[[ -n $desktop_name ]] || fail "platform/entry/run_portal.cpp sets no desktop file name"

# ---- what it holds ---------------------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{ print $1, $6 }' >"$work/contents"
has() { grep -qxF -- "$1" "$work/contents"; }
has "-rwxr-xr-x ./usr/bin/quorin-tv" || fail "no executable /usr/bin/quorin-tv"
has "-rw-r--r-- ./usr/share/applications/$desktop_name.desktop" || fail "no /usr/share/applications/$desktop_name.desktop"
has "-rw-r--r-- ./usr/share/metainfo/io.quorin.tv.metainfo.xml" || fail "no /usr/share/metainfo/io.quorin.tv.metainfo.xml"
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
depends_on 'libcurl4|libcurl3-gnutls|libcurl3-nss' || fail "Depends names no libcurl: $depends"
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
    appstreamcli validate --no-net --strict --pedantic "$metainfo" >"$work/asv" 2>&1 ||
        fail "appstreamcli validate: $(cat "$work/asv")"
    # The tree: the metainfo's launchable finds its desktop entry.
    appstreamcli validate-tree --no-net --strict "$root" >"$work/ast" 2>&1 ||
        fail "appstreamcli validate-tree: $(cat "$work/ast")"
fi

if [[ -x $root/usr/bin/quorin-tv ]]; then
    # The installed program must not look for libraries in the build folder.
    if readelf -d "$root/usr/bin/quorin-tv" | grep -E 'R(UN)?PATH'; then
        fail "the installed program carries a library search path (above)"
    fi
fi

python3 "$here/check_installed_tree.py" "$root" "$source/assets/quorin.ico" "$desktop_name" "$version" ||
    failures=$((failures + 1))

if ((failures)); then
    echo "$failures check(s) failed for $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): $(wc -l <"$work/contents") entries, Depends: $depends"
