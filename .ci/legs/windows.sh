# Windows leg: every library, the stand-ins and the command-line host built as
# Windows DLLs and executables with mingw-w64, the test suite run under wine.
need cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest libcli11-dev nlohmann-json3-dev

prefix="$PWD/build/windows/wineprefix"
start=$SECONDS
cmake --preset windows
cmake --build --preset windows
echo "== windows: configured and built in $((SECONDS - start)) s"

# The wine server and the prefix's background processes start here, detached
# from every output stream, so the test run never waits on them.
start=$SECONDS
cmake/WineSession.sh start "$prefix"
trap 'cmake/WineSession.sh stop "$prefix"' EXIT
ctest --preset windows -j "$(nproc)"
echo "== windows: tests ran in $((SECONDS - start)) s"
