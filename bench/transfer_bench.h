// The whole transfers, enabling and disabling, through the manager while the
// preview streams: DAT_IMAGENATIVEXFER and DAT_IMAGEMEMXFER against a
// global-memory allocation plus a memcpy of the same size, DAT_IMAGEFILEXFER
// against WriteFile of its bytes.
#pragma once

#include <string>

#include "bench_checks.h"
#include "bench_frames.h"
#include "dsm_session.h"
#include "stand_in.h"

// One frame size, its table line and checks; `standIn` null for another
// camera library, measured at the size it delivers.
bool BenchSize(DsmSession& session, StandIn* standIn, const FrameSize& size, int runs, Checks& checks,
               std::string* error);

// The table, at every frame size the stand-in is set to (with another
// library, at its own); `error` names the size that failed.
bool BenchTransfers(DsmSession& session, StandIn* standIn, int runs, Checks& checks, std::string* error);
