#!/usr/bin/env bash
# Prints the audio engine's figures:
#   1. the mixer's cost per device buffer (Google Benchmark);
#   2. the onset delay, play request -> first non-zero sample handed to the device,
#      for buffer sizes 64..1024 at 48000 Hz through SDL's disk driver (no sound card);
#   3. the same through PulseAudio, plus play request -> tone on the null sink's
#      monitor, with a private PulseAudio server that this script starts and stops.
# "flowing after" is the time from the device's open to its fourth buffer.
# Usage: scripts/bench_audio.sh [rounds per buffer size, default 30]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-30}"

cmake --preset release >/dev/null
cmake --build --preset release --target audio_mixer_bench audio_onset_bench >/dev/null
bin=build/release/tests/bench
quiet() { grep -v -e '^Audio device:' -e '^CRITICAL' || true; }

echo "== Mixer: cost of one buffer (48000 Hz, stereo) =="
"$bin/audio_mixer_bench" --benchmark_min_time=0.2

echo
echo "== Onset through SDL's disk driver (paced like a device, output discarded) =="
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$bin/audio_onset_bench" device "$rounds" 2>/dev/null | quiet

echo
echo "== Onset through PulseAudio with a null sink =="
source scripts/test_services.sh
start_pulseaudio quib_bench
export PULSE_SINK=quib_bench PULSE_SOURCE=quib_bench.monitor SDL_AUDIODRIVER=pulseaudio
echo "-- playback only (an idle null sink sleeps in blocks of up to 2 s: see 'flowing after') --"
"$bin/audio_onset_bench" device "$rounds" 2>&1 | quiet
echo "-- with a capture of the sink's monitor running beside it --"
"$bin/audio_onset_bench" monitor "$rounds" 2>&1 | quiet
