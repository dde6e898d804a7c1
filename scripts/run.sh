#!/usr/bin/env bash
# Starts the game from the build folder. With a display it opens the window; without one it plays a
# headless demo match and says where its screenshots and report went.
set -euo pipefail
BUILD_DIR="${1:-build}"
shift || true
BIN="$BUILD_DIR/tarsel"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BIN" "$@"
fi

OUT="$BUILD_DIR/demo"
mkdir -p "$OUT"
echo "No display: playing a headless demo (70 s of game time: loading, lobby, a match)..."
"$BIN" --headless --autoplay --seconds 70 --seed 7 --data-dir "$OUT/data" \
  --report "$OUT/report.json" --screenshot "$OUT/shot.png" \
  --screenshot-at 60 --screenshot-at 1500 --screenshot-at 3600 "$@"
echo
echo "Demo finished."
echo "  report:      $OUT/report.json"
echo "  screenshots: $(ls "$OUT"/shot-*.png 2>/dev/null | tr '\n' ' ')"
