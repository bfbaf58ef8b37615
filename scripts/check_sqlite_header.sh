#!/usr/bin/env bash
# Fails when an object file of a build tree was compiled against a sqlite3.h other than the pinned
# amalgamation's: a system libsqlite3-dev, present by accident, lets such a file compile here and
# not on a clean machine, and its declarations need not match the library linked in. Also fails
# when no object was compiled against the pinned header, so an empty list cannot pass.
#   check_sqlite_header.sh BUILD_DIR PINNED_DIR [NINJA]   (a Ninja build tree)
set -euo pipefail
build="$(cd "$1" && pwd -P)"
pinned="$(cd "$2" && pwd -P)/sqlite3.h"
ninja="${3:-ninja}"

# "object: #deps N, deps mtime T (VALID)", then one indented line a header it read.
uses="$("$ninja" -C "$build" -t deps | awk '
  /^[^ \t]/ { object = $1; sub(/:$/, "", object) }
  /^[ \t]+[^ \t]*sqlite3\.h$/ { print object "\t" $1 }')"

own=0
others=()
while IFS=$'\t' read -r object header; do
  [ -n "$header" ] || continue
  case "$header" in /*) ;; *) header="$build/$header" ;; esac
  if [ "$(realpath -m "$header")" = "$pinned" ]; then
    own=$((own + 1))
  else
    others+=("$object: $header")
  fi
done <<<"$uses"

if [ ${#others[@]} -gt 0 ]; then
  echo "Compiled against a sqlite3.h other than $pinned:" >&2
  printf '  %s\n' "${others[@]}" >&2
  exit 1
fi
if [ "$own" -eq 0 ]; then
  echo "No object of $build was compiled against $pinned: nothing was checked" >&2
  exit 1
fi
echo "sqlite3.h: $own objects, all against $pinned"
