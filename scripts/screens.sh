#!/usr/bin/env bash
# Builds the tour and writes one picture per window of the kit to build/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target kit_tour agentsync_tour vdres
mkdir -p build/screens
QT_QPA_PLATFORM=offscreen build/tests/kit_tour build/screens build/bin
QT_QPA_PLATFORM=offscreen build/tests/agentsync_tour build/screens build/bin
