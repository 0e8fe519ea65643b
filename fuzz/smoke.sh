#!/usr/bin/env bash
# Builds the fuzz targets with clang in a build folder of their own and runs
# each for about 20 seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${GASMIXER_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${GASMIXER_FUZZ_SECONDS:-20}"

cmake -S "$root" -B "$build" \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGASMIXER_BUILD_FUZZ=ON \
  -DGASMIXER_BUILD_TESTS=OFF \
  -DGASMIXER_BUILD_BENCH=OFF \
  -DGASMIXER_SANITIZE=address,undefined
cmake --build "$build" --target fuzz_vogtlin_decode fuzz_remote_body fuzz_remote_server -j"$(nproc)"

corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
mkdir "$corpus/vogtlin" "$corpus/remote" "$corpus/server"
"$build/bin/fuzz_vogtlin_decode" -max_total_time="$seconds" -max_len=300 "$corpus/vogtlin"
"$build/bin/fuzz_remote_body" -max_total_time="$seconds" -max_len=300 "$corpus/remote"
# The whole server: seeded with requests worth cutting up (the first byte
# sets the length of the pieces).
seeds="$root/fuzz/server-seeds"
cp "$seeds"/* "$corpus/server/"
"$build/bin/fuzz_remote_server" -max_total_time="$seconds" -max_len=1024 -timeout=20 "$corpus/server"
