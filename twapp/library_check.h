// twapp check-library PATH: loads a camera library the way the data source
// does and checks it against the contract of docs/camera-library.md.
#pragma once

// Exit status 0 when the library serves every transfer, 1 when not, 2 when
// it cannot be loaded (or for a usage error).
int CheckLibraryMain(int argc, char** argv);
