// A series of images without user interface at the camera's rate.
#pragma once

#include <string>

#include "bench_checks.h"
#include "dsm_session.h"
#include "stand_in.h"

bool BenchSeries(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error);
