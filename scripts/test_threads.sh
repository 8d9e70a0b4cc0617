#!/usr/bin/env bash
# Builds the tests that run code on several threads at once with ThreadSanitizer and runs
# those tests only (the rest of the suite runs under AddressSanitizer in scripts/test.sh).
# Usage: scripts/test_threads.sh   (after scripts/setup.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/scripts/test_common.sh"
build="$here/build/test-tsan"
# One line per test program: the program and the gtest filter of its threaded tests.
threaded=(
  "test_core DeckThreads.*"
  "test_engine Clock.PrintScreenSeesTheCtrlKeysTheInputThreadHeld"
  "test_r3d RenderChannels.*"
  "test_posteffects PfxThreads.*"
  "test_mixer TimeDistort.CallsFromSeveralThreadsAreSerialised"
  "test_midi MidiFrame.TwoThreadsShareTheRingWithoutALock:GridPress.LightsGoOutFromTheMainThreadWhilePressesArrive"
  "test_app Workers.*"
  "test_sources_copper CopperThreads.*"
  "test_sources_izocube IzocubeThreads.*"
  "test_sources_painter PainterThreads.*"
  "test_sources_msdos MsdosThreads.*"
  "test_sources_mk3d Mk3dThreads.*"
  "test_sources_spectrum SpectrumThreads.*"
  "test_sources_noise NoiseThreads.*"
  "test_sources_twister TwisterThreads.*"
  "test_app CoreThread.*:Queues.*"
  "test_engine Clock.APrintScreenFromTheHooksThreadIsTakenByTheFrameStep"
  "test_gui_windows infoview_threads.*"
  "test_sources_plasma PlasmaThreads.*"
  "test_sources_vecvideo VecvideoThreads.*"
  "test_sources_geoplay GeoplayThreads.*"
  "test_sources_picmaze PicmazeThreads.*"
  "test_sources_picblock PicblockThreads.*"
  "test_sources_picwave PicwaveThreads.*"
  "test_sources_picslicer PicslicerThreads.*"
  "test_sources_shifter ShifterThreads.*"
  "test_sources_mtadist MtadistThreads.*"
  "test_sources_typer TyperThreads.*"
  "test_sources_crypto CryptoThreads.*"
  "test_sources_banner BannerThreads.*"
  "test_sources_poemviz PoemvizThreads.*"
  "test_sources_slider SliderThreads.*"
  "test_sources_picblur PicblurThreads.*"
  "test_sources_mkschm MkschmThreads.*"
  "test_sources_genetron GenetronThreads.*"
  "test_sources_gridconnect GridconnectThreads.*"
  "test_sources_extra3d Extra3dThreads.*"
  "test_sources_moxalogo MoxalogoThreads.*"
  "test_sources_vectvid VectvidThreads.*"
  "test_sources_400pins Pins400Threads.*"
  "test_sources_starfield StarfieldThreads.*"
  "test_sources_kormel KormelThreads.*"
  "test_sources_btcriver BtcriverThreads.*"
  "test_sources_q42 Q42Threads.*"
  "test_sources_tomel TomelThreads.*"
  "test_app MainThreadKeys.*"
  "test_sources_alfapic AlfapicThreads.*"
  "test_sources_rotozoom RotozoomThreads.*"
  "test_sources_lumatron LumatronThreads.*"
  "test_sources_picliner PiclinerThreads.*"
  "test_sources_capture CaptureThreads.*"
  "test_sources_aviplay AviplayThreads.*"
  "test_sources_aviplay AviplayVectorThreads.*"
)
targets=()
chosen=""
for line in "${threaded[@]}"; do
  targets+=("${line%% *}")
  chosen+="${chosen:+;}${line%% *}=${line#* }"
done
# Of each program, the build compiles only the test files that define the suites its filter
# names (cmake/WlThreadedTests.cmake): helpers the threaded tests share belong in headers.
step tsan-configure cmake -S "$here" -B "$build" "${sanitizer_tree_options[@]}" -DWL_TSAN=ON \
  "-DWL_THREADED_TESTS=$chosen" >/dev/null
step tsan-build cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" quillevante
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export SDL_AUDIODRIVER=dummy
# Runs each program with its filter; fails on a failing test or on a filter that names none.
run_threaded() {
  for line in "${threaded[@]}"; do
    program=${line%% *}
    filter=${line#* }
    echo "ThreadSanitizer: $program --gtest_filter=$filter"
    out=$(cd "$build/tests" && "$build/bin/$program" --gtest_filter="$filter" 2>&1) || {
      echo "$out"; echo "ThreadSanitizer: $program failed"; exit 1; }
    # A filter that no longer names a test would pass silently.
    if ! grep -qE "^\[==========\] [1-9][0-9]* tests? from" <<<"$out"; then
      echo "$out"; echo "ThreadSanitizer: no test of $program matches $filter"; exit 1
    fi
    grep -E "^\[  PASSED  \]" <<<"$out"
  done
}
step tsan-run run_threaded
# The program itself, its main thread, core thread and render workers together.
echo "ThreadSanitizer: quillevante win under a virtual display"
step tsan-program "$here/scripts/tsan_program_run.sh" "$build/bin"
echo "ThreadSanitizer: every threaded test ran clean"
