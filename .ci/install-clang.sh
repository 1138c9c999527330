#!/usr/bin/env bash
# Installs clang, its sanitizer and fuzzer runtimes and the symbolizer when
# the machine lacks them.
set -euo pipefail
missing=()
command -v clang++ >/dev/null || missing+=(clang)
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || dpkg -s libclang-rt-dev >/dev/null 2>&1 ||
  missing+=(libclang-rt-dev)
command -v llvm-symbolizer >/dev/null || missing+=(llvm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
