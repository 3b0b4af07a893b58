# Package leg: install the relwithdebinfo build into a scratch prefix, build
# and run the consumer program of tests/consumer against it (and once more
# with the sources added by add_subdirectory), then build the Debian package,
# unpack it into a scratch root and run the programs from there.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev dpkg-dev

jobs=$(nproc)
root=$(pwd -P)
build=build/relwithdebinfo
scratch=$root/build/package-check
cmake --preset relwithdebinfo >/dev/null
cmake --build --preset relwithdebinfo -j "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$scratch"

echo "package: install into a scratch prefix"
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null

echo "package: every installed header compiles on its own"
(cd "$scratch/prefix/include" && find . -name '*.h' | sed 's|^\./||' | sort) >"$scratch/headers.txt"
[ -s "$scratch/headers.txt" ] || { echo "package: no headers installed" >&2; exit 1; }
xargs -P "$jobs" -I{} sh -c 'printf "#include <%s>\n" "$1" |
  g++ -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror -I"$2" -x c++ - ||
  { echo "package: $1 does not compile on its own" >&2; exit 1; }' _ {} "$scratch/prefix/include" \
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

echo "package: Debian package"
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/deb/zemr_"$version"_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Installed-Size\):/  &/p'
dpkg-deb -x "$deb" "$scratch/root"
echo "package: zemr --help from the unpacked package"
env -u LD_LIBRARY_PATH "$scratch/root/usr/bin/zemr" --help >"$scratch/help.txt"
[ -s "$scratch/help.txt" ] || { echo "package: zemr --help printed nothing" >&2; exit 1; }
head -n 5 "$scratch/help.txt"
consumer unpacked -DCMAKE_PREFIX_PATH="$scratch/root/usr" -DZEMR_CONSUMER_EXPECTED_VERSION="$version"
echo "package: $deb checked"
