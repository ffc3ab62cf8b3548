// With the user interface: from MSG_ENABLEDS to the first frame painted in the preview.
#pragma once

#include <string>

#include "bench_checks.h"
#include "dsm_session.h"
#include "stand_in.h"

bool BenchPreviewPaint(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error);
