#!/usr/bin/env bash
# check_imports.sh OBJDUMP BINDIR
#
# Reads the import table of every .exe and .dll in BINDIR. Each DLL it names
# must lie in BINDIR or be one of the Windows system DLLs below: a DLL that
# is missing stops the program before main, with a message wine's quiet mode
# hides. The system's four libraries import no project DLL beyond the ones
# they are built on.
set -uo pipefail

objdump=$1 bindir=$2

system_dlls=" kernel32.dll msvcrt.dll user32.dll advapi32.dll shell32.dll ucrtbase.dll "

# The project DLLs each library may import.
declare -A allowed=(
  [ZEMRGeometry.dll]="ZEMRPlatform.dll"
  [ZEMRFileIO.dll]="ZEMRPlatform.dll ZEMRGeometry.dll"
  [ZEMRModelOperation.dll]="ZEMRPlatform.dll ZEMRGeometry.dll ZEMRFileIO.dll ZEMRDatabase.dll"
  [ZEMRCommon.dll]="ZEMRPlatform.dll ZEMRGeometry.dll ZEMRFileIO.dll ZEMRModelOperation.dll ZEMRDatabase.dll ZEMRMachineOperation.dll ZEMRLanguage.dll"
)

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

shopt -s nullglob nocaseglob
modules=("$bindir"/*.exe "$bindir"/*.dll)
((${#modules[@]})) || fail "no programs or DLLs in $bindir"
present=" "
for module in "${modules[@]}"; do
  name=${module##*/}
  present+="${name,,} "
done

for module in "${modules[@]}"; do
  name=${module##*/}
  mapfile -t imports < <("$objdump" -p "$module" | sed -n 's/^[[:space:]]*DLL Name: //p')
  for dll in "${imports[@]}"; do
    lower=${dll,,}
    if [[ $system_dlls != *" $lower "* && $present != *" $lower "* ]]; then
      fail "$name imports $dll, which is neither beside it nor a system DLL"
    fi
    if [[ -n ${allowed[$name]+set} && $lower == zemr* &&
      " ${allowed[$name],,} " != *" $lower "* ]]; then
      fail "$name imports $dll, which it is not built on"
    fi
  done
done
echo "${#modules[@]} modules checked"

if [ "$failures" -ne 0 ]; then
  echo "$failures import check(s) failed"
  exit 1
fi
echo "all import checks passed"
