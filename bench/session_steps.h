// Steps of a session with the source that more than one measurement takes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dsm_session.h"
#include "stand_in.h"

constexpr DWORD kAnnounceTimeoutMs = 30000;
constexpr DWORD kStreamTimeoutMs = 30000;

// MSG_ENDXFER of one image of a series with `left` images of it still to come.
bool EndSeriesImage(DsmSession& session, int left, std::string* error);
// One native image, freed at once, and its MSG_ENDXFER with `left` images still to come.
bool NativeImage(DsmSession& session, int left, std::string* error);
// Runs messages until the capture thread has painted `frames` more frames, so
// that the next image of a series finds its new frame there; with another
// camera library than the stand-in, for a while.
bool WaitForFrames(DsmSession& session, StandIn* standIn, int frames, std::string* error);

// MSG_DISABLEDS, its time added to `times`, and the close requests that follow it let by.
bool Disable(DsmSession& session, std::vector<double>& times, std::string* error);
