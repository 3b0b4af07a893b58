#!/usr/bin/env bash
# check_database_imports.sh elf NM LIBRARY ALLOWED
# check_database_imports.sh pe OBJDUMP CXXFILT LIBRARY ALLOWED
#
# Lists the entity database symbols the shared LIBRARY imports (an ELF
# library's undefined dynamic symbols, or what a DLL imports from
# ZEMRDatabase.dll) and fails for each one that does not begin with a line of
# ALLOWED (comment lines start with #). A library that imports no database
# symbol at all fails too: the check would then see nothing.
set -uo pipefail

format=$1
shift
if [ "$format" = pe ]; then
  objdump=$1 cxxfilt=$2 library=$3 allowed=$4
  list_imports() {
    "$objdump" -p "$library" |
      sed -n '/DLL Name: ZEMRDatabase\.dll/,/^$/p' |
      awk 'NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print $3 }' | "$cxxfilt"
  }
else
  nm=$1 library=$2 allowed=$3
  list_imports() {
    "$nm" -DC --undefined-only "$library" | sed -n 's/^ *U //p'
  }
fi

mapfile -t prefixes < <(grep -v '^#' "$allowed" | grep -v '^$')
mapfile -t imports < <(list_imports | grep -E '(^|[ :])ZEMR?DB[A-Za-z]*::|for ZEMR?DB')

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
