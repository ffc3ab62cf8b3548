// What every image request needs before it reads the camera: the preview
// window with its camera, the size of the pending image, and image sizes
// that cannot wrap.
#pragma once

#include "source_context.h"

// The preview window, with its camera opened first when the window is still
// waiting for its first timer to do so and this is the window's own thread
// (a transfer on another thread never touches the window); null without one.
PreviewPort* PreviewWithCameraOpen(SourceContext& context);

// The window and the size of the image a request is about: while a
// transfer is pending (states 6 and 7) the size the first request read, so
// that DAT_IMAGEINFO, DAT_SETUPMEMXFER and every transfer speak of one image
// whatever the camera does meanwhile; otherwise the camera's current size.
// TWCC_SUCCESS, with whatever sides the library said, or the condition code
// of why there is no size: `noWindow` without a window or without an open
// camera (the window's close closed it); the reason the
// window could not open its camera (held by another application:
// TWCC_DENIED; no memory for its frames: TWCC_LOWMEMORY; not answering:
// TWCC_CHECKDEVICEONLINE); the library not saying (TWCC_CHECKDEVICEONLINE).
TW_UINT16 OpenCameraForImage(SourceContext& context, TW_UINT16 noWindow, PreviewPort** window, int* width, int* height);

// Fails an image request with `conditionCode`, or with TWCC_OPERATIONERROR
// for an application that knows only the early condition codes.
TW_UINT16 FailImageRequest(SourceContext& context, TW_UINT16 conditionCode);

// Sets `bytes` to 3 × width × height, the bytes of a packed RGB image, or to
// 0 when a side is not positive. False, with `bytes` 0, when positive sides
// give more than a transfer can describe in 32 bits.
bool PackedRgbBytes(int width, int height, TW_UINT32* bytes);

// A whole number of pixels or dots as TWAIN's fixed-point value.
TW_FIX32 WholeFix32(int value);
