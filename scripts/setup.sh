#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, only those that are missing.
# Idempotent: a second run installs nothing and says so.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config clang-format
  libthrift-dev thrift-compiler libboost-dev
  libcurl4-openssl-dev nlohmann-json3-dev
  libsqlite3-dev sqlite3 libfmt-dev
  libssl-dev openssl libcpp-httplib-dev zlib1g-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  mono-mcs mono-runtime
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The local development chain's tools run on node; Debian's node and npm only when no node is there.
if ! command -v node >/dev/null 2>&1; then missing+=(nodejs npm); fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages already installed"
else
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
  echo "setup: done"
fi

# The chain's npm packages (ganache, solc), exactly as the lock file names them; skipped when they are in.
chain_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/tools/chain"
if [ ! -f "$chain_dir/node_modules/.package-lock.json" ] ||
  ! cmp -s "$chain_dir/package-lock.json" "$chain_dir/node_modules/.package-lock.json.source" 2>/dev/null; then
  echo "setup: npm ci in tools/chain"
  (cd "$chain_dir" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$chain_dir/package-lock.json" "$chain_dir/node_modules/.package-lock.json.source"
fi
