#!/usr/bin/env bash
# Builds Quillmark into build/ and starts it on a bundled sample database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target quillmark large_sample
sample="${1:-$PWD/samples/customers.pdb}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Quillmark on a virtual X display (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" ./build/quillmark "$sample"
fi
exec ./build/quillmark "$sample"
