#!/bin/sh
# Screenshots of the preview window streaming the camera library stand-in's
# test pattern in the three interface languages, from a virtual X display:
# docs/screenshots/preview-{en,zh-cn,zh-tw}.png.
# Usage: scripts/screenshots-preview.sh [windows build dir]   (default: build/win32)
# The build must contain scripts/screenshots/preview_demo.exe, the data source
# and VXCAMSDK.dll. The Chinese texts are ANSI texts of their code pages, so each
# language runs under the matching locale, and with a dialog font that has
# the glyphs.
set -eu
# The demo finds the manager stand-in by its path, never wine's own manager.
demo_name=preview_demo prefix_name=screenshot-preview-prefix overrides="twain_32=n,b"
. "$(dirname "$0")/screenshots/lib.sh"

dialog_font Tahoma en_US.UTF-8
metric_font CaptionFont en_US.UTF-8
metric_font StatusFont en_US.UTF-8
shoot 0 en_US.UTF-8 preview-en.png
dialog_font "WenQuanYi Micro Hei" zh_CN.UTF-8
metric_font CaptionFont zh_CN.UTF-8 "$caption_wqy"
metric_font StatusFont zh_CN.UTF-8 "$status_wqy"
shoot 1 zh_CN.UTF-8 preview-zh-cn.png
dialog_font "WenQuanYi Micro Hei" zh_TW.UTF-8
metric_font CaptionFont zh_TW.UTF-8 "$caption_wqy"
metric_font StatusFont zh_TW.UTF-8 "$status_wqy"
shoot 2 zh_TW.UTF-8 preview-zh-tw.png
