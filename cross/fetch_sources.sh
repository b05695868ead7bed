#!/usr/bin/env bash
# Fetch Debian source packages and unpack them, one folder per package.
#
#   cross/fetch_sources.sh DEST PACKAGE[=VERSION]...
#
# Each PACKAGE ends up unpacked (with Debian's patches applied) in
# DEST/PACKAGE, and its version in DEST/PACKAGE.version. A package that is
# already there is skipped, so a second run needs no network at all.
#
# apt runs under a private configuration kept in DEST/.apt: its own source
# list, index lists and cache. The deb-src entries mirror the archive URIs,
# suites, components and keyrings of this machine's own deb entries, so the
# sources match the binary packages the machine installs. Nothing under
# /etc/apt or /var/lib/apt is written.
#
# APT_ETC_DIR names another folder to read the deb entries and apt.conf.d
# from (default /etc/apt).
set -euo pipefail

usage() {
    echo "usage: $0 DEST PACKAGE[=VERSION]..." >&2
    exit 2
}
[[ $# -ge 2 ]] || usage

dest=$1
shift
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)

# Which packages still need fetching.
wanted=()
find_wanted() {
    wanted=()
    local request name seen=" "
    for request in "$@"; do
        name=${request%%=*}
        if [[ -z $name || $name == */* || $name == *' '* ]]; then
            echo "fetch_sources: bad package name '$request'" >&2
            exit 2
        fi
        [[ $seen != *" $name "* ]] || continue
        seen+="$name "
        if [[ -f $dest/$name.version && -d $dest/$name ]]; then
            echo "fetch_sources: $name $(cat "$dest/$name.version") already in $dest/$name"
        else
            wanted+=("$request")
        fi
    done
}
find_wanted "$@"
[[ ${#wanted[@]} -gt 0 ]] || exit 0

# Builds sharing DEST wait for each other here, then look again.
exec 9>"$dest/.lock"
if ! flock -n 9; then
    echo "fetch_sources: waiting for another fetch into $dest"
    flock 9
    find_wanted "${wanted[@]}" >/dev/null
    [[ ${#wanted[@]} -gt 0 ]] || exit 0
fi

for tool in apt-get dpkg-source; do
    if ! command -v "$tool" >/dev/null; then
        echo "fetch_sources: $tool is missing (Debian packages apt and dpkg-dev)" >&2
        exit 1
    fi
done

etc=${APT_ETC_DIR:-/etc/apt}
apt_dir=$dest/.apt
mkdir -p "$apt_dir/conf.d" "$apt_dir/sources.d" "$apt_dir/lists/partial" \
    "$apt_dir/cache/archives/partial"
rm -f "$apt_dir"/sources.d/*

# Emit the machine's deb entries as deb822 deb-src paragraphs. deb822 keeps
# multi-line fields (an inline Signed-By key) intact.
sources_from_deb822() {
    awk '
        function flush() {
            if (n > 0 && is_deb && enabled) {
                print "Types: deb-src"
                for (i = 1; i <= n; i++) print lines[i]
                print ""
            }
            n = 0; is_deb = 0; enabled = 1; keep = 0
        }
        BEGIN { n = 0; is_deb = 0; enabled = 1; keep = 0 }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (keep) lines[++n] = $0; next }
        {
            field = tolower($0); sub(/:.*/, "", field)
            value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            keep = 0
            if (field == "types") {
                split(value, t, /[ \t]+/)
                for (i in t) if (t[i] == "deb") is_deb = 1
            } else if (field == "enabled") {
                if (tolower(value) == "no") enabled = 0
            } else if (field != "architectures") {
                lines[++n] = $0; keep = 1
            }
        }
        END { flush() }
    ' "$1"
}

# Same for one-line entries: deb [opts] URI SUITE [COMPONENT...].
sources_from_list() {
    sed -e 's/#.*//' "$1" | awk '
        $1 != "deb" { next }
        {
            opts = ""; i = 2
            if ($2 ~ /^\[/) {
                while (i <= NF) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } i++ }
                gsub(/[\[\]]/, "", opts)
            }
            uri = $i; suite = $(i + 1); comps = ""
            for (j = i + 2; j <= NF; j++) comps = comps " " $j
            print "Types: deb-src"
            print "URIs: " uri
            print "Suites: " suite
            if (comps != "") print "Components:" comps
            split(opts, o, /[ \t]+/)
            for (k in o) {
                if (o[k] ~ /^signed-by=/) { sub(/^signed-by=/, "", o[k]); print "Signed-By: " o[k] }
                if (o[k] == "trusted=yes") print "Trusted: yes"
            }
            print ""
        }
    '
}

sources_file=$apt_dir/deb-src.sources
{
    for f in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
        if [[ -f $f ]]; then sources_from_list "$f"; fi
    done
    for f in "$etc"/sources.list.d/*.sources; do
        if [[ -f $f ]]; then sources_from_deb822 "$f"; fi
    done
} > "$sources_file.new"
if ! grep -q '^Types: deb-src' "$sources_file.new"; then
    echo "fetch_sources: no deb entries found under $etc" >&2
    exit 1
fi
mv "$sources_file.new" "$sources_file"

# The machine's apt.conf.d settings still apply (proxies, date checks), but
# not its hooks: an update of these private lists is not an update of the
# system's and must not trigger anything there.
rm -f "$apt_dir"/conf.d/*
for f in "$etc"/apt.conf.d/*; do
    if [[ -f $f ]]; then cp "$f" "$apt_dir/conf.d/"; fi
done
cat > "$apt_dir/conf.d/zzzz-private" <<'CONF'
#clear APT::Update::Pre-Invoke;
#clear APT::Update::Post-Invoke;
#clear APT::Update::Post-Invoke-Success;
#clear DPkg::Pre-Invoke;
#clear DPkg::Post-Invoke;
#clear DPkg::Pre-Install-Pkgs;
CONF
printf 'Dir::Etc::Parts "%s/conf.d";\n' "$apt_dir" > "$apt_dir/apt.conf"
export APT_CONFIG=$apt_dir/apt.conf

apt_opts=(
    -o "Dir::Etc::SourceList=$sources_file"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)
if [[ $(id -u) -eq 0 ]]; then
    # apt's download helper user may not be able to write under DEST.
    apt_opts+=(-o "APT::Sandbox::User=root")
fi

updated=0
update_lists() {
    echo "fetch_sources: apt-get update (private lists in $apt_dir/lists)"
    apt-get "${apt_opts[@]}" -q update
    sha256sum "$sources_file" | cut -d' ' -f1 > "$apt_dir/lists.stamp"
    updated=1
}
# Refresh the lists when there are none or the source entries changed.
if [[ ! -f $apt_dir/lists.stamp ]] ||
    [[ $(cat "$apt_dir/lists.stamp") != $(sha256sum "$sources_file" | cut -d' ' -f1) ]]; then
    update_lists
fi

for request in "${wanted[@]}"; do
    name=${request%%=*}
    work=$(mktemp -d "$dest/.fetch-$name.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    echo "fetch_sources: apt-get source --download-only $request"
    if ! (cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "$request"); then
        # Lists that are too old name files the archive no longer has.
        [[ $updated -eq 0 ]] || exit 1
        update_lists
        (cd "$work" && apt-get "${apt_opts[@]}" -q source --download-only "$request")
    fi
    dscs=("$work"/*.dsc)
    if [[ ${#dscs[@]} -ne 1 || ! -f ${dscs[0]} ]]; then
        echo "fetch_sources: expected one .dsc for $request, got: ${dscs[*]}" >&2
        exit 1
    fi
    version=$(sed -n 's/^Version:[ \t]*//p' "${dscs[0]}" | head -n1)
    echo "fetch_sources: dpkg-source -x $(basename "${dscs[0]}")"
    # apt has checked the files against the archive's signed index; the
    # uploader's own signature can't be checked without Debian's developer
    # keyrings, so gpgv's remarks about it are left out.
    (cd "$work" && dpkg-source -q -x "${dscs[0]}" tree 2>&1 >/dev/null |
        { grep -v '^gpgv:' || true; } >&2)
    rm -rf "${dest:?}/$name"
    mv "$work/tree" "$dest/$name"
    echo "$version" > "$dest/$name.version"
    rm -rf "$work"
    trap - EXIT
    echo "fetch_sources: $name $version unpacked in $dest/$name"
done
