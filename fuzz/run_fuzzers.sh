#!/usr/bin/env bash
# Replays each fuzz target's seeds, then fuzzes it for a bounded time.
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS
# Seeds are fuzz/seeds/<target> and the delivered files the target reads;
# inputs found along the way go to BUILD_DIR/fuzz-corpus/<target>, and an
# input that crashes, leaks or hangs to BUILD_DIR/fuzz-findings. Prints the
# executions and crashes of every target; exits 1 when any target failed.
set -uo pipefail
cd "$(dirname "$0")/.."
# Absolute paths: the targets change their current folder.
build=$(realpath "$1")
seconds=$2
game=$build/game

declare -A delivered=(
    [settings]="data/VX.CFG"
    [pilot]="data/PILOT.DAT"
    [records]=""
    [mission]=""
    [progress]="data/CURRENT.VTX"
    [campaign]="data/CAMP1.VTX"
    [effects]="data/VORANTEX.sfx"
    [sounds]="$game/S.WAV $game/AFT.WAV $game/REV.WAV $game/EXP.WAV"
    [script]=""
)

failed=0
for target in settings pilot records mission progress campaign effects sounds script; do
    fuzzer=$build/fuzz/fuzz_$target
    seeds=$build/fuzz-seeds/$target
    corpus=$build/fuzz-corpus/$target
    findings=$build/fuzz-findings
    rm -rf "$seeds"
    mkdir -p "$seeds" "$corpus" "$findings"
    cp fuzz/seeds/"$target"/* "$seeds"/
    for file in ${delivered[$target]}; do cp "$file" "$seeds"/; done

    # Every seed once, then new inputs for the given time.
    replay_log=$build/fuzz-$target-replay.log
    fuzz_log=$build/fuzz-$target.log
    crashes=0
    if ! "$fuzzer" -runs=0 "$seeds" >"$replay_log" 2>&1; then
        crashes=1
        echo "fuzz $target: a seed fails:" >&2
        tail -30 "$replay_log" >&2
    elif ! "$fuzzer" -max_total_time="$seconds" -runs=5000000 -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$findings/$target-" "$corpus" "$seeds" >"$fuzz_log" 2>&1; then
        crashes=1
        echo "fuzz $target: a finding:" >&2
        tail -30 "$fuzz_log" >&2
    fi
    executions=$(grep -ho 'stat::number_of_executed_units: [0-9]*' "$fuzz_log" 2>/dev/null | grep -o '[0-9]*$' || true)
    echo "[ figures  ] fuzz $target: $(ls "$seeds" | wc -l) seeds replayed, ${executions:-0} executions, $crashes crashes, $(ls "$corpus" | wc -l) inputs in the corpus"
    [ "$crashes" -eq 0 ] || failed=1
done
exit $failed
