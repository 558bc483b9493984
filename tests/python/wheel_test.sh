#!/usr/bin/env bash
# The wheel as a user makes it: built from a clean clone of the last commit with the system's pip
# and setuptools (no download), installed into a virtual environment of the same Python that sees
# the system's NumPy, and the module's tests run against that installed copy.
# usage: wheel_test.sh SOURCE_DIR PYTHON TEST_FILE...   (test files relative to tests/python)
set -euo pipefail
source=$1 python=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
  echo "wheel_test.sh: uncommitted changes are not in the clone the wheel is built from" >&2
fi
git clone -q "$source" "$work/src"
(cd "$work/src" && CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
  "$python" -m pip wheel -q --no-build-isolation --no-deps -w "$work/dist" . >"$work/build.log" 2>&1) ||
  { cat "$work/build.log" >&2; exit 1; }
tag=$("$python" -c 'import sys, sysconfig; print(f"cp{sys.version_info[0]}{sys.version_info[1]}", sysconfig.get_platform().replace("-", "_"))')
version=$(sed -n 's/^project(mcarea VERSION \([0-9.]*\).*/\1/p' "$work/src/CMakeLists.txt")
wheel=$work/dist/mcarea-$version-${tag% *}-${tag% *}-${tag#* }.whl
[ -f "$wheel" ] || { echo "wheel_test.sh: no $(basename "$wheel"), but: $(ls "$work/dist")" >&2; exit 1; }
echo "built $(basename "$wheel")"
# The metadata the build tree, and so the Debian package, carries is the wheel's own.
if [ -n "${MCAREA_DIST_INFO:-}" ]; then
  "$python" - "$wheel" "$MCAREA_DIST_INFO" <<'EOF'
import pathlib, sys, zipfile
wheel, installed = sys.argv[1], pathlib.Path(sys.argv[2])
with zipfile.ZipFile(wheel) as z:
    for name in ("METADATA", "top_level.txt"):
        if z.read(f"{installed.name}/{name}") != (installed / name).read_bytes():
            sys.exit(f"wheel_test.sh: the wheel's {name} is not that of {installed}")
EOF
fi

"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-index --no-deps "$wheel"
cd "$work"
# The venv's copy, not one on PYTHONPATH or the system's.
env -u PYTHONPATH "$work/venv/bin/python" -c 'import mcarea, sys
assert mcarea.__file__.startswith(sys.prefix + "/"), mcarea.__file__'
tests=()
for t in "$@"; do tests+=("$work/src/tests/python/$t"); done
env -u PYTHONPATH PYTHONDONTWRITEBYTECODE=1 "$work/venv/bin/python" -m pytest -q -p no:cacheprovider "${tests[@]}"
