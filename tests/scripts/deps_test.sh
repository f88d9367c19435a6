#!/usr/bin/env bash
# scripts/deps.sh on a PATH of stand-ins: dpkg-query reports the packages of
# FAKE_MISSING as absent, apt-get and sudo record their calls, id tells the
# user id of FAKE_UID. Each case gives what must be printed and what must be
# installed.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A PATH holding the tools the script uses and the stand-ins chosen by name.
make_path() {
  local bin="$work/bin-$1"; shift
  mkdir -p "$bin"
  local tool found
  for tool in grep c++ cmake ninja pkg-config clang clang++; do
    found="$(command -v "$tool")" && ln -sf "$found" "$bin/$tool"
  done
  for stand_in in "$@"; do
    case "$stand_in" in
      sqlite3) ln -sf "$(command -v sqlite3)" "$bin/sqlite3" ;;
      dpkg-query) cat >"$bin/dpkg-query" <<'SH' ;;
#!/bin/sh
for p in $FAKE_MISSING; do [ "$p" = "$3" ] && exit 1; done
echo "install ok installed"
SH
      apt-get|sudo) printf '#!/bin/sh\necho "%s $*" >>"$CALLS"\n' "$stand_in" >"$bin/$stand_in" ;;
      id) printf '#!/bin/sh\necho "$FAKE_UID"\n' >"$bin/id" ;;
    esac
  done
  chmod +x "$bin"/*
  echo "$bin"
}

# check NAME STATUS OUTPUT CALLS ENV... -- SCRIPT_ARGS
# Each line of OUTPUT is a pattern that some line printed must match (an
# empty OUTPUT: nothing printed); CALLS are the stand-ins' calls exactly.
check() {
  local name="$1" want_status="$2" want_output="$3" want_calls="$4"; shift 4
  local env=() args=()
  while [ "$1" != "--" ]; do env+=("$1"); shift; done; shift
  args=("$@")
  : >"$work/calls"
  output="$(env -i "${env[@]}" CALLS="$work/calls" "$BASH" "$repo/scripts/deps.sh" \
             "${args[@]}" 2>&1)"
  status=$?
  calls="$(cat "$work/calls")"
  local ok=1 line
  [ "$status" = "$want_status" ] && [ "$calls" = "$want_calls" ] || ok=0
  if [ -z "$want_output" ]; then
    [ -z "$output" ] || ok=0
  else
    while IFS= read -r line; do
      grep -Eq -- "$line" <<<"$output" || ok=0
    done <<<"$want_output"
  fi
  if [ $ok -eq 0 ]; then
    echo "FAIL $name: status $status, output:"; echo "$output"; echo "calls: $calls"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

debian="$(make_path debian dpkg-query apt-get id sqlite3)"
debian_no_sqlite="$(make_path debian-no-sqlite dpkg-query apt-get id)"
debian_sudo="$(make_path debian-sudo dpkg-query apt-get id sudo sqlite3)"
other="$(make_path other id)"

check "nothing missing, nothing installed" 0 "" "" \
  PATH="$debian" FAKE_UID=0 FAKE_MISSING="" -- test
check "the example installs only its own packages" 0 "installing: pkg-config$" \
  "apt-get update -q
apt-get install -y -q --no-install-recommends pkg-config" \
  PATH="$debian" FAKE_UID=0 FAKE_MISSING="libgtest-dev pkg-config" -- example
check "the tests add GoogleTest" 0 "installing: libgtest-dev$" \
  "apt-get update -q
apt-get install -y -q --no-install-recommends libgtest-dev" \
  PATH="$debian" FAKE_UID=0 FAKE_MISSING="libgtest-dev libbenchmark-dev" -- test
check "not root: through sudo" 0 "installing: clang libclang-rt-14-dev" \
  "sudo apt-get update -q
sudo apt-get install -y -q --no-install-recommends clang libclang-rt-14-dev" \
  PATH="$debian_sudo" FAKE_UID=1000 FAKE_MISSING="clang libclang-rt-14-dev" -- fuzz
check "QV_NO_INSTALL=1 lists packages and commands" 1 \
  "QV_NO_INSTALL=1.*
missing packages: libgtest-dev sqlite3
missing commands: sqlite3" "" \
  PATH="$debian_no_sqlite" FAKE_UID=0 FAKE_MISSING="libgtest-dev sqlite3" QV_NO_INSTALL=1 -- test
check "not root and no sudo" 1 "not root, and sudo is not installed.*
missing packages: libbenchmark-dev
missing commands: none" "" \
  PATH="$debian" FAKE_UID=1000 FAKE_MISSING="libbenchmark-dev" -- bench
check "no dpkg: the commands are checked" 1 "no apt-get and dpkg.*
needed packages \(Debian names\): g\+\+ cmake .*sqlite3
missing commands: sqlite3" "" \
  PATH="$other" FAKE_UID=0 -- test
check "no dpkg, every command there" 0 "" "" \
  PATH="$other" FAKE_UID=0 -- bench
check "an unknown script name" 2 "usage:" "" \
  PATH="$debian" FAKE_UID=0 -- install

exit $((failures > 0))
