#!/usr/bin/env bash
# Runs a command on a private Xvfb display with the xcb platform and a GNOME desktop's theme
# hints (whose dialog button order differs from the error box's). Exit 77 (skip) without Xvfb.
# MCAREA_XFT_DPI=D announces D dpi to the toolkit, as a desktop's Xft.dpi setting does.
set -euo pipefail
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (package xvfb)"
  exit 77
fi
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
[ -s "$dir/display" ] || { cat "$dir/log"; echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
if [ -n "${MCAREA_XFT_DPI:-}" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t%s\n' "$MCAREA_XFT_DPI")"
fi
QT_QPA_PLATFORM=xcb XDG_CURRENT_DESKTOP=GNOME "$@"
