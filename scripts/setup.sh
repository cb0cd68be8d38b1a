#!/usr/bin/env bash
# Sets Sorvane up on Debian 12 and then runs it or its tests.
#   scripts/setup.sh run    install what is missing, build, start Sorvane
#   scripts/setup.sh test   install what is missing, build, run the test suite
#   scripts/setup.sh test-sanitize   the same suite built with AddressSanitizer
#                           and UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/setup.sh build-clang     build everything with clang, warnings as
#                           errors, the libFuzzer targets included, in
#                           build-clang/ (runs nothing)
#   scripts/setup.sh test-qt6        the test suite built with Qt 6 instead of
#                           Qt 5, by clang with warnings as errors, under
#                           AddressSanitizer and UndefinedBehaviorSanitizer,
#                           in build-qt6/ (the tests labelled exhaustive are
#                           left to the Qt 5 build)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
mode=${1:-run}
build=${SORVANE_BUILD_DIR:-$here/build}
jobs=$(nproc 2>/dev/null || echo 2)
extra=()
if [ "$mode" = test-sanitize ]; then
  build=${SORVANE_SANITIZE_BUILD_DIR:-$here/build-sanitize}
  extra=(-DSORVANE_SANITIZE=ON -DSORVANE_BUILD_BENCHMARKS=OFF)
elif [ "$mode" = build-clang ]; then
  build=${SORVANE_CLANG_BUILD_DIR:-$here/build-clang}
  # The fuzz targets are built too, so that a change that breaks them shows.
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DSORVANE_FUZZ=ON)
elif [ "$mode" = test-qt6 ]; then
  build=${SORVANE_QT6_BUILD_DIR:-$here/build-qt6}
  # The second compiler comes with it, so that one build shows what the Qt 5
  # build with gcc cannot. Not the fuzz targets: they instrument every target
  # of the build, which makes the suite several times slower.
  # The benchmarks are built by the Qt 5 build already. The sanitizers come
  # with it too, so that CI builds twice and not three times. Debug
  # information is line tables only: enough for the sanitizers' reports to
  # name files and lines, and much less to compile and link.
  extra=(-DSORVANE_QT=6 -DCMAKE_CXX_COMPILER=clang++ -DSORVANE_BUILD_BENCHMARKS=OFF
         -DSORVANE_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")
fi
# ccache, when installed, keeps repeated builds short.
command -v ccache >/dev/null && extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

"$here/scripts/install-deps.sh"

werror=OFF
[ -n "${CI:-}" ] && werror=ON
[ "$mode" = build-clang ] && werror=ON
[ "$mode" = test-qt6 ] && werror=ON
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVANE_WERROR=$werror "${extra[@]}" >/dev/null
cmake --build "$build" -j "$jobs"

case "$mode" in
  run)
    # Started from the folder that holds its icon.
    cd "$here/data"
    exec "$build/src/app/Sorvane"
    ;;
  test | test-sanitize)
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs"
    ;;
  test-qt6)
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" -LE exhaustive
    ;;
  build-clang) ;;
  *)
    echo "usage: $0 run|test|test-sanitize|build-clang|test-qt6" >&2
    exit 2
    ;;
esac
