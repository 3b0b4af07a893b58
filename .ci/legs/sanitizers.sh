# Sanitizer leg: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests labelled "threads" under
# ThreadSanitizer. No suppressions: a report fails the leg.
need cmake ninja-build g++ libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev prusa-slicer

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Only the test programs the tsan test preset runs (and what they link).
cmake --preset tsan
mapfile -t targets < <(ctest --preset tsan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
if ((${#targets[@]} == 0)); then
  echo "sanitizers: no test is labelled threads" >&2
  exit 1
fi
echo "sanitizers: under TSan: ${targets[*]}"
cmake --build --preset tsan -j "$jobs" --target "${targets[@]}"
ctest --preset tsan -j "$jobs"
