# Helpers shared by .ci/run and the legs in .ci/legs/.

# need PACKAGE...: installs the Debian packages that are not installed yet.
need() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  ((${#missing[@]})) || return 0
  echo "== installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if [ -z "${ZEMR_APT_UPDATED:-}" ]; then
    $sudo apt-get update -qq
    export ZEMR_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# leg NAME COMMAND...: runs one leg and reports its time.
leg() {
  local name=$1; shift
  local start=$SECONDS
  echo "== leg $name"
  local rc=0
  "$@" || rc=$?
  echo "== leg $name: exit $rc after $((SECONDS - start)) s"
  return $rc
}
