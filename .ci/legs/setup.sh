# Set-up leg: the set-up command of README.md (the shell block after the
# heading "Set-up") installs everything the linux leg needs, updates the
# package lists first, and runs as root without sudo and as any other user
# through sudo. Both ways are checked with stand-ins for apt-get and sudo that
# record their calls; on a machine that lacks one of the packages the command
# then runs for real.
command=$(awk '/^## Set-up/ { section = 1 } section && /^```sh$/ { block = 1; next }
  block && /^```$/ { exit } block { print }' README.md)
[ -n "$command" ] || { echo "setup: no set-up command in README.md" >&2; exit 1; }
echo "setup: $command"

read -r -a needed < <(sed -n 's/^need //p' .ci/legs/linux.sh)
((${#needed[@]})) || { echo "setup: no need line in .ci/legs/linux.sh" >&2; exit 1; }

stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
mkdir "$stubs/bin" "$stubs/sudo"
ln -s "$(command -v sh)" "$stubs/bin/sh"
cat >"$stubs/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$ZEMR_SETUP_RECORD"
STUB
cat >"$stubs/sudo/sudo" <<'STUB'
#!/bin/sh
echo "sudo" >>"$ZEMR_SETUP_RECORD"
exec "$@"
STUB
chmod +x "$stubs/bin/apt-get" "$stubs/sudo/sudo"

# check NAME PATH FIRST: runs the command with only the stand-ins on PATH and
# checks the recorded calls: FIRST (sudo or nothing), then the update, then
# the install of every package the linux leg needs.
check() {
  local name=$1 path=$2 first=$3
  local record="$stubs/$name.txt"
  : >"$record"
  env -i PATH="$path" ZEMR_SETUP_RECORD="$record" "$BASH" -c "$command" ||
    { echo "setup: the command fails $name" >&2; exit 1; }
  mapfile -t calls <"$record"
  local expected=()
  [ -z "$first" ] || expected+=("$first")
  expected+=("apt-get update")
  if [ "${calls[*]:0:${#expected[@]}}" != "${expected[*]}" ] || ((${#calls[@]} != ${#expected[@]} + 1)); then
    echo "setup: $name, expected ${expected[*]} and an install; got: ${calls[*]}" >&2
    exit 1
  fi
  local install=" ${calls[-1]} " pkg
  for pkg in "${needed[@]}"; do
    [[ $install == *" $pkg "* ]] || { echo "setup: $name, $pkg is not installed" >&2; exit 1; }
  done
  [[ ${calls[-1]} == "apt-get install -y "* ]] || { echo "setup: $name, the install asks questions" >&2; exit 1; }
  echo "setup: $name: ${calls[*]:0:${#expected[@]}}, then apt-get install of the ${#needed[@]} packages"
}
check "without sudo (root on a fresh machine)" "$stubs/bin" ""
check "through sudo" "$stubs/bin:$stubs/sudo" "sudo"

missing=0
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing=1
done
if ((missing)); then
  echo "setup: running it"
  DEBIAN_FRONTEND=noninteractive bash -euo pipefail -c "$command"
else
  echo "setup: every package is installed already"
fi
