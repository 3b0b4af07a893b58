# Lint leg: clang-format (the committed .clang-format) must leave every C++
# file as it is, clang-tidy (the committed .clang-tidy, which makes every
# finding an error) must find nothing in the project's sources, read with the
# compile commands of the relwithdebinfo build, and every class in a public
# header has its comment. All three run; any finding fails the leg.
#
# The benchmarks compile code of their own where admesh or lib3mf is found
# (ZEMR_BENCH_WITH_ADMESH, ZEMR_BENCH_WITH_LIB3MF). clang-tidy reads the
# sources once as the relwithdebinfo build compiles them (with the peers that
# are installed) and once more, in build/lint-without-admesh, the sources that
# a configuration which looks for neither compiles differently, so both sides
# of each #ifdef are read. The leg itself installs neither; the linux leg does.
need cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libtinyxml2-dev libzip-dev libexpat1-dev clang clang-tidy clang-format python3

failed=0
mapfile -t files < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format on ${#files[@]} files"
clang-format --dry-run --Werror "${files[@]}" || failed=1

# tidy BUILD REGEX: clang-tidy on the sources of BUILD's compile commands whose
# paths match REGEX; the findings go to BUILD/clang-tidy.log and fail the leg.
tidy() {
  local build=$1 regex=$2
  local log=$build/clang-tidy.log
  # run-clang-tidy colours its output; the log is plain text.
  if ! run-clang-tidy-14 -quiet -j "$(nproc)" -p "$build" "$regex" 2>&1 |
    sed 's/\x1b\[[0-9;]*m//g' >"$log"; then
    grep -E -A4 '(warning|error):' "$log" | head -n 400 >&2
    echo "lint: clang-tidy findings: $(grep -cE '(warning|error):' "$log"); all of them in $log" >&2
    failed=1
  fi
}

# Configuring writes the compile commands and the generated export headers.
root=$(pwd -P)
sources="^$root/(platform|geometry|fileio|entitydb|modelop|common|host|tests|bench)/"
cmake --preset relwithdebinfo >/dev/null
if grep -q ZEMR_BENCH_WITH_ADMESH build/relwithdebinfo/compile_commands.json; then
  admesh=1
  echo "lint: clang-tidy on the sources of build/relwithdebinfo/compile_commands.json, admesh found"
else
  admesh=0
  echo "lint: clang-tidy on the sources of build/relwithdebinfo/compile_commands.json, admesh not" \
    "found (Debian package libadmesh-dev): the code built with it is not read"
fi
tidy build/relwithdebinfo "$sources"

without=build/lint-without-admesh
cmake --preset relwithdebinfo -B "$without" -DZEMR_BENCH_ADMESH=OFF -DZEMR_BENCH_LIB3MF=OFF >/dev/null
compiled=$(python3 .ci/compiled-differently.py build/relwithdebinfo "$without")
mapfile -t differ < <(grep -E "$sources" <<<"$compiled" || true)
if ((${#differ[@]})); then
  echo "lint: clang-tidy on the ${#differ[@]} sources compiled differently without admesh:" \
    "${differ[*]#"$root/"}"
  # One anchored alternation of their paths, regex characters escaped.
  tidy "$without" "^($(printf '%s\n' "${differ[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|'))\$"
elif ((admesh)); then
  echo "lint: admesh is found, yet $without compiles every source as build/relwithdebinfo" \
    "does: ZEMR_BENCH_ADMESH=OFF does not hide it" >&2
  failed=1
else
  echo "lint: no source compiles differently without admesh"
fi

echo "lint: class comments in the public headers"
.ci/check-header-comments.sh || failed=1

((failed == 0)) || exit 1
echo "lint: clean"
