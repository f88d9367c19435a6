#!/usr/bin/env bash
# Makes sure the Debian packages and the commands that one script needs are
# there:
#   scripts/deps.sh example|test|bench|fuzz|format
# Missing packages are installed with apt-get (as root, or through sudo).
# Where that cannot happen (no apt-get, neither root nor sudo, or
# QV_NO_INSTALL=1), it lists what is missing and exits with 1. Without dpkg
# the packages cannot be checked: only the commands are.
set -euo pipefail

# The packages and the commands of each script; each adds to the build's.
build_packages=(g++ cmake ninja-build pkg-config libsqlite3-dev libssl-dev)
build_commands=(c++ cmake ninja pkg-config)
case "${1:-}" in
  example) packages=("${build_packages[@]}")
           commands=("${build_commands[@]}") ;;
  test)    packages=("${build_packages[@]}" googletest libgtest-dev libgmock-dev sqlite3)
           commands=("${build_commands[@]}" sqlite3) ;;
  bench)   packages=("${build_packages[@]}" libbenchmark-dev)
           commands=("${build_commands[@]}") ;;
  fuzz)    packages=("${build_packages[@]}" clang libclang-rt-14-dev)
           commands=("${build_commands[@]}" clang clang++) ;;
  format)  packages=(clang-format git)
           commands=(clang-format git) ;;
  *) echo "usage: scripts/deps.sh example|test|bench|fuzz|format" >&2; exit 2 ;;
esac

have_dpkg=0
command -v dpkg-query >/dev/null && have_dpkg=1
missing_packages=()
if [ $have_dpkg -eq 1 ]; then
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
      missing_packages+=("$p")
  done
fi
missing_commands=()
for c in "${commands[@]}"; do
  command -v "$c" >/dev/null || missing_commands+=("$c")
done
[ ${#missing_packages[@]} -eq 0 ] && [ ${#missing_commands[@]} -eq 0 ] && exit 0

# Why nothing can be installed here, or nothing when it can.
sudo=""
reason=""
if [ $have_dpkg -eq 1 ] && [ ${#missing_packages[@]} -eq 0 ]; then
  reason="the packages are installed, yet commands are not on PATH"
elif [ "${QV_NO_INSTALL:-0}" = 1 ]; then
  reason="installing is switched off (QV_NO_INSTALL=1)"
elif [ $have_dpkg -eq 0 ] || ! command -v apt-get >/dev/null; then
  reason="this system has no apt-get and dpkg"
elif [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then
    sudo="sudo"
  else
    reason="not root, and sudo is not installed"
  fi
fi

if [ -n "$reason" ]; then
  {
    echo "scripts/deps.sh $1: cannot install: $reason."
    if [ $have_dpkg -eq 1 ]; then
      echo "missing packages: ${missing_packages[*]:-none}"
    else
      echo "needed packages (Debian names): ${packages[*]}"
    fi
    echo "missing commands: ${missing_commands[*]:-none}"
    echo "Install them, then run the script again."
  } >&2
  exit 1
fi

echo "installing: ${missing_packages[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing_packages[@]}"
