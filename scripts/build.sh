#!/bin/sh
# Builds everything (library, example, tests) with the default preset and
# runs the example host against the sample rate file.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake --preset default >/dev/null
cmake --build --preset default
cd out/default/examples/sample
../lookup_example
