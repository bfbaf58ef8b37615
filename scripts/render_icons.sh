#!/usr/bin/env bash
# Renders packaging/marrowtab.svg into the PNG sizes that desktops without SVG icons look for,
# under packaging/icons/hicolor/SIZExSIZE/apps/. Run after changing the SVG and commit the PNGs;
# the build uses them as they are (for the window icon and the install).
# Needs rsvg-convert (Debian: librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || { echo "render_icons: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 2; }
for size in 16 22 24 32 48 64 128 256; do
  dir="packaging/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$dir"
  rsvg-convert -w "$size" -h "$size" -o "$dir/marrowtab.png" packaging/marrowtab.svg
done
echo "render_icons: PNGs in packaging/icons/hicolor"
