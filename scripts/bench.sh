#!/usr/bin/env bash
# Builds and runs the benchmarks and figure programs, printing their figures:
#   bash scripts/bench.sh [part ...]     (default: every part, in this order)
# Parts:
#   startup    start-up time of quib to its first drawn frame, and its resident memory
#   frame      the frame time the home screen's readout shows, idle and redrawing
#   raw-rates  the raw capture's counts for XTest motion at known rates, with its CPU time
#   raw-mouse  Google Benchmark: the capture's cost per raw packet and per period (counts
#              encoded and handed to the message bus)
#   polling    the polling test's figures (scripts/bench_polling.sh)
#   audio      the audio engine's figures (scripts/bench_audio.sh, 20 rounds)
#   about      the about screen's time to outcome and memory for large update manifests
# Only the programs of the chosen parts are built.
set -euo pipefail
cd "$(dirname "$0")/.."
parts=("$@")
[ ${#parts[@]} -gt 0 ] || parts=(startup frame raw-rates raw-mouse polling audio about)
targets=()
for part in "${parts[@]}"; do
  case "$part" in
    startup) targets+=(startup_figures) ;;
    frame) targets+=(idle_frame_figures) ;;
    raw-rates) targets+=(raw_rate_figures) ;;
    raw-mouse) targets+=(raw_mouse_bench) ;;
    about) targets+=(about_manifest_figures) ;;
    polling | audio) ;;   # their scripts build what they need
    *) echo "bench: unknown part '$part'" >&2; exit 2 ;;
  esac
done
bash scripts/setup.sh
cmake --preset release >/dev/null
[ ${#targets[@]} -eq 0 ] || cmake --build --preset release --target "${targets[@]}" >/dev/null
bin=build/release

for part in "${parts[@]}"; do
  case "$part" in
    startup)
      echo "== Start-up and memory of quib =="
      bash scripts/with_test_services.sh "$bin/tests/e2e/startup_figures" 5
      ;;
    frame)
      echo "== Frame time shown by the readout =="
      QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy bash scripts/with_test_services.sh "$bin/tests/bench/idle_frame_figures" \
        2>/dev/null | grep -v '^Initializing'
      ;;
    raw-rates)
      echo "== Raw mouse capture: XTest motion injected at known rates =="
      bash scripts/with_test_services.sh "$bin/tests/e2e/raw_rate_figures" 3
      ;;
    raw-mouse)
      echo "== Raw mouse capture: cost per packet and per period =="
      "$bin/tests/bench/raw_mouse_bench" --benchmark_min_time=0.2
      ;;
    polling) bash scripts/bench_polling.sh ;;
    about)
      echo "== About screen with large update manifests =="
      QT_QPA_PLATFORM=offscreen "$bin/tests/bench/about_manifest_figures"
      ;;
    audio) bash scripts/bench_audio.sh 20 ;;
  esac
  echo
done
