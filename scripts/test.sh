#!/usr/bin/env bash
# Builds Quillmark with warnings as errors and runs every test, checks that every C++ file is laid
# out as .clang-format says, then builds again with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test once more.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc)"

echo "== Build (warnings are errors) =="
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
echo "== Tests =="
(cd build && ctest --output-on-failure -j"$jobs")
echo "== Layout of the C++ files (clang-format) =="
bash scripts/check-format.sh

if [ "${QM_SKIP_SANITIZERS:-0}" != "1" ]; then
  echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer =="
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQM_WERROR=ON -DQM_SANITIZE=ON -DQM_BENCH=OFF >/dev/null
  cmake --build build-asan -j"$jobs"
  echo "== Tests under the sanitizers =="
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  (cd build-asan && ctest --output-on-failure -j"$jobs")
fi
