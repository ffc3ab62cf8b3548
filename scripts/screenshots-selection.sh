#!/bin/sh
# Screenshots of the camera selection dialog in the three interface languages,
# from a virtual X display: docs/screenshots/camera-selection-{en,zh-cn,zh-tw}.png,
# and camera-selection-first-row-en.png as the dialog opens.
# Usage: scripts/screenshots-selection.sh [windows build dir]   (default: build/win32)
# The build must contain scripts/screenshots/selection_demo.exe. The Chinese
# texts are ANSI texts of their code pages, so each language runs under the
# matching locale, and with a dialog font that has the glyphs.
set -eu
demo_name=selection_demo prefix_name=screenshot-prefix overrides=""
. "$(dirname "$0")/screenshots/lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
shoot 0 en_US.UTF-8 camera-selection-en.png
# As the dialog opens: the first row is the one OK and Enter take.
VX_SHOT_ARGS=-1
shoot 0 en_US.UTF-8 camera-selection-first-row-en.png
VX_SHOT_ARGS=
dialog_font "WenQuanYi Micro Hei" zh_CN.UTF-8
metric_font CaptionFont zh_CN.UTF-8 "$caption_wqy"
shoot 1 zh_CN.UTF-8 camera-selection-zh-cn.png
dialog_font "WenQuanYi Micro Hei" zh_TW.UTF-8
metric_font CaptionFont zh_TW.UTF-8 "$caption_wqy"
shoot 2 zh_TW.UTF-8 camera-selection-zh-tw.png
