#!/usr/bin/env bash
# Refreshes docs/window.png, the picture of the real window in the README:
# runs the program headless (scripts/run.sh without DISPLAY saves the whole
# 1024x768 virtual desktop) and cuts out the centred 318x154 window.
# Run by hand when the look changes; CI does not run it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
env -u DISPLAY bash "$ROOT/scripts/run.sh"
convert "$ROOT/build/screenshot.png" -crop 318x154+353+307 +repage "$ROOT/docs/window.png"
echo "updated $ROOT/docs/window.png"
