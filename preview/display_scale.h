// The arithmetic of the preview's display size: the scale the status line
// shows and the zoom steps.
#pragma once

// The share of the frame's area that the display shows: the smaller side
// ratio (the horizontal one on a tie), squared; 1 when that is 0.
float DisplayScale(int displayWidth, int displayHeight, int frameWidth, int frameHeight);

// The display-to-frame ratio after one zoom step: doubled up to 2 or halved
// down to 0.25. False when the ratio is at or beyond that limit already.
bool ZoomInRatio(float ratio, float* next);
bool ZoomOutRatio(float ratio, float* next);
