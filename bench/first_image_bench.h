// The first image without user interface: from MSG_ENABLEDS to the end of
// the first native transfer, against the camera's own open, 1.5 frame periods
// and a later transfer.
#pragma once

#include <string>

#include "bench_checks.h"
#include "dsm_session.h"
#include "stand_in.h"

bool BenchFirstImage(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error);
