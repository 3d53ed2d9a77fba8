#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the builds and their tests need and this
# machine lacks. Safe to run again: it only installs what is missing. It prints one line a
# step; what apt, dpkg and locale-gen say goes to build/setup.log, whose last lines it shows
# when a step fails.
set -euo pipefail
cd "$(dirname "$0")/.."

log=build/setup.log
packages=(
  cmake ninja-build g++ g++-multilib clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
  wine wine64 wine32:i386
  dbus-daemon dbus-bin libdbus-1-3 libdbus-1-3:i386 valgrind zip unzip file locales python3 xvfb
  gdb time xterm xdotool xfonts-base imagemagick x11-utils strace
  chromium fonts-dejavu-core libxml2-utils
)

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive

have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# Runs one step, saying what it does, with its output in the log.
step() {
  local what=$1
  shift
  echo "setup: $what"
  mkdir -p "$(dirname "$log")"
  echo "=== $what: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "setup: failed: $what; the last lines of $log:" >&2
    tail -n 20 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
}

need=()
for p in "${packages[@]}"; do have_pkg "$p" || need+=("$p"); done
if [ ${#need[@]} -gt 0 ]; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    step "adding the i386 architecture" "${as_root[@]}" dpkg --add-architecture i386
  fi
  step "reading the package lists" "${as_root[@]}" apt-get update
  step "installing ${need[*]}" \
    "${as_root[@]}" apt-get install -y --no-install-recommends "${need[@]}"
fi

# Wine answers GetACP() 1251 only when this locale exists on the machine.
add_russian_locale() {
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
}
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$' && [ -f /etc/locale.gen ]; then
  step "adding the ru_RU.UTF-8 locale" \
    "${as_root[@]}" bash -c "$(declare -f add_russian_locale); add_russian_locale"
fi
echo "setup: toolchains ready"
