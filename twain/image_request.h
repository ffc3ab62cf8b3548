// What every image request needs before it reads the camera: the preview
// window with its camera opened, and image sizes that cannot wrap.
#pragma once

#include "source_context.h"

// The preview window, with its camera opened first when the window is still
// waiting for its first timer to do so (an application that enables without
// user interface asks for the image at once); null without a window.
PreviewPort* PreviewForImageRequest(SourceContext& context);

// Fails an image request that found no camera to read: with the code for
// why the window could not open its camera (held by another application, or
// not answering), otherwise with `conditionCode`.
TW_UINT16 FailWithoutCamera(SourceContext& context, TW_UINT16 conditionCode);

// The image size of the request's window (opened as above); false without a
// window or when the camera library cannot say.
bool RequestImageSize(SourceContext& context, int* width, int* height);

// Sets `bytes` to 3 × width × height, the bytes of a packed RGB image, or to
// 0 when a side is not positive. False, with `bytes` 0, when positive sides
// give more than a transfer can describe in 32 bits.
bool PackedRgbBytes(int width, int height, TW_UINT32* bytes);

// A whole number of pixels or dots as TWAIN's fixed-point value.
TW_FIX32 WholeFix32(int value);
