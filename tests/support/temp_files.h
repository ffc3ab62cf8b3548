// Files of the tests of the request-handling code, in the temporary folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A path for `leaf` in the temporary folder (made unique per process in the
// native build, whose tests may run side by side).
std::string TempFile(const char* leaf);
// The whole file, empty when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);
