#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the sanitizers into build-fuzz, then fuzzes
# each for the given seconds:   fuzz/run.sh SECONDS [TARGET...]   (make fuzz SECONDS=60)
# Each target starts from the seeds its list names (fuzz/seeds/<target>.txt, linked, not
# copied) and keeps what it finds in build-fuzz/corpus/<target> for the next run. A crash is
# written to build-fuzz/crashes/<target>/ and fuzzing goes on past it (a known fault does not
# hide the next one); the run fails at the end if any target crashed. Replay a crash with:
# build-fuzz/fuzz/td_fuzz_<target> <file>
set -uo pipefail
each=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene clip settings script replay profile)
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_FUZZ:-$root/build-fuzz}
jobs=${JOBS:-3}

if ! command -v clang++ >/dev/null; then
    echo "fuzz: installing clang (libFuzzer comes with it)"
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get install -y --no-install-recommends clang || exit 2
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTD_FUZZ=ON >/dev/null || exit 2
cmake --build "$build" -j "$jobs" --target td_fuzz_all || exit 2

cd "$root" || exit 2
failed=()
for t in "${targets[@]}"; do
    list=fuzz/seeds/$t.txt
    [ -f "$list" ] || { echo "fuzz: no target '$t' (no $list)"; exit 2; }
    seeds=$build/seeds/$t corpus=$build/corpus/$t crashes=$build/crashes/$t
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$crashes"
    n=0
    while read -r pattern; do
        pattern=${pattern%%#*}
        pattern=${pattern%"${pattern##*[![:space:]]}"}
        [ -z "$pattern" ] && continue
        for match in $pattern; do
            while IFS= read -r -d '' f; do
                n=$((n + 1))
                ln -s "$root/$f" "$seeds/$n-$(basename "$f")"
            done < <(find "$match" -type f -print0 2>/dev/null)
        done
    done < "$list"
    echo "== $t: $n seed(s), ${each}s"
    before=$(find "$crashes" -type f | wc -l)
    # The targets' scratch folders: a crashed or stopped fuzzer leaves its own behind.
    rm -rf "$build/tmp" && mkdir -p "$build/tmp"
    TMPDIR=$build/tmp UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/fuzz/td_fuzz_$t" -max_total_time="$each" -timeout=20 -fork=1 \
        -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -dict=fuzz/json.dict \
        -artifact_prefix="$crashes/" "$corpus" "$seeds" 2> "$build/$t.log"
    status=$?
    after=$(find "$crashes" -type f | wc -l)
    grep -E "^#[0-9]+: cov:" "$build/$t.log" | tail -n 1
    if [ $status -ne 0 ] || [ "$after" -gt "$before" ]; then
        echo "   $((after - before)) new fault(s)"
        newest=$(ls -t "$crashes" | head -n 1)
        echo "   replay the latest: $build/fuzz/td_fuzz_$t $crashes/$newest"
        failed+=("$t")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: faults in: ${failed[*]} (see $build/crashes/ and $build/<target>.log)"
    exit 1
fi
echo "fuzz: every target ran clean"
