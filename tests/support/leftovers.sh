# Sourced by the tests that run scripts: what a script run left behind. Each script
# runs through as_user, so every process it starts inherits HOME=$leftovers_home and
# can be told from everyone else's on the machine.
#
#   leftovers_home=DIR; . tests/support/leftovers.sh
#   as_user SCRIPT ARGS...; no_process_left; folder_empty "$leftovers_home"

# HOME is an empty folder, and the XDG folders that would override it are unset.
as_user() { env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME HOME="$leftovers_home" "$@"; }

processes_left() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "HOME=$leftovers_home" &&
      echo "${p#/proc/} $(tr '\0' ' ' <"$p/cmdline" 2>/dev/null)"
  done
}

# A process killed a moment ago may still be on its way out.
no_process_left() {
  local i
  for i in $(seq 1 50); do
    [ -n "$(processes_left)" ] || return 0
    sleep 0.1
  done
  echo "  still running:"
  processes_left | sed 's/^/    /'
  return 1
}

folder_empty() {
  [ -z "$(ls -A "$1")" ] && return 0
  echo "  $1 holds:"
  (cd "$1" && find . -mindepth 1 | head -20 | sed 's/^/    /')
  return 1
}
