#!/usr/bin/env bash
# The idle tray agent with one adapter on the default simulated machine: the CPU it takes over
# a run of its 10 s poll (default 60 s) and its resident memory at the end.
#   bash bench/agent_idle.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ -x build/bin/vdlanrun ] || { echo "build first: build/bin/vdlanrun is missing" >&2; exit 1; }

machine=$(mktemp -d /tmp/vdbench.XXXXXX)
agent=
cleanup() {
    [ -n "$agent" ] && kill "$agent" 2>/dev/null || true
    # The services the agent's libraries started on this machine, and only those.
    for exe in /proc/[0-9]*/exe; do
        case "$(readlink "$exe" 2>/dev/null)" in "$machine"/*) kill "$(basename "$(dirname "$exe")")" 2>/dev/null || true ;; esac
    done
    rm -rf "$machine"
}
trap cleanup EXIT

build/bin/vdsim init "$machine" >/dev/null
cp build/bin/libvdchip00.so build/bin/libvdchip01.so build/bin/libvdlandev.so "$machine/system/"
export VERADYN_MACHINE=$machine QT_QPA_PLATFORM=offscreen

build/bin/vdlanrun &
agent=$!
sleep 3  # start-up is not idle
ticks() { awk '{print $14 + $15}' "/proc/$agent/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
rss=$(awk '/^VmRSS/ {print $2}' "/proc/$agent/status")
awk -v t=$((after - before)) -v hz="$hz" -v s="$start" -v e="$end" -v rss="$rss" 'BEGIN {
    wall = e - s
    printf "idle agent over %.1f s: CPU %.3f %% of one core (%d ticks), resident memory %.1f MB\n",
           wall, 100 * t / hz / wall, t, rss / 1024
}'
