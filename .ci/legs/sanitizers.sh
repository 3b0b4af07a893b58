# Sanitizer leg: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests labelled "threads" under
# ThreadSanitizer. No suppressions: a report fails the leg.
need cmake ninja-build g++ libgtest-dev libgmock-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev prusa-slicer libxml2-utils strace libzip-dev libexpat1-dev

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Only the test programs the tsan test preset runs (and what they link).
cmake --preset tsan
cmake --build --preset tsan -j "$jobs" --target zemr-tests-threads
ctest --preset tsan -j "$jobs"
