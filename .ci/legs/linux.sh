# Linux leg: the test command of README.md.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libadmesh-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev prusa-slicer admesh librsvg2-bin libxml2-utils strace libzip-dev libexpat1-dev lib3mf-dev
cmake --workflow --preset relwithdebinfo
