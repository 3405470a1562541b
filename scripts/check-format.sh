#!/usr/bin/env bash
# Fails, naming each file and line, when a C++ file under version control differs from the
# layout in .clang-format. Reformat with: cmake --build build --target format
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
