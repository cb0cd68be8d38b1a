#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Sorvane need.
# Does nothing when they are all there; uses sudo only when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qtbase5-dev qtmultimedia5-dev libqt5multimedia5-plugins qttools5-dev qttools5-dev-tools
  qt6-base-dev qt6-multimedia-dev qt6-tools-dev qt6-l10n-tools   # the Qt 6 build
  qttranslations5-l10n qt6-translations-l10n   # Qt's own Italian texts (file dialogs, key names)
  poppler-utils   # the report's test reads its PDF back with pdftotext
  libopencv-dev libqcustomplot-dev libbenchmark-dev
  libavformat-dev   # a video stream's declared duration
  libavcodec-dev libswscale-dev   # a network camera read and decoded as OpenCV reads video
  libjpeg-dev   # the recording encodes its JPEG pictures with libjpeg-turbo
  ffmpeg   # the tests make damaged and audio-first clips with it
  locales   # locale data: a test builds a German locale to check the CSV's numbers
  librsvg2-bin   # rsvg-convert renders the icon's PNG sizes
  desktop-file-utils appstream mandoc lintian   # the package's lint tests
  clang   # the second build, with clang
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# With the recommended packages, as on the machines the suite is developed on.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
