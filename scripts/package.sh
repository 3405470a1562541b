#!/usr/bin/env bash
# Builds Quillmark's packages into build-package/: a .deb (dependencies found by dpkg-shlibdeps)
# and a .tar.gz of the installed tree. Give QM_PACKAGE_DIR to build elsewhere.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# What making a .deb needs beyond the build: dpkg-shlibdeps, and file to find the programs.
missing=()
for p in dpkg-dev file; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

dir="${QM_PACKAGE_DIR:-build-package}"
# Packaging installs only what the install rules name, so only those targets are built. The
# programs are linked with every symbol bound at start, as Debian's hardened packages are.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DQM_WERROR=ON -DQM_BENCH=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro,-z,now" >/dev/null
cmake --build "$dir" -j"$(nproc)" --target quillmark quillmark-pdb search_clip data_files
(cd "$dir" && cpack -G "DEB;TGZ")

echo
for package in "$dir"/quillmark_*.deb "$dir"/quillmark-*.tar.gz; do
  echo "Built $package"
done
