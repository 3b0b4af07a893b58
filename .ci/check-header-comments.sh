#!/usr/bin/env bash
# check-header-comments.sh [HEADER...]: every class or struct defined at the
# top level of a public header (<folder>/include/<folder>/*.h) has a comment
# right above it (above its template line, if any) saying what it is for.
# Prints each one that has none and fails if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."
if (($# == 0)); then
  mapfile -t headers < <(git ls-files '*/include/*.h')
  set -- "${headers[@]}"
fi
(($# > 0)) || exit 0
awk '
  FNR == 1 { previous = "" }
  /^(class|struct) / && !/;[[:space:]]*$/ {
    if (previous !~ /^[[:space:]]*(\/\/|\/\*|\*)/) {
      printf "%s:%d: no comment above: %s\n", FILENAME, FNR, $0
      missing++
    }
  }
  # A template line belongs to the declaration below it.
  !/^template[[:space:]]*</ && !/^[[:space:]]*$/ { previous = $0 }
  END { exit missing > 0 }
' "$@"
