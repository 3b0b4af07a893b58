# Fuzz leg: every libFuzzer target runs for 60 seconds, starting from its
# committed seed corpus fuzz/<folder>/corpus/<target>/. New inputs go to a
# scratch folder, so the committed corpus stays as it is; a crash, leak or
# sanitizer report fails the leg and leaves the input in build/fuzz/findings/.
need cmake ninja-build clang libclang-rt-14-dev

seconds=${ZEMR_FUZZ_SECONDS:-60}
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)"

bin=build/fuzz/bin
findings=build/fuzz/findings
rm -rf build/fuzz/scratch "$findings"
mkdir -p "$findings"

targets=()
for corpus in fuzz/*/corpus/*/; do
  [ -d "$corpus" ] || continue
  target=$(basename "$corpus")
  if [ ! -x "$bin/$target" ]; then
    echo "fuzz: corpus $corpus has no target $bin/$target" >&2
    exit 1
  fi
  targets+=("$target:$corpus")
done
# Every built target has a corpus.
for exe in $(find "$bin" -maxdepth 1 -type f -executable ! -name '*.so*' ! -name '*.dll'); do
  name=$(basename "$exe")
  ls -d fuzz/*/corpus/"$name"/ >/dev/null 2>&1 || { echo "fuzz: target $name has no seed corpus" >&2; exit 1; }
done
if ((${#targets[@]} == 0)); then
  echo "fuzz: no fuzz targets found" >&2
  exit 1
fi

# The targets run side by side, one per core.
run_target() {
  local target=${1%%:*} corpus=${1#*:}
  local scratch="build/fuzz/scratch/$target"
  mkdir -p "$scratch" "$findings/$target"
  if "$bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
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
