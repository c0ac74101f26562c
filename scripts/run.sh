#!/usr/bin/env bash
# Runs the system on a simulated machine: installs and builds what it needs (as test.sh does),
# makes the machine with the default world in the user's state folder when there is none, starts
# its services, the tray agent (once it is built) and the main program on the machine's adapter.
# Without a display the programs run offscreen, write pictures of their windows to a folder that
# is printed, and close.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/setup.sh
vd_install_packages
vd_build_plain

state="${XDG_STATE_HOME:-$HOME/.local/state}/veradynite"
machine="$state/machine"
export VERADYN_MACHINE="$machine"
if [ ! -f "$machine/hardware.json" ]; then
  mkdir -p "$state"
  build/bin/vdsim init "$machine"
  # The default adapter is an Intel one: the Intel back-end drives it.
  build/bin/vdsim control-mode 1
  echo "run.sh: made the simulated machine $machine"
fi
adapter=$(grep -o '"guid": *"{[^}]*}"' "$machine/hardware.json" | head -n 1 | grep -o '{[^}]*}')

build/bin/vdsim start-service WZCSVC
build/bin/vdsim start-service XVERADYN
stop_services() {
  build/bin/vdsim stop-service XVERADYN || true
  build/bin/vdsim stop-service WZCSVC || true
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
  export VERADYN_PICTURES="$state/pictures/$(date +%Y%m%d-%H%M%S)"
  mkdir -p "$VERADYN_PICTURES"
fi

agent=""
if [ -x build/bin/vdlanrun ]; then
  build/bin/vdlanrun &
  agent=$!
fi
stop_agent() {
  if [ -n "$agent" ]; then
    kill -TERM "$agent" 2>/dev/null || true
    wait "$agent" 2>/dev/null || true
  fi
}
trap 'stop_agent; stop_services' EXIT

status=0
build/bin/Veradyn "$adapter" || status=$?
if [ -n "${VERADYN_PICTURES:-}" ]; then
  echo "run.sh: pictures of the windows in $VERADYN_PICTURES"
fi
exit "$status"
