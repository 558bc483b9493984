#!/usr/bin/env bash
# The window tests' scaling case at whole and fractional scale factors, from the screen's dpi or
# from the toolkit's environment: each rounded down, so 96 and 144 dpi, 1.25 and 1.5 give factor
# 1, 192 dpi and 2.5 give 2. Every display at factor 1 must show the very same window.
# usage: at_each_dpi.sh WINDOW_TESTS WORK_DIR
set -euo pipefail
here=$(dirname "$0")
shot="$2/window_at_factor_1.png"
mkdir -p "$2"
rm -f "$shot"
# dpi:factor[:VARIABLE=VALUE]
for setting in 96:1 144:1 192:2 \
  96:1:QT_SCALE_FACTOR=1.25 96:1:QT_SCALE_FACTOR=1.5 96:2:QT_SCALE_FACTOR=2.5 \
  96:1:QT_SCREEN_SCALE_FACTORS=1.25 96:1:QT_SCREEN_SCALE_FACTORS=1.5 \
  96:2:QT_SCREEN_SCALE_FACTORS=2.5 144:1:QT_SCALE_FACTOR_ROUNDING_POLICY=PassThrough; do
  IFS=: read -r dpi factor variable <<<"$setting"
  echo "== $dpi dpi ${variable:-}"
  env ${variable:+"$variable"} MCAREA_XFT_DPI="$dpi" MCAREA_EXPECTED_SCALE="$factor" \
    MCAREA_WINDOW_SHOT="$shot" "$here/with_xvfb.sh" "$1" \
    --gtest_filter='WindowTest.ScalesByWholeFactorsOnly:WindowTest.TheLongest*:WindowTest.StartsAsStored'
done
