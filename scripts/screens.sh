#!/usr/bin/env bash
# Builds the tours and writes one picture per window of the kit and the main core to build/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target kit_tour conn_tour vdres
mkdir -p build/screens
QT_QPA_PLATFORM=offscreen build/tests/kit_tour build/screens build/bin
QT_QPA_PLATFORM=offscreen build/tests/conn_tour build/screens build/bin
