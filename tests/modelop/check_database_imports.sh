#!/usr/bin/env bash
# check_database_imports.sh NM LIBRARY ALLOWED
#
# Lists the entity database symbols the shared LIBRARY imports (nm -DC
# --undefined-only) and fails for each one that does not begin with a line of
# ALLOWED (comment lines start with #). A library that imports no database
# symbol at all fails too: the check would then see nothing.
set -uo pipefail

nm=$1 library=$2 allowed=$3

mapfile -t prefixes < <(grep -v '^#' "$allowed" | grep -v '^$')
mapfile -t imports < <("$nm" -DC --undefined-only "$library" |
  sed -n 's/^ *U //p' | grep -E '(^|[ :])ZEMR?DB[A-Za-z]*::|for ZEMR?DB')

if [ "${#imports[@]}" -eq 0 ]; then
  echo "FAIL: $library imports no entity database symbol"
  exit 1
fi

failures=0
for name in "${imports[@]}"; do
  found=0
  for prefix in "${prefixes[@]}"; do
    if [[ $name == "$prefix"* ]]; then
      found=1
      break
    fi
  done
  if [ "$found" -eq 0 ]; then
    echo "FAIL: $library imports $name, which the database interface does not list"
    failures=$((failures + 1))
  fi
done
echo "${#imports[@]} database imports checked, $failures not listed"
[ "$failures" -eq 0 ]
