#!/usr/bin/env bash
# Installs what the build needs (Debian packages) and configures and builds one tree.
# Usage: tools/bootstrap.sh BUILD_DIR [extra cmake arguments...]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=(cmake ninja-build g++ pkg-config liblapacke-dev libopenblas-serial-dev libcairo2-dev libfontconfig-dev
          libgtest-dev libbenchmark-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "tessel: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2
    apt-get install -y -qq "${missing[@]}" >&2
  else
    echo "tessel: missing packages; run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
build="$1"; shift
# With TESSEL_QUIET=1 the configure and build output is shown only when they fail.
run() {
  if [ "${TESSEL_QUIET:-0}" = 1 ]; then
    local log; log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then cat "$log" >&2; rm -f "$log"; exit 1; fi
    rm -f "$log"
  else
    "$@" >&2
  fi
}
if [ ! -f "$build/build.ninja" ]; then
  run cmake -S "$root" -B "$build" -G Ninja "$@"
fi
run cmake --build "$build"
