#!/usr/bin/env bash
# check_exports.sh OBJDUMP CXXFILT BINDIR EXPECTED DLL...
#
# Reads the export table of each DLL and checks it against EXPECTED (lines
# "<dll> <start of a demangled name>"): every listed name is exported, no DLL
# exports anything of an anonymous or a detail namespace, only the platform
# DLL exports names of namespace platform, and it exports nothing but the
# platform layer's public interface.
set -uo pipefail

objdump=$1 cxxfilt=$2 bindir=$3 expected=$4
shift 4

# The public interface of ZEMRPlatform (platform/include/platform/).
platform_api='^(platform::(CString::|CMutex::|(AfxMessageBox|SetMessageBoxHandler|ProgramFilePath|CurrentDirectory|AnsiToWide|WideToAnsi|GetPrivateProfileStringA|WritePrivateProfileStringA|ReplaceFile|operator\+|operator==|operator!=)\()|(vtable|typeinfo|typeinfo name) for platform::(CString|CMutex)$)'

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# exports DLL: the demangled names of the DLL's export table, one a line.
exports() {
  "$objdump" -p "$1" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
    "$cxxfilt"
}

for dll in "$@"; do
  path="$bindir/$dll"
  if [ ! -f "$path" ]; then
    fail "$dll: not built"
    continue
  fi
  names=$(exports "$path")
  count=$(printf '%s\n' "$names" | grep -c . || true)
  echo "$dll: $count exports"
  if [ "$count" -eq 0 ]; then
    fail "$dll: empty export table"
    continue
  fi

  while read -r lib start; do
    [ "$lib" = "$dll" ] || continue
    printf '%s\n' "$names" | grep -qF -- "$start" &&
      printf '%s\n' "$names" | awk -v s="$start" 'index($0, s) == 1 { found = 1 } END { exit !found }' ||
      fail "$dll: does not export $start..."
  done < <(grep -v '^#' "$expected")

  while IFS= read -r name; do
    case $name in
      *"(anonymous namespace)"* | *"::detail::"*) fail "$dll: exports internal $name" ;;
    esac
    if [ "$dll" = ZEMRPlatform.dll ]; then
      [[ $name =~ $platform_api ]] || fail "$dll: exports $name, not part of the platform interface"
    elif [[ $name == platform::* || $name == *" for platform::"* ]]; then
      fail "$dll: exports the platform layer's $name"
    fi
  done <<< "$names"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures export check(s) failed"
  exit 1
fi
echo "all export checks passed"
