#!/usr/bin/env bash
# check_exports.sh OBJDUMP CXXFILT BINDIR EXPECTED PLATFORM_INCLUDE DLL...
#
# Reads the export table of each DLL and checks it against EXPECTED (lines
# "<dll> <start of a demangled name>"): every listed name is exported, and
# nothing outside the classes and namespaces those names belong to; no DLL
# exports anything of an anonymous or a detail namespace; only the platform
# DLL exports names of namespace platform, and it exports nothing but the
# platform layer's public interface (PLATFORM_INCLUDE: its public headers).
set -uo pipefail

objdump=$1 cxxfilt=$2 bindir=$3 expected=$4 platform_include=$5
shift 5

# The public interface of ZEMRPlatform: what its public headers declare
# exported. Everything else in it is internal.
platform_classes=" $(cat "$platform_include"/*.h | tr '\n' ' ' |
  grep -oE '(class|struct) ZEMRPLATFORM_EXPORT [A-Za-z_0-9]+' | sed 's/.* //' | tr '\n' ' ')"
platform_functions=" "
while IFS= read -r decl; do
  before=${decl%%(*}
  name=${before##*[ *&]}
  platform_functions+="$name "
done < <(cat "$platform_include"/*.h | tr '\n' ' ' | grep -oE 'ZEMRPLATFORM_EXPORT [^;{]*\(')

# is_platform_interface NAME: true when the demangled export NAME belongs to
# the platform layer's public interface.
is_platform_interface() {
  local name=$1 rest owner
  case $name in
    "vtable for platform::"* | "typeinfo for platform::"* | "typeinfo name for platform::"*)
      owner=${name##* for platform::}
      [[ $platform_classes == *" $owner "* ]]
      return
      ;;
    platform::*) rest=${name#platform::} ;;
    *) return 1 ;;
  esac
  owner=${rest%%::*}
  if [[ $owner != "$rest" && $owner != *"("* ]]; then
    [[ $platform_classes == *" $owner "* ]]
    return
  fi
  [[ $platform_functions == *" ${rest%%(*} "* ]]
}

[ -n "${ZEMR_EXPORTS_DEBUG:-}" ] && echo "platform interface: classes$platform_classes; functions$platform_functions"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# exports DLL: the demangled names of the DLL's export table, one a line,
# without ABI tags.
exports() {
  "$objdump" -p "$1" |
    sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' |
    "$cxxfilt" |
    sed 's/\[abi:[A-Za-z0-9_]*\]//g'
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

  # The classes and namespaces the DLL's interface is made of.
  owners=" "
  while read -r lib start; do
    [ "$lib" = "$dll" ] && owners+="${start%%::*} "
  done < <(grep -v '^#' "$expected")

  while read -r lib start; do
    [ "$lib" = "$dll" ] || continue
    # A here-string, not a pipe: grep -q stopping early would fail the pipeline.
    awk -v s="$start" 'index($0, s) == 1 { found = 1 } END { exit !found }' <<<"$names" ||
      fail "$dll: does not export $start..."
  done < <(grep -v '^#' "$expected")

  while IFS= read -r name; do
    case $name in
      *"(anonymous namespace)"* | *"::detail::"*) fail "$dll: exports internal $name" ;;
    esac
    if [ "$dll" = ZEMRPlatform.dll ]; then
      is_platform_interface "$name" || fail "$dll: exports $name, not part of the platform interface"
    elif [[ $name == platform::* || $name == *" for platform::"* ]]; then
      fail "$dll: exports the platform layer's $name"
    else
      owner=${name##* for }
      owner=${owner%%(*}
      owner=${owner%%::*}
      [[ $owners == *" $owner "* ]] || fail "$dll: exports $name, outside its interface"
    fi
  done <<< "$names"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures export check(s) failed"
  exit 1
fi
echo "all export checks passed"
