#!/usr/bin/env bash
# Installs what the build needs, configures, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libsqlite3-dev libssl-dev libgtest-dev nlohmann-json3-dev libbenchmark-dev openssl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
