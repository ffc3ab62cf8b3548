#!/bin/sh
# Screenshots of each page of the camera library stand-in's settings window,
# from a virtual X display: docs/screenshots/settings-<page>.png. The window
# is in English whatever the interface language, so English is shot only.
# Usage: scripts/screenshots-settings.sh [windows build dir]   (default: build/win32)
# The build must contain scripts/screenshots/settings_demo.exe beside VXCAMSDK.dll.
set -eu
demo_name=settings_demo prefix_name=screenshot-settings-prefix overrides=""
. "$(dirname "$0")/screenshots/lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
# Page indices of the library, as the preview window's buttons select them.
for shot in 0:exposure 1:color 2:lut 3:transform 4:video 5:resolution 6:io 8:overlay; do
  shoot "${shot%%:*}" en_US.UTF-8 "settings-${shot#*:}.png"
done
