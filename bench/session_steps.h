// Steps of a session with the source that more than one measurement takes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "dsm_session.h"

constexpr DWORD kAnnounceTimeoutMs = 30000;
constexpr DWORD kStreamTimeoutMs = 30000;

// The source's window, hidden without user interface; its default command
// (the Enter key) announces the next transfer.
bool AnnounceAgain(DsmSession& session, std::string* error);

// MSG_DISABLEDS, its time added to `times`, and the close requests that follow it let by.
bool Disable(DsmSession& session, std::vector<double>& times, std::string* error);
