// A library of the camera library's name that exports none of its operations,
// as an unrelated DLL copied there by mistake would.
extern "C" __declspec(dllexport) int __stdcall ForeignLibraryVersion() { return 1; }
