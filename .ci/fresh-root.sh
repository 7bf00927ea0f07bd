#!/usr/bin/env bash
# Runs commands as root in a brand-new minimal Debian root (12 "bookworm" or 13 "trixie") holding
# a clone of this project's current commit, as a newcomer's machine would have it.
#
#   .ci/fresh-root.sh [--suite bookworm|trixie] [--net-then-isolated] [--commit REV]
#                     [--with FILE]... COMMAND [COMMAND...]
#
# Each COMMAND is a shell command run in the clone's folder (/srv/project/main, with a copy of
# ../shared beside it when there is one), one after the other; the first that fails ends the run
# with its status. With --net-then-isolated the first command shares this machine's network (to
# reach the package mirror) and the others run in a network namespace of their own that has only
# loopback, so their ports and virtual displays cannot meet anyone else's on a shared machine.
# --commit clones another commit than HEAD (one a branch or tag reaches). --suite picks the
# release (bookworm, the default, or trixie). --with copies FILE into the root's /srv/project/incoming.
#
# The base root of each release is made once per machine with debootstrap (minbase) and kept as a
# tarball in $QUORIN_FRESH_ROOT_CACHE (default /var/cache/quorin-tv/fresh-root); every run unpacks
# a new copy and removes it afterwards. Downloaded .deb files are kept there too (apt-archives-SUITE),
# so a run installs every package afresh without fetching it again. Needs root and Debian's package
# mirror (the one apt on this machine uses). Environment passed into the root: CI, QUORIN_TEST_SITE_PORT,
# QUORIN_LOCAL_SITE_PORT, QUORIN_SHOT_DELAY; QUORIN_IN_FRESH_ROOT=1 is set there. The clone's out/
# folder and the last test log are copied to $QUORIN_FRESH_ROOT_KEEP (default build/fresh-root/SUITE).
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUORIN_FRESH_ROOT_CACHE:-/var/cache/quorin-tv/fresh-root}
isolate=0 revision=HEAD suite=bookworm
incoming=()
while [[ ${1:-} == --* ]]; do
    case $1 in
    --net-then-isolated) isolate=1; shift ;;
    --commit) revision=$2; shift 2 ;;
    --suite) suite=$2; shift 2 ;;
    --with) incoming+=("$(realpath "$2")"); shift 2 ;;
    *) break ;;
    esac
done
usage="usage: .ci/fresh-root.sh [--suite bookworm|trixie] [--net-then-isolated] [--commit REV] [--with FILE]... COMMAND..."
(($#)) || { echo "$usage" >&2; exit 2; }
case $suite in
bookworm) release="Debian 12" ;;
trixie) release="Debian 13" ;;
*) echo "fresh-root: unknown suite $suite" >&2; echo "$usage" >&2; exit 2 ;;
esac
for file in "${incoming[@]}"; do
    [[ -f $file ]] || { echo "fresh-root: no file $file to bring in" >&2; exit 2; }
done
[[ $(id -u) -eq 0 ]] || { echo "fresh-root: needs root (debootstrap, chroot, mounts)" >&2; exit 2; }

need() {  # COMMAND PACKAGE: installs PACKAGE on this machine when COMMAND is missing
    command -v "$1" >/dev/null && return
    echo "fresh-root: installing $2 (for $1)"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$2" >/dev/null ||
        { echo "fresh-root: could not install $2, which provides $1" >&2; exit 2; }
}
need debootstrap debootstrap
need git git
need unshare util-linux
need ip iproute2

# The mirror apt uses here; the only one this machine may reach.
sources=/etc/apt/sources.list.d/debian.sources
mirror=$(awk '/^URIs:/ { print $2; exit }' "$sources" 2>/dev/null || true)
[[ -n $mirror ]] || mirror=$(awk '/^deb / { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
[[ -n $mirror ]] || { echo "fresh-root: no Debian mirror in $sources or /etc/apt/sources.list" >&2; exit 2; }

# ---- the base root, made once per machine -----------------------------------------------------
packages="$cache/apt-archives-$suite"
mkdir -p "$packages/partial"
base="$cache/$suite-minbase.tar"
exec 9>"$cache/lock"
flock 9  # one debootstrap at a time; others wait and then use its tarball
if [[ ! -s $base ]]; then
    started=$SECONDS
    echo "fresh-root: making the base root with debootstrap --variant=minbase $suite $mirror"
    new=$(mktemp -d "$cache/new.XXXXXX")
    if ! debootstrap --variant=minbase "$suite" "$new" "$mirror" >"$cache/debootstrap-$suite.log" 2>&1; then
        rm -rf "$new"
        echo "fresh-root: debootstrap failed; the end of $cache/debootstrap-$suite.log:" >&2
        tail -n 20 "$cache/debootstrap-$suite.log" >&2
        exit 2
    fi
    tar -C "$new" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf "$new"
    echo "fresh-root: base root made in $((SECONDS - started)) s, kept in $base"
fi
flock -u 9

# ---- a new copy of it, with the project -------------------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/quorin-fresh-root.XXXXXX")
chmod 755 "$work"  # apt downloads as its own user, who must reach the root's folders
root="$work/root"
mounts=()
cleanup() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true; done
    # Never remove through a mount that is still there (/dev, the package cache).
    for ((i = 0; i < ${#mounts[@]}; i++)); do
        if mountpoint -q "${mounts[i]}"; then
            echo "fresh-root: ${mounts[i]} is still mounted; leaving $work in place" >&2
            return
        fi
    done
    rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT  # so that a stopped run still unmounts and removes its root
mkdir -p "$root"
tar -C "$root" -xf "$base"
if [[ -f $sources ]]; then
    # This machine's sources, for the root's release (bookworm-updates becomes trixie-updates...).
    sed -E "s/\bbookworm/$suite/g" "$sources" >"$root/etc/apt/sources.list.d/${sources##*/}" &&
        rm -f "$root/etc/apt/sources.list"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
# The root is thrown away afterwards: dpkg need not sync every file it unpacks.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/quorin-fresh-root"

commit=$(git -C "$project" rev-parse --verify "$revision^{commit}")
mkdir -p "$root/srv/project"
git clone -q --no-checkout "$project" "$root/srv/project/main"
git -C "$root/srv/project/main" checkout -q --detach "$commit"
[[ -d $project/../shared ]] && cp -r "$project/../shared" "$root/srv/project/shared"
if ((${#incoming[@]})); then
    mkdir -p "$root/srv/project/incoming" && cp "${incoming[@]}" "$root/srv/project/incoming/"
fi
echo "fresh-root: $release minbase in $root, project at $(git -C "$project" log -1 --format='%h %s' "$commit")"

bind() {  # SOURCE TARGET [mount options...]
    mkdir -p "$2"
    mount "${@:3}" "$1" "$2"
    mounts+=("$2")
}
bind /dev "$root/dev" --bind
bind /dev/pts "$root/dev/pts" --bind
bind shm "$root/dev/shm" -t tmpfs
bind proc "$root/proc" -t proc
bind sys "$root/sys" -t sysfs
# The packages downloaded before, linked into this root's own package cache (so that two roots
# never share apt's lock on it); new ones are linked back at the end. The base root holds the
# packages debootstrap fetched, which are in the cache too after the first run: linked over.
archives="$root/var/cache/apt/archives"
mkdir -p "$archives/partial"
cp -al --remove-destination "$packages/." "$archives/" 2>/dev/null ||
    cp -an "$packages/." "$archives/"
save_archives() {
    local deb
    for deb in "$archives"/*.deb; do
        [[ -e $deb && ! -e $packages/${deb##*/} ]] || continue
        ln "$deb" "$packages/" 2>/dev/null || cp "$deb" "$packages/"
    done
}

inside() {  # COMMAND: runs it in the root with a clean environment
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        CI="${CI:-}" QUORIN_IN_FRESH_ROOT=1 \
        ${QUORIN_TEST_SITE_PORT:+QUORIN_TEST_SITE_PORT=$QUORIN_TEST_SITE_PORT} \
        ${QUORIN_LOCAL_SITE_PORT:+QUORIN_LOCAL_SITE_PORT=$QUORIN_LOCAL_SITE_PORT} \
        ${QUORIN_SHOT_DELAY:+QUORIN_SHOT_DELAY=$QUORIN_SHOT_DELAY} \
        bash -c 'cd /srv/project/main && eval "$1"' _ "$1"
}
export -f inside
export root

# What the commands leave for people to look at is copied out of the root before it goes: out/
# (the run command's screenshot) and the test log.
keep="${QUORIN_FRESH_ROOT_KEEP:-$project/build/fresh-root/$suite}"
keep_results() {
    rm -rf "$keep" && mkdir -p "$keep"
    local clone="$root/srv/project/main"
    [[ -d $clone/out ]] && cp -r "$clone/out" "$keep/"
    [[ -f $clone/build/local/Testing/Temporary/LastTest.log ]] && cp "$clone/build/local/Testing/Temporary/LastTest.log" "$keep/"
    echo "fresh-root: kept $(cd "$keep" && find . -type f | sed 's|^\./||' | tr '\n' ' ')in $keep"
}

first=1
for command in "$@"; do
    echo "fresh-root: \$ $command"
    started=$SECONDS
    status=0
    if ((isolate && !first)); then
        # Only loopback: no port or display of this root can be taken by, or reach, another.
        unshare --net bash -c 'ip link set lo up && inside "$1"' _ "$command" || status=$?
    else
        inside "$command" || status=$?
    fi
    first=0
    echo "fresh-root: '$command' exited $status after $((SECONDS - started)) s"
    ((status == 0)) || { keep_results; save_archives; exit "$status"; }
done
keep_results
save_archives
