# Lint leg: clang-format (the committed .clang-format) must leave every C++
# file as it is, and clang-tidy (the committed .clang-tidy, which makes every
# finding an error) must find nothing in the project's sources, read with the
# compile commands of the relwithdebinfo build.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev clang clang-tidy clang-format python3

mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}"

# Configuring writes the compile commands and the generated export headers.
cmake --preset relwithdebinfo >/dev/null
root=$(pwd -P)
echo "lint: clang-tidy on the sources of build/relwithdebinfo/compile_commands.json"
# run-clang-tidy colours its output; the log is plain text.
run-clang-tidy-14 -quiet -j "$(nproc)" -p build/relwithdebinfo \
  "^$root/(platform|geometry|fileio|entitydb|modelop|common|host|tests|bench)/" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >build/relwithdebinfo/clang-tidy.log || {
  grep -E -A4 '(warning|error):' build/relwithdebinfo/clang-tidy.log | head -n 400 >&2
  echo "lint: clang-tidy findings: $(grep -cE '(warning|error):' build/relwithdebinfo/clang-tidy.log);" \
    "all of them in build/relwithdebinfo/clang-tidy.log" >&2
  exit 1
}
echo "lint: clang-tidy clean"

echo "lint: class comments in the public headers"
.ci/check-header-comments.sh
