// The image files an acquisition writes: the format their name asks for and
// the folder they go into, both checked before the source is enabled, so
// that a name the tool cannot write fails at once and not after the capture.
#pragma once

#include <string>

enum class ImageFormat { Bitmap, Png, Unsupported };

// By the extension, in any case: ".png" a PNG file, ".bmp" or no extension
// a bitmap, any other one a format this tool does not write.
ImageFormat ImageFormatOf(const std::string& path);

// The folder of `path` exists and takes a new file, and `path` is no folder
// itself; otherwise the reason, in a few words, goes to `error`.
bool CheckOutputFolder(const std::string& path, std::string* error);
