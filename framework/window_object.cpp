/*
 * Stores the object's pointer as a window property under one shared name; unlinked windows give
 * null.
 */
#include "window_object.h"

namespace {

const wchar_t kObjectProperty[] = L"VxWindowObject";

}  // namespace

void LinkWindowObject(HWND hWnd, CWnd* object) { SetPropW(hWnd, kObjectProperty, object); }

void UnlinkWindowObject(HWND hWnd) { RemovePropW(hWnd, kObjectProperty); }

CWnd* LinkedWindowObject(HWND hWnd) { return static_cast<CWnd*>(GetPropW(hWnd, kObjectProperty)); }
