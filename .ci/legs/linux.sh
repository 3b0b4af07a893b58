# Linux leg: the test command of README.md.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev
cmake --workflow --preset relwithdebinfo
