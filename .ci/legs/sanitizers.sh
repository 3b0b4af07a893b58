# Sanitizer leg: the whole test suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the tests labelled "threads" under
# ThreadSanitizer. No suppressions: a report fails the leg.
need cmake ninja-build g++ libgtest-dev libgmock-dev

jobs=$(nproc)
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
