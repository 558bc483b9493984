#!/usr/bin/env bash
# The window tests' scaling case on displays of 96, 144 and 192 dpi: scale factors 1, 1 (1.5
# rounded down) and 2; the two displays at factor 1 must show the very same window.
# usage: at_each_dpi.sh WINDOW_TESTS WORK_DIR
set -euo pipefail
here=$(dirname "$0")
shot="$2/window_at_factor_1.png"
mkdir -p "$2"
rm -f "$shot"
for setting in 96:1 144:1 192:2; do
  echo "== ${setting%%:*} dpi"
  MCAREA_XFT_DPI=${setting%%:*} MCAREA_EXPECTED_SCALE=${setting##*:} MCAREA_WINDOW_SHOT=$shot \
    "$here/with_xvfb.sh" "$1" --gtest_filter='WindowTest.ScalesByWholeFactorsOnly:WindowTest.TheLongest*:WindowTest.StartsAsStored'
done
