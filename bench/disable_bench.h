// MSG_DISABLEDS without user interface against the camera's own stop and close.
#pragma once

#include <string>

#include "bench_checks.h"
#include "dsm_session.h"
#include "stand_in.h"

bool BenchDisable(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error);
