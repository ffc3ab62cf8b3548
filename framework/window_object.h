// The link from a window handle to the framework object that handles its
// messages, kept as a window property so FromHandle finds the object.
#pragma once

#include <windows.h>

class CWnd;

void LinkWindowObject(HWND hWnd, CWnd* object);
void UnlinkWindowObject(HWND hWnd);
CWnd* LinkedWindowObject(HWND hWnd);
