#!/usr/bin/env bash
# Installs OpenSSL's libcrypto and its headers, which the program's MD5
# comes from, when the machine lacks them.
set -euo pipefail
if ! dpkg -s libssl-dev >/dev/null 2>&1; then
  echo "installing: libssl-dev"
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends libssl-dev
fi
