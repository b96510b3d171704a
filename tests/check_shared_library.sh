#!/bin/sh
# Checks the built shared library: it exports exactly the two entry points,
# holds no GNU unique symbol and no NODELETE flag (either would keep it from
# being unloaded), and takes the C++ runtime and libgcc as shared libraries
# (with a static libgcc an exception leaving an entry point aborts the host).
set -eu
library="$1"
status=0

exports=$(nm -D --defined-only "$library" | awk '{print $NF}' | sort | tr '\n' ' ')
if [ "$exports" != "get_unit_rate_data load_unit_rate_data " ]; then
  echo "unexpected exports: $exports" >&2
  status=1
fi
if readelf -sW "$library" | grep -q UNIQUE; then
  echo "GNU unique symbols:" >&2
  readelf -sW "$library" | grep UNIQUE >&2
  status=1
fi
if readelf -dW "$library" | grep -q NODELETE; then
  echo "the library is marked NODELETE" >&2
  status=1
fi
for runtime in libstdc++.so libgcc_s.so; do
  if ! readelf -dW "$library" | grep NEEDED | grep -q "$runtime"; then
    echo "$runtime is not a shared dependency" >&2
    status=1
  fi
done
exit $status
