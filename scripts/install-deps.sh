#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the Debian
# package need, when missing. Only `make deps` and `make check` run it:
# building the programs needs a compiler, CMake and the JSON library's
# headers alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config  # the build
  nlohmann-json3-dev                # kv-xref's JSON document (headers only)
  libgtest-dev libvterm-dev         # the unit and pseudo-terminal tests
  python3 python3-pcbasic           # the referee and the install checks
  man-db groff-base mandoc          # the manual page checks: man, groff and mandoc's lint
  dpkg-dev file                     # make package: dpkg-shlibdeps, and CPack's ELF test
  lintian                           # the package test: what Debian asks of a package
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
