#!/bin/sh
# Builds everything with the default preset, makes a rate file from the
# sample CSV table with the unitrate tool, queries it with the tool, and
# runs the C example host against it.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh build

cmake --preset default >/dev/null
cmake --build --preset default

out=out/default
tool="$out/tools/unitrate/unitrate"
mkdir -p "$out/quickstart"
"$tool" build examples/sample_rates.csv -o "$out/quickstart/UCE.DAT" --tag SMP --units MET
echo "== unitrate get: a hit with all four outputs"
"$tool" get --dir "$out/quickstart" --tag SMP 12 4567 3 C30 "Ground bearing slab" M3 150MM
echo "== the C example host"
cd "$out/quickstart"
../examples/lookup_example
