// What to do when the session window cannot be created. Under wine that
// means no usable X display: none at all, or a wine server that a program
// without a display started and that still runs without one.
#pragma once

#include <string>

// The advice for the user; empty outside wine.
std::string SessionWindowAdvice();
