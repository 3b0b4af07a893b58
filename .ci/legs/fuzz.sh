# Fuzz leg: every libFuzzer target runs for 60 seconds, starting from its
# committed seed corpus fuzz/<folder>/corpus/<target>/. New inputs go to a
# scratch folder, so the committed corpus stays as it is; a crash, leak or
# sanitizer report fails the leg and leaves the input in build/fuzz/findings/.
need cmake ninja-build clang libclang-rt-14-dev libcli11-dev nlohmann-json3-dev libzip-dev libexpat1-dev

seconds=${ZEMR_FUZZ_SECONDS:-60}
bin=build/fuzz/bin
findings=build/fuzz/findings
rm -rf build/fuzz/scratch "$findings"
mkdir -p "$findings"

# The targets defined under fuzz/ (listed by the configure step as
# <folder>/<target>) and their corpora match one to one.
cmake --preset fuzz
targets=()
while read -r entry; do
  [ -n "$entry" ] || continue
  if [ ! -d "fuzz/${entry%%/*}/corpus/${entry#*/}" ]; then
    echo "fuzz: target ${entry#*/} has no seed corpus fuzz/${entry%%/*}/corpus/${entry#*/}/" >&2
    exit 1
  fi
  targets+=("${entry#*/}")
done <build/fuzz/fuzz-targets.txt
for corpus in fuzz/*/corpus/*/; do
  [ -d "$corpus" ] || continue
  entry=$(basename "$(dirname "$(dirname "$corpus")")")/$(basename "$corpus")
  grep -qx "$entry" build/fuzz/fuzz-targets.txt || {
    echo "fuzz: corpus $corpus has no fuzz target" >&2
    exit 1
  }
done
if ((${#targets[@]} == 0)); then
  echo "fuzz: WARNING: no fuzz targets under fuzz/: nothing fuzzed" >&2
  exit 0
fi
echo "fuzz: ${targets[*]}, ${seconds} s each"
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"

# The targets run side by side, one per core.
run_target() {
  local target=$1 corpus
  corpus=$(ls -d fuzz/*/corpus/"$target"/ | head -n 1)
  local scratch="build/fuzz/scratch/$target"
  mkdir -p "$scratch" "$findings/$target"
  if "$bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings/$target/" "$scratch" "$corpus" \
      >"$findings/$target.log" 2>&1; then
    echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$findings/$target.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "fuzz: $target FAILED; log $findings/$target.log" >&2
    tail -n 40 "$findings/$target.log" >&2
    return 1
  fi
}
export -f run_target
export bin findings seconds
printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'run_target "$1"' _ {}
