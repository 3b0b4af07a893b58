# Windows leg: every library, the stand-ins and the command-line host built as
# Windows DLLs and executables with mingw-w64, the test suite run under wine.
# The wine prefix is build/windows/wineprefix, set up by cmake/WineSession.sh,
# the emulator of the test programs.
need cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest

start=$SECONDS
cmake --preset windows
cmake --build --preset windows
echo "== windows: configured and built in $((SECONDS - start)) s"

start=$SECONDS
ctest --preset windows -j "$(nproc)"
echo "== windows: tests ran in $((SECONDS - start)) s"
