# Package leg: build with the package preset (prefix /usr), install into a
# scratch prefix and build the consumer program of tests/consumer against it
# (and once more with the sources added by add_subdirectory); then build the
# Debian packages libzemr1, libzemr-dev and zemr, check them with lintian,
# unpack them into a scratch root and use them there: zemr run by an
# unprivileged user with a fresh HOME, and the consumer program built against
# the unpacked libzemr-dev.
need cmake ninja-build g++ libcli11-dev nlohmann-json3-dev libtinyxml2-dev libzip-dev libexpat1-dev dpkg-dev lintian help2man man-db util-linux

jobs=${ZEMR_JOBS:-$(nproc)}
root=$(pwd -P)
build=build/package
scratch=$root/build/package-check
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
rm -rf "$scratch"
mkdir -p "$scratch"

fail() {
  echo "package: $*" >&2
  exit 1
}

echo "package: install into a scratch prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
[ -d "$scratch/prefix/lib/$multiarch/cmake/ZEMR" ] || fail "no CMake package in lib/$multiarch/cmake/ZEMR"
[ -z "$(ls "$scratch/prefix/include" | grep -vx zemr)" ] || fail "headers outside include/zemr/"

echo "package: every installed header compiles on its own"
(cd "$scratch/prefix/include/zemr" && find . -name '*.h' | sed 's|^\./||' | sort) >"$scratch/headers.txt"
[ -s "$scratch/headers.txt" ] || fail "no headers installed"
xargs -P "$jobs" -I{} sh -c 'printf "#include <%s>\n" "$1" |
  g++ -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I"$2" -x c++ - ||
  { echo "package: $1 does not compile on its own" >&2; exit 1; }' _ {} "$scratch/prefix/include/zemr" \
  <"$scratch/headers.txt"

# consumer <name> <cmake arguments...>: configures, builds and runs it.
consumer() {
  local name=$1; shift
  echo "package: consumer program, $name"
  cmake -S tests/consumer -B "$scratch/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$scratch/$name" -j "$jobs" >/dev/null
  env -u LD_LIBRARY_PATH "$scratch/$name/zemr-consumer"
}
consumer installed -DCMAKE_PREFIX_PATH="$scratch/prefix" -DZEMR_CONSUMER_EXPECTED_VERSION="$version"
consumer subdirectory -DZEMR_CONSUMER_SOURCE_DIR="$root"

echo "package: Debian packages"
rm -rf "$build/deb"
(cd "$build" && cpack -G DEB >/dev/null)
debs=()
for package in libzemr1 libzemr-dev zemr; do
  deb=$(ls "$build"/deb/"$package"_"$version"_*.deb) || fail "no package $package"
  debs+=("$deb")
  dpkg-deb -f "$deb" Package Version Section Maintainer Depends | sed 's/^/  /'
done
[ "$(dpkg-deb -f "${debs[1]}" Depends)" = "libzemr1 (= $version)" ] ||
  fail "libzemr-dev must depend on libzemr1 of its own version"
dpkg-deb -f "${debs[2]}" Depends | grep -q "libzemr1 (= $version)" ||
  fail "zemr must depend on libzemr1 of its own version"

echo "package: lintian"
# Fails on any error; the remaining warnings are listed.
lintian "${debs[@]}"

echo "package: unpack into a scratch root"
for deb in "${debs[@]}"; do
  dpkg-deb -x "$deb" "$scratch/root"
done
usr=$scratch/root/usr
[ -f "$usr/lib/$multiarch/libZEMRGeometry.so.1" ] || fail "no libraries in usr/lib/$multiarch"
[ -f "$usr/include/zemr/geometry/ZEMRGeometry.h" ] || fail "no headers in usr/include/zemr"
[ -f "$usr/share/zemr/PrintParameter.ini" ] || fail "no sample print-parameter file"
[ -f "$usr/share/zemr/examples/bracket.stl" ] || fail "no sample models in usr/share/zemr/examples"
[ -x "$usr/bin/zemr-samples" ] || fail "no zemr-samples"
env -u LD_LIBRARY_PATH "$usr/bin/zemr" --help >"$scratch/help.txt"
head -n 1 "$scratch/help.txt"
# The manual page says what the program's help says: its paragraph on the
# program directory, as one line of words, is in the page as one line of words.
MANWIDTH=1000 man --warnings -l "$usr/share/man/man1/zemr.1.gz" >"$scratch/man.txt" 2>"$scratch/man-warnings.txt"
[ ! -s "$scratch/man-warnings.txt" ] || { cat "$scratch/man-warnings.txt" >&2; fail "zemr(1) has warnings"; }
words() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
paragraph=$(sed -n '/^Program directory:/,/^$/p' "$scratch/help.txt" | words)
[ -n "$paragraph" ] || fail "zemr --help says nothing on the program directory"
grep -qF "$paragraph" <<<"$(words <"$scratch/man.txt")" || fail "zemr(1) is not the program's help"

echo "package: zemr as an unprivileged user with a fresh HOME"
# As root: the user nobody, with a home of its own; otherwise this user.
home=$(mktemp -d /tmp/zemr-home.XXXXXX)
models=$(mktemp -d /tmp/zemr-models.XXXXXX)
cp examples/cube.stl examples/bar.stl "$models/"
chmod 755 "$models"
chmod 644 "$models"/*.stl
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody:nogroup "$home"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
user_zemr() {
  env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 "${as_user[@]}" "$usr/bin/zemr" "$@"
}
find "$scratch/root" -printf '%p %s %m %T@\n' | sort >"$scratch/root-before.txt"
marker=$(mktemp /tmp/zemr-marker.XXXXXX)
trap 'rm -rf "$home" "$models" "$marker"' EXIT
user_zemr param set PLATFORM Width 250
[ "$(user_zemr param get PLATFORM Width)" = 250 ] || fail "param get does not read back 250"
[ "$(user_zemr param get PLATFORM Depth)" = 200 ] || fail "the sample print-parameter file was not copied"
user_zemr plate "$models/cube.stl" "$models/bar.stl" | tee "$scratch/plate.txt"
# A new user tries the shipped samples at once.
user_zemr plate "$usr"/share/zemr/examples/*.stl --arrange -o "$home/samples.stl" \
  --preview "$home/samples.svg" >/dev/null
[ -s "$home/samples.svg" ] || fail "the shipped samples give no top view"
user_zemr slice "$models/cube.stl" "$models/bar.stl" --slicer skeinforge --args >"$scratch/slice.txt" 2>"$scratch/slice-rows.txt"
data=$home/.local/share/zemr
grep -q "Width=250" "$data/ini/PrintParameter.ini" || fail "no print-parameter file below HOME"
[ -s "$data/PrintModel/PrintModel.stl" ] || fail "no merged model below HOME"
grep -qF "$data/PrintModel/PrintModel.stl" "$scratch/plate.txt" || fail "plate names another file"
grep -qxF "$data/skein_engines/skeinforge-50/skeinforge_application/skeinforge.py" "$scratch/slice.txt" ||
  fail "the slicer script does not lie below HOME"
find "$scratch/root" -printf '%p %s %m %T@\n' | sort >"$scratch/root-after.txt"
diff "$scratch/root-before.txt" "$scratch/root-after.txt" || fail "zemr changed the scratch root"
if [ "$(id -u)" -eq 0 ]; then
  # Every file the user made since the marker lies below HOME.
  strays=$(find / -xdev \( -path /proc -o -path /sys -o -path "$home" \) -prune -o \
    -user nobody -newer "$marker" -print)
  [ -z "$strays" ] || fail "written outside HOME: $strays"
fi
find "$home" -type f -printf '  HOME/%P\n' | sort

consumer unpacked -DCMAKE_PREFIX_PATH="$usr" -DZEMR_CONSUMER_EXPECTED_VERSION="$version"
echo "package: ${debs[*]} checked"
