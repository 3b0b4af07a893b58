# Lint leg: clang-format (the committed .clang-format) must leave every C++
# file as it is, clang-tidy (the committed .clang-tidy, which makes every
# finding an error) must find nothing in the project's sources, read with the
# compile commands of the relwithdebinfo build, and every class in a public
# header has its comment. All three run; any finding fails the leg.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev clang clang-tidy clang-format python3

failed=0
mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}" || failed=1

# Configuring writes the compile commands and the generated export headers.
cmake --preset relwithdebinfo >/dev/null
root=$(pwd -P)
log=build/relwithdebinfo/clang-tidy.log
echo "lint: clang-tidy on the sources of build/relwithdebinfo/compile_commands.json"
# run-clang-tidy colours its output; the log is plain text.
if ! run-clang-tidy-14 -quiet -j "$(nproc)" -p build/relwithdebinfo \
  "^$root/(platform|geometry|fileio|entitydb|modelop|common|host|tests|bench)/" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' >"$log"; then
  grep -E -A4 '(warning|error):' "$log" | head -n 400 >&2
  echo "lint: clang-tidy findings: $(grep -cE '(warning|error):' "$log"); all of them in $log" >&2
  failed=1
fi

echo "lint: class comments in the public headers"
.ci/check-header-comments.sh || failed=1

((failed == 0)) || exit 1
echo "lint: clean"
