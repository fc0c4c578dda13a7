#!/usr/bin/env bash
# fuzz.sh [SECONDS] [--total] [NAME...]: builds the fuzzers (scripts/build.sh fuzz)
# and runs each one (or the ones named: number_text, setup_file, ...) for SECONDS
# (600 when not given), one after the other, then prints the executions of each. With --total the SECONDS are shared among all the
# fuzzers, and each starts from its seeds alone (the test command's short run);
# without it each keeps what it found in build/fuzz/tests/fuzz/corpus/<name>.
# The short shared run takes a fixed random seed (WAKELINE_FUZZ_SEED, 1 when not
# set), so that it tries the same inputs on every machine and a failure it finds
# can be seen again; the longer runs take a new seed each time unless it is set.
# Inputs in tests/fuzz/regressions/<name>/ are run first every time.
# A crash, leak, timeout or failed property leaves the input in
# build/fuzz/tests/fuzz/artifacts/<name>/ and makes the script fail.
#
# Properties known to fail on defects being mended elsewhere are counted and
# reported but not fatal (see tests/fuzz/fuzz_target.h); the list is
# WAKELINE_FUZZ_KNOWN (names separated by commas), by default empty: every
# property is fatal.
export WAKELINE_FUZZ_KNOWN=${WAKELINE_FUZZ_KNOWN-}
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
total=false
chosen=()
for arg in "$@"; do
  case "$arg" in
    --total) total=true ;;
    ''|-*) echo "usage: $0 [SECONDS] [--total] [NAME...]" >&2; exit 2 ;;
    *[!0-9]*) chosen+=("$arg") ;;
    *) seconds=$arg ;;
  esac
done
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/install-deps.sh installs it); no fuzzer run" >&2
  exit 1
fi

./scripts/build.sh fuzz
dir=build/fuzz/tests/fuzz
mapfile -t names < <(find "$dir" -maxdepth 1 -name 'wakeline_*_fuzzer' -type f -executable -printf '%f\n' |
                       sed 's/^wakeline_//; s/_fuzzer$//' | sort)
[[ ${#names[@]} -gt 0 ]] || { echo "fuzz: no fuzzer was built" >&2; exit 1; }
if (( ${#chosen[@]} > 0 )); then
  for name in "${chosen[@]}"; do
    [[ " ${names[*]} " == *" $name "* ]] || { echo "fuzz: no fuzzer named $name (there are: ${names[*]})" >&2; exit 2; }
  done
  names=("${chosen[@]}")
fi

each=$seconds
seed=()
if $total; then
  each=$(( seconds / ${#names[@]} )); (( each >= 1 )) || each=1
  seed=(-seed="${WAKELINE_FUZZ_SEED:-1}")
elif [[ -n ${WAKELINE_FUZZ_SEED:-} ]]; then
  seed=(-seed="$WAKELINE_FUZZ_SEED")
fi

export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# What the video code keeps about the videos it opened goes to the scratch
# folder, not to the user's cache.
export XDG_CACHE_HOME=$scratch/cache
failed=()
summary=()
for name in "${names[@]}"; do
  if $total; then corpus=$scratch/$name; else corpus=$dir/corpus/$name; fi
  artifacts=$dir/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  inputs=("$corpus" "$dir/seeds/$name")
  [[ -d tests/fuzz/regressions/$name ]] && inputs+=("tests/fuzz/regressions/$name")
  log=$scratch/$name.log
  echo "fuzz: $name for ${each} s"
  status=0
  # The outer limit only guards against a fuzzer that does not stop by itself.
  timeout --kill-after=10 $(( each + 120 )) "$dir/wakeline_${name}_fuzzer" \
    -max_total_time="$each" "${seed[@]}" -timeout=30 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${inputs[@]}" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  if (( status != 0 )); then
    failed+=("$name")
    echo "fuzz: $name FAILED (exit $status); the last lines of its log:"
    tail -n 40 "$log"
    cp "$log" "$artifacts/last.log"
  fi
  known=$(sed -n 's/^known property \(.*\) failed on \([0-9]*\) inputs$/, \1 failed on \2 (known)/p' "$log" | tr -d '\n')
  summary+=("$(printf '%-14s %12s executions  %s%s' "$name" "${runs:-?}" "$( ((status)) && echo FAILED || echo ok)" "$known")")
done
printf '%s\n' "fuzz: ${each} s each" "${summary[@]}"
if (( ${#failed[@]} > 0 )); then
  echo "fuzz: failed: ${failed[*]} (inputs in $dir/artifacts/)" >&2
  exit 1
fi
