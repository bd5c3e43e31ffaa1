#!/usr/bin/env bash
# Fetches the Khronos OpenXR SDK and jsoncpp source tarballs from the Debian
# archive this machine's apt already uses, with a private apt state (no root, the
# machine's own apt state untouched), and verifies each against the version and
# SHA-256 pinned in sources.lock beside this script. A file already downloaded and
# matching its pin is reused; a mismatch fails and removes the file. Several
# configures may share DOWNLOAD_DIR: they take turns.
#
#   fetch-sources.sh DOWNLOAD_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="${1:?usage: fetch-sources.sh DOWNLOAD_DIR}"
mkdir -p "$dest"
dest="$(cd "$dest" && pwd)"
# Build folders share the folder: one fetch at a time, the others then find the
# files verified.
exec 9>"$dest/.lock"
flock 9

fail() { echo "openxr-sdk: $*" >&2; exit 1; }

# sources.lock: "<source package> <version> <suite> <file> <sha256>" per line.
mapfile -t pins < <(grep -vE '^\s*(#|$)' "$here/sources.lock")
[ ${#pins[@]} -gt 0 ] || fail "no pins in $here/sources.lock"

verified() { # file sha256
  [ -f "$dest/$1" ] && [ "$(sha256sum "$dest/$1" | cut -d' ' -f1)" = "$2" ]
}

needed=()
for pin in "${pins[@]}"; do
  read -r package version suite file sha <<<"$pin"
  verified "$file" "$sha" || needed+=("$pin")
done
if [ ${#needed[@]} -eq 0 ]; then
  exit 0
fi

command -v apt-get >/dev/null || fail "apt-get is missing: the sources come from a Debian archive"
# The archive: the first Debian archive of the machine's apt configuration whose
# release is a plain suite (not -security, -updates or -backports).
archive="$(apt-get indextargets --no-release-info --format '$(REPO_URI) $(RELEASE)' 2>/dev/null |
  awk '$2 !~ /-/ && $1 !~ /security/ { print $1; exit }')"
[ -n "$archive" ] || fail "no Debian archive in this machine's apt configuration (/etc/apt/sources.list, /etc/apt/sources.list.d)"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[ -f "$keyring" ] || fail "$keyring is missing: install debian-archive-keyring"

state="$dest/apt"
mkdir -p "$state/etc/sources.list.d" "$state/etc/preferences.d" "$state/etc/apt.conf.d" \
         "$state/lists/partial" "$state/cache/archives/partial"
: >"$state/etc/sources.list"
for suite in $(printf '%s\n' "${needed[@]}" | awk '{print $3}' | sort -u); do
  echo "deb-src [signed-by=$keyring] $archive $suite main" >>"$state/etc/sources.list"
done
apt_opts=(-o "Dir::Etc=$state/etc" -o "Dir::State::Lists=$state/lists" -o "Dir::Cache=$state/cache"
          -o "Dir::State::status=/var/lib/dpkg/status" -o "Debug::NoDropPrivs=true" -o "APT::Sandbox::User=$(id -un)")
echo "openxr-sdk: fetching the source indexes from $archive"
apt-get "${apt_opts[@]}" -qq update || fail "apt-get update of the private state ($state) failed"

for pin in "${needed[@]}"; do
  read -r package version suite file sha <<<"$pin"
  # apt names every file of the source package with its address and the hash of the
  # signed Sources index; only the pinned file is taken (some archives lack the rest).
  uri="$(apt-get "${apt_opts[@]}" --print-uris source "$package=$version" 2>/dev/null |
    awk -v f="$file" '$2 == f { gsub(/\x27/, "", $1); print $1; exit }')"
  [ -n "$uri" ] || fail "the archive offers no $file ($package $version in $suite)"
  signed="$(apt-get "${apt_opts[@]}" --print-uris source "$package=$version" 2>/dev/null |
    awk -v f="$file" '$2 == f { sub(/^SHA256:/, "", $4); print $4; exit }')"
  [ "$signed" = "$sha" ] || fail "$file: the archive's index says SHA-256 ${signed:-none}, the pin says $sha"
  echo "openxr-sdk: downloading $file"
  rm -f "$dest/$file.part"
  /usr/lib/apt/apt-helper "${apt_opts[@]}" download-file "$uri" "$dest/$file.part" >/dev/null ||
    { rm -f "$dest/$file.part"; fail "downloading $uri failed"; }
  got="$(sha256sum "$dest/$file.part" | cut -d' ' -f1)"
  if [ "$got" != "$sha" ]; then
    rm -f "$dest/$file.part"
    fail "$file has SHA-256 $got, the pin says $sha: not used"
  fi
  mv "$dest/$file.part" "$dest/$file"
done
# The indexes are only needed to find the files.
rm -rf "$state"
