#!/usr/bin/env bash
# Builds the tours and writes one picture per window to build/screens/.
set -euo pipefail
cd "$(dirname "$0")/.."

# One tour a line; each takes the output folder and the program folder.
tours=(
  kit_tour
  list_tour
  dialogs_tour
  agent_tour
  agentsync_tour
  frame_tour
  conn_tour
  simple_tour
)

[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target "${tours[@]}" vdres vdbitmaps vdsim
mkdir -p build/screens
for tour in "${tours[@]}"; do
  QT_QPA_PLATFORM=offscreen "build/tests/$tour" build/screens build/bin
done
