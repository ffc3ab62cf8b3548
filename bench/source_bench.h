// source_bench N: how fast the source moves images, measured from inside an
// application through the Data Source Manager.
//
// For frames of 1280 x 960, 2592 x 1944 and 5472 x 3648 (the camera library
// stand-in is set to each size through its test entry points; another camera
// library is measured at the size it delivers) it reports, as medians of N
// runs (at least 5 for the pixel kernels):
//   - the pixel kernels of the transfers, run in this process as the data
//     source runs them: the native transfer's row copy and the memory
//     transfer's copy with its row reversal and red/blue exchange, each as a
//     ratio to a memcpy of the same bytes measured next to it;
//   - the whole DAT_IMAGENATIVEXFER and DAT_IMAGEMEMXFER calls as ratios to a
//     global-memory allocation plus a memcpy of the same size, and the whole
//     DAT_IMAGEFILEXFER call as a ratio to a memcpy;
//   - how long MSG_ENABLEDS without user interface and MSG_DISABLEDS take,
//     the latter also with a library that does not end its frame wait when
//     the camera is stopped;
// and ends with one PASS or FAIL line per target. The exit status says only
// whether the measurements could be made, not whether the targets were met.
#pragma once

// Runs the benchmark for `source_bench N [--source NAME]`; returns the exit status.
int BenchMain(int argc, char** argv);
