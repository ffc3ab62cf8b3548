#include "source_bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "camera/camera_records.h"
#include "capabilities.h"
#include "dsm_session.h"
#include "image_transfer.h"
#include "frames/cache_size.h"
#include "frames/copy_workers.h"
#include "frames/fill_frame.h"
#include "frames/pixel_copy.h"
#include "simcam/simcam_test_api.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kMinKernelRuns = 5;
constexpr DWORD kAnnounceTimeoutMs = 30000;
constexpr DWORD kStreamTimeoutMs = 30000;
constexpr int kFramesBeforeTransfers = 3;
// Where the frame wait of the capture loop is not ended by the stop request.
constexpr int kHangingWaitMs = 1000;

// The targets, as ratios and milliseconds.
constexpr double kNativeKernelTarget = 1.15;
constexpr double kMemoryKernelTarget = 1.3;
// Whole native and memory transfers against an allocation plus a one-thread
// memcpy, on 4 processors or more: the largest frame, and the others.
constexpr double kWholeCallTargetLargest = 0.5;
constexpr double kWholeCallTargetSmaller = 0.7;
constexpr int kProcessorsForSpreadTargets = 4;
// With fewer processors, no slower than the one-thread copy was.
constexpr double kWholeCallTargetFewProcessors = 1.15;
constexpr double kFileTarget = 1.5;  // x writing the same bytes with WriteFile alone
constexpr double kFirstImagePeriods = 1.5;
const int kSpreadThreads[] = {1, 2, 4, 8};
constexpr double kEnableTargetMs = 100;
constexpr double kDisableTargetMs = 100;
constexpr double kDisableWorstTargetMs = 1100;

struct FrameSize {
    int width;
    int height;
    int frameRate;  // of the stand-in while it streams that size
};

const FrameSize kSizes[] = {{1280, 960, 60}, {2592, 1944, 30}, {5472, 3648, 10}};
// The first image without user interface, at two frame rates.
const FrameSize kFirstImageSizes[] = {{1280, 960, 30}, {1280, 960, 60}};

int Processors() {
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    return static_cast<int>(system.dwNumberOfProcessors);
}

double WholeCallTarget(int width, int height) {
    if (Processors() < kProcessorsForSpreadTargets) return kWholeCallTargetFewProcessors;
    return static_cast<int64_t>(width) * height >= int64_t{5472} * 3648 ? kWholeCallTargetLargest
                                                                          : kWholeCallTargetSmaller;
}

double NowMs() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

double TimeMs(const std::function<void()>& work) {
    const double start = NowMs();
    work();
    return NowMs() - start;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of the runs' own ratios, each run's figure against the baseline measured beside it.
double MedianRatio(const std::vector<double>& values, const std::vector<double>& baselines) {
    std::vector<double> ratios;
    for (size_t i = 0; i < values.size() && i < baselines.size(); ++i) ratios.push_back(values[i] / baselines[i]);
    return Median(ratios);
}

std::string SizeName(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

struct Check {
    std::string what;
    double value;
    double limit;
    const char* unit;
};

class Checks {
public:
    void Add(const std::string& what, double value, double limit, const char* unit) {
        checks_.push_back({what, value, limit, unit});
    }
    void Print() const {
        printf("\nchecks (median against the target)\n");
        for (const Check& check : checks_)
            printf("%s  %-52s %9.2f %s  <= %.2f %s\n", check.value <= check.limit ? "PASS" : "FAIL",
                   check.what.c_str(), check.value, check.unit, check.limit, check.unit);
    }

private:
    std::vector<Check> checks_;
};

// The processor and memory as the program sees them.
void PrintMachine(int runs) {
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    char brand[49] = "unknown processor";
#if defined(__i386__) || defined(__x86_64__)
    unsigned words[12] = {};
    if (__get_cpuid(0x80000000u, &words[0], &words[1], &words[2], &words[3]) && words[0] >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        memcpy(brand, words, 48);
        brand[48] = '\0';
    }
#endif
    printf("source bench: %s, %lu processors, %.1f GiB memory, largest data cache %.1f MiB; %d run%s per figure, "
           "medians\n",
           brand, static_cast<unsigned long>(system.dwNumberOfProcessors),
           static_cast<double>(memory.ullTotalPhys) / (1024.0 * 1024.0 * 1024.0),
           static_cast<double>(LargestDataCacheBytes()) / (1024.0 * 1024.0), runs, runs == 1 ? "" : "s");
}

// A block of `size` bytes every page of which has been written.
std::vector<uint8_t> TouchedBlock(size_t size, uint8_t seed) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 131 + seed);
    return block;
}

// Runs `kernel` and a memcpy of `bytes` in turn, the order swapped each time
// so that neither finds the other's data in the caches more often; the
// medians of the kernel's time and of its ratio to the memcpy.
struct Paired {
    double copyMs;
    double kernelMs;
    double ratio;
};

// Pages no one has written yet, as an application's new block has them; none where `bytes` is 0.
class FreshBlock {
public:
    explicit FreshBlock(size_t bytes)
        : m_address(bytes != 0 ? static_cast<uint8_t*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE,
                                                                    PAGE_READWRITE))
                               : nullptr) {}
    ~FreshBlock() {
        if (m_address != nullptr) VirtualFree(m_address, 0, MEM_RELEASE);
    }
    FreshBlock(const FreshBlock&) = delete;
    FreshBlock& operator=(const FreshBlock&) = delete;
    uint8_t* data() const { return m_address; }

private:
    uint8_t* m_address;
};

// A touched run of the smallest frame takes a tenth of a millisecond, no
// longer than the machine's own interruptions of a thread, which then decide
// its ratio: a touched run repeats the memcpy, then the kernel, as often as
// the memcpy needs for this long (the two the same number of times). Runs of
// a single call of the largest frames (4 to 7 ms, bound by the memory's
// bandwidth) moved by up to 15 % between one set of nine and the next.
constexpr double kMinTouchedRunMs = 10;

// How many calls in a row a touched run makes, from a few timed memcpys.
int TouchedCalls(size_t bytes, const uint8_t* source, uint8_t* target) {
    std::vector<double> copies;
    for (int i = 0; i < 3; ++i) copies.push_back(TimeMs([&] { memcpy(target, source, bytes); }));
    const double copyMs = Median(copies);
    if (copyMs <= 0) return 1;
    return std::max(1, std::min(1000, static_cast<int>(kMinTouchedRunMs / copyMs + 0.999)));
}

// With `fresh`, the kernel and the memcpy each write a new block every run
// (made before the clock starts), so that both pay the first touch of its pages.
Paired MeasurePaired(int runs, size_t bytes, size_t kernelBytes, bool fresh, const uint8_t* source,
                     uint8_t* copyTarget, uint8_t* kernelTarget, const std::function<void(uint8_t*)>& kernel) {
    const int calls = fresh ? 1 : TouchedCalls(bytes, source, copyTarget);
    std::vector<double> copies, kernels, ratios;
    for (int run = 0; run < runs; ++run) {
        const FreshBlock freshCopy(fresh ? bytes : 0), freshKernel(fresh ? kernelBytes : 0);
        uint8_t* const copyTo = fresh ? freshCopy.data() : copyTarget;
        uint8_t* const kernelTo = fresh ? freshKernel.data() : kernelTarget;
        if (copyTo == nullptr || kernelTo == nullptr) break;
        const auto copyCalls = [&] {
            for (int call = 0; call < calls; ++call) {
                memcpy(copyTo, source, bytes);
                // Each copy is made: none may be dropped as overwritten by the next.
                __asm__ volatile("" : : "r"(copyTo) : "memory");
            }
        };
        const auto kernelCalls = [&] {
            for (int call = 0; call < calls; ++call) kernel(kernelTo);
        };
        double copy = 0, own = 0;
        if (run % 2 == 0) {
            copy = TimeMs(copyCalls);
            own = TimeMs(kernelCalls);
        } else {
            own = TimeMs(kernelCalls);
            copy = TimeMs(copyCalls);
        }
        copies.push_back(copy / calls);
        kernels.push_back(own / calls);
        ratios.push_back(own / copy);
    }
    if (copies.empty()) return {0, 0, 0};
    return {Median(copies), Median(kernels), Median(ratios)};
}

size_t DibStride(int width) { return ((static_cast<size_t>(width) * 24 + 31) / 32) * 4; }

// Three bytes a pixel: these widths leave two bytes of padding at each bitmap row's end.
const FrameSize kPaddedSizes[] = {{1278, 960, 0}, {2590, 1944, 0}, {5470, 3648, 0}};

void BenchKernels(int runs, Checks& checks) {
    runs = std::max(runs, kMinKernelRuns);
    printf("\npixel kernels in this process, as the data source runs them (ratios to a memcpy of the image bytes;\n"
           "touched: destinations written before, fresh: new blocks whose pages the copy touches first)\n");
    printf("%-10s %-7s %10s %10s | %12s %6s | %14s %6s | %14s %6s | %14s %6s\n", "size", "dest", "bytes",
           "memcpy ms", "native rows", "x", "memory reorder", "x", "SSSE3 form", "x", "without SSE2", "x");
    std::vector<FrameSize> sizes(std::begin(kSizes), std::end(kSizes));
    sizes.insert(sizes.end(), std::begin(kPaddedSizes), std::end(kPaddedSizes));
    for (const FrameSize& size : sizes) {
        const bool padded = DibStride(size.width) != 3 * static_cast<size_t>(size.width);
        const size_t bytes = 3 * static_cast<size_t>(size.width) * size.height;
        const size_t bitmapBytes = DibStride(size.width) * size.height;
        const std::vector<uint8_t> frame = TouchedBlock(bytes, 7);
        // Each kernel and its memcpy write the same touched destination: two
        // blocks of the same size can sit on memory of different speeds.
        std::vector<uint8_t> bitmap = TouchedBlock(bitmapBytes, 2);
        std::vector<uint8_t> memory = TouchedBlock(bytes, 3);
        const std::string name = SizeName(size.width, size.height);
        for (const bool fresh : {false, true}) {
            const Paired native = MeasurePaired(runs, bytes, bitmapBytes, fresh, frame.data(), bitmap.data(),
                                                bitmap.data(), [&](uint8_t* to) {
                CopyFrameRows(frame.data(), size.width, size.height, to, DibStride(size.width));
            });
            const char* dest = fresh ? "fresh" : "touched";
            checks.Add(std::string("native transfer pixel copy ") + dest + " " + name, native.ratio,
                       kNativeKernelTarget, "x memcpy");
            if (padded) {
                printf("%-10s %-7s %10zu %10.2f | %12.2f %6.2f |\n", name.c_str(), dest, bytes, native.copyMs,
                       native.kernelMs, native.ratio);
                continue;
            }
            const Paired reorder = MeasurePaired(runs, bytes, bytes, fresh, frame.data(), memory.data(),
                                                 memory.data(), [&](uint8_t* to) {
                CopyFrameTopDownRgb(frame.data(), size.width, size.height, to, 3 * size_t(size.width));
            });
            // What a processor without the byte permutes gets (the same stores as the chosen form), and one
            // without SSE2.
            Paired ssse3{0, 0, 0}, scalar{0, 0, 0};
            if (!fresh) {
                const PixelStores stores = StoresForDestination(bytes);
                ssse3 = MeasurePaired(runs, bytes, bytes, false, frame.data(), memory.data(), memory.data(),
                                      [&](uint8_t* to) {
                    CopyFrameTopDownRgbAs(ReorderForm::Ssse3, stores, frame.data(), size.width, size.height, to,
                                          3 * size_t(size.width));
                });
                scalar = MeasurePaired(runs, bytes, bytes, false, frame.data(), memory.data(), memory.data(),
                                       [&](uint8_t* to) {
                    CopyFrameTopDownRgbScalar(frame.data(), size.width, size.height, to, 3 * size_t(size.width));
                });
            }
            printf("%-10s %-7s %10zu %10.2f | %12.2f %6.2f | %14.2f %6.2f | %14.2f %6.2f | %14.2f %6.2f\n",
                   name.c_str(), dest, bytes, native.copyMs, native.kernelMs, native.ratio, reorder.kernelMs,
                   reorder.ratio, ssse3.kernelMs, ssse3.ratio, scalar.kernelMs, scalar.ratio);
            checks.Add(std::string("memory transfer copy and reordering ") + dest + " " + name, reorder.ratio,
                       kMemoryKernelTarget, "x memcpy");
        }
    }
}

// The native transfer's copy into an application's new block, spread over
// 1, 2, 4 and 8 threads, against the same allocation plus a one-thread memcpy.
void BenchSpread(int runs) {
    runs = std::max(runs, kMinKernelRuns);
    printf("\nthe native transfer's copy into a new global block over 1, 2, 4 and 8 threads (ms, and the median of\n"
           "each run's ratio to GlobalAlloc plus a one-thread memcpy of the image bytes)\n");
    printf("%-10s %12s", "size", "alloc+cp");
    for (const int threads : kSpreadThreads) printf(" | %2d thr %6s", threads, "x");
    printf("\n");
    for (const FrameSize& size : kSizes) {
        const size_t stride = DibStride(size.width);
        const size_t bytes = 3 * static_cast<size_t>(size.width) * size.height;
        const size_t blockBytes = stride * size.height;
        const std::vector<uint8_t> frame = TouchedBlock(bytes, 9);
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s", name.c_str());
        std::vector<double> baseAll;
        bool first = true;
        for (const int threads : kSpreadThreads) {
            CopyWorkers workers(threads);
            // The workers start when the camera opens, well before a transfer,
            // and the capture loop wakes each once as it starts.
            Sleep(100);
            workers.WarmUp();
            std::vector<double> base, spread;
            for (int run = 0; run < runs; ++run) {
                const auto baseline = [&] {
                    base.push_back(TimeMs([&] {
                        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
                        if (void* to = GlobalLock(block)) memcpy(to, frame.data(), bytes);
                        GlobalUnlock(block);
                        GlobalFree(block);
                    }));
                };
                if (run % 2 == 0) baseline();
                spread.push_back(TimeMs([&] {
                    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
                    if (auto* to = static_cast<uint8_t*>(GlobalLock(block))) {
                        const FrameDest dest{to, blockBytes, stride, FrameOrder::BottomUpBgr, size.width, size.height};
                        WriteFrame(frame.data(), size.width, size.height, dest, &workers);
                    }
                    GlobalUnlock(block);
                    GlobalFree(block);
                }));
                if (run % 2 != 0) baseline();
            }
            if (first) printf(" %12.2f", Median(base));
            first = false;
            const double ratio = MedianRatio(spread, base);
            printf(" | %6.2f %6.2f", Median(spread), ratio);
        }
        printf("\n");
    }
}

template <typename Pfn>
Pfn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

// The camera library the source loaded, when it is the stand-in.
class StandIn {
public:
    bool Load() {
        library_ = GetModuleHandleA("VXCAMSDK.dll");
        if (library_ == nullptr || !api.Load(library_)) return false;
        enumerate_ = Export<int(__stdcall*)(CameraDevInfo*, int*)>(library_, "CameraEnumerateDevice");
        init_ = Export<int(__stdcall*)(CameraDevInfo*, int, int, int*)>(library_, "CameraInit");
        return enumerate_ != nullptr && init_ != nullptr;
    }

    bool Configure(const FrameSize& size) {
        char text[256];
        snprintf(text, sizeof text,
                 "[camera]\nserial = VX-BENCH-1\nfriendly = Vexelor VX-BENCH\nframe_rate = %d\nresolution = %dx%d\n",
                 size.frameRate, size.width, size.height);
        return api.configure(text) == 0;
    }

    // The library's own time for what the source asks of it when it opens a
    // camera, without the source: open, capability, display, trigger mode,
    // settings window, resolution, play. Negative when a step fails.
    double OpenMs(HWND parent) {
        using PfnHandle = int(__stdcall*)(int);
        const auto capability = Export<int(__stdcall*)(int, CameraCapability*)>(library_, "CameraGetCapability");
        const auto displayInit = Export<int(__stdcall*)(int, HWND)>(library_, "CameraDisplayInit");
        const auto displaySize = Export<int(__stdcall*)(int, int, int)>(library_, "CameraSetDisplaySize");
        const auto trigger = Export<int(__stdcall*)(int, int)>(library_, "CameraSetTriggerMode");
        const auto settings =
            Export<int(__stdcall*)(int, HWND, char*, void*, void*, uint32_t)>(library_, "CameraCreateSettingPage");
        const auto resolution = Export<int(__stdcall*)(int, ImageResolution*)>(library_, "CameraGetImageResolution");
        const auto play = Export<PfnHandle>(library_, "CameraPlay");
        const auto stop = Export<PfnHandle>(library_, "CameraStop");
        const auto unInit = Export<PfnHandle>(library_, "CameraUnInit");
        if (!capability || !displayInit || !displaySize || !trigger || !settings || !resolution || !play || !stop ||
            !unInit)
            return -1;
        CameraDevInfo devices[4] = {};
        int count = 4;
        if (enumerate_(devices, &count) != 0 || count < 1) return -1;
        HWND display = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 640, 480, parent, nullptr, nullptr, nullptr);
        int handle = 0;
        int status = 0;
        char title[] = "source bench";
        const double ms = TimeMs([&] {
            status = init_(&devices[0], -1, -1, &handle);
            if (status != 0) return;
            CameraCapability record = {};
            ImageResolution current = {};
            status |= capability(handle, &record) | displayInit(handle, display) | displaySize(handle, 640, 480) |
                      trigger(handle, 0) | settings(handle, parent, title, nullptr, nullptr, 0xFFFFFF7Fu) |
                      resolution(handle, &current) | play(handle);
        });
        if (handle > 0) {
            stop(handle);
            unInit(handle);
        }
        if (display != nullptr) DestroyWindow(display);
        return status == 0 ? ms : -1;
    }

    int Displayed() { return api.callCount("CameraDisplayRGB24"); }

    SimCamTestApi api;

private:
    HMODULE library_ = nullptr;
    int(__stdcall* enumerate_)(CameraDevInfo*, int*) = nullptr;
    int(__stdcall* init_)(CameraDevInfo*, int, int, int*) = nullptr;
};

struct FindOwned {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindOwnedDialog(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<FindOwned*>(parameter);
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    if (strcmp(className, "#32770") != 0 || GetWindow(window, GW_OWNER) != search->owner) return TRUE;
    search->found = window;
    return FALSE;
}

// The source's window, hidden without user interface; its default command
// (the Enter key) announces the next transfer.
bool AnnounceAgain(DsmSession& session, std::string* error) {
    FindOwned search{session.window(), nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindOwnedDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        *error = "the source shows no window of this application's to capture from";
        return false;
    }
    SendMessageA(search.found, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    return WaitForTransferReady(session, kAnnounceTimeoutMs, error);
}

struct Timings {
    std::vector<double> enable, disable, disableStreaming, disableWorst, cameraOpen;
    std::vector<double> native, nativeBase, memory, memoryBase, file, fileBase;
};

// A global block as an application or the source allocates it, with `bytes`
// written into it; the block is returned for freeing afterwards.
HGLOBAL AllocateAndCopy(size_t blockBytes, const uint8_t* source, size_t bytes, UINT flags) {
    HGLOBAL block = GlobalAlloc(flags, blockBytes);
    if (block == nullptr) return nullptr;
    void* address = GlobalLock(block);
    if (address != nullptr) memcpy(address, source, bytes);
    GlobalUnlock(block);
    return block;
}

// What the source does for a native transfer, done by the application: an
// allocation and a copy. Run before the transfer in even runs, after it in
// odd ones, so that neither gains from coming second.
void NativeBaseline(const std::vector<uint8_t>& source, size_t blockBytes, Timings& t) {
    HGLOBAL baseline = nullptr;
    t.nativeBase.push_back(TimeMs([&] {
        baseline = AllocateAndCopy(blockBytes, source.data(), source.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    }));
    GlobalFree(baseline);
}

void MemoryBaseline(const std::vector<uint8_t>& source, Timings& t) {
    HGLOBAL baseline = nullptr;
    t.memoryBase.push_back(TimeMs([&] {
        baseline = AllocateAndCopy(source.size(), source.data(), source.size(), GMEM_MOVEABLE | GMEM_ZEROINIT);
    }));
    GlobalFree(baseline);
}

bool NativeRun(DsmSession& session, const std::vector<uint8_t>& source, const TW_IMAGEINFO& info, int run,
               Timings& t, std::string* error) {
    const size_t blockBytes = 40 + DibStride(info.ImageWidth) * static_cast<size_t>(info.ImageLength);
    if (run % 2 == 0) NativeBaseline(source, blockBytes, t);
    TW_MEMREF handle = nullptr;
    TW_UINT16 rc = 0;
    t.native.push_back(
        TimeMs([&] { rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE}); }));
    if (rc == TWRC_XFERDONE) GlobalFree(static_cast<HGLOBAL>(handle));
    if (run % 2 != 0) NativeBaseline(source, blockBytes, t);
    if (rc != TWRC_XFERDONE) {
        *error = session.lastError();
        return false;
    }
    return EndTransfer(session, error);
}

bool MemoryRun(DsmSession& session, const std::vector<uint8_t>& source, int run, Timings& t, std::string* error) {
    const size_t bytes = source.size();
    if (run % 2 == 0) MemoryBaseline(source, t);
    // The application's block, as large as the whole image: one call delivers it.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* address = block != nullptr ? GlobalLock(block) : nullptr;
    if (address == nullptr) {
        if (block != nullptr) GlobalFree(block);
        *error = "no memory for the application's transfer block";
        return false;
    }
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, static_cast<TW_UINT32>(bytes), address};
    TW_UINT16 rc = 0;
    t.memory.push_back(
        TimeMs([&] { rc = session.Source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer, {TWRC_XFERDONE}); }));
    HGLOBAL current = xfer.Memory.TheMem != nullptr ? GlobalHandle(xfer.Memory.TheMem) : block;
    GlobalUnlock(current);
    GlobalFree(current);
    if (run % 2 != 0) MemoryBaseline(source, t);
    if (rc != TWRC_XFERDONE) {
        *error = session.lastError();
        return false;
    }
    return EndTransfer(session, error);
}

// Writing the bitmap file's bytes with WriteFile alone, into a new file of the
// same folder: what the file transfer is measured against.
double WriteFileAlone(const std::string& path, std::vector<uint8_t>& fileBytes) {
    // Written just before, as the capture thread writes the frame buffer the
    // transfer writes out.
    memset(fileBytes.data(), static_cast<int>(fileBytes.size() & 0xFF), fileBytes.size());
    return TimeMs([&] {
        HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        DWORD written = 0;
        WriteFile(file, fileBytes.data(), static_cast<DWORD>(fileBytes.size()), &written, nullptr);
        CloseHandle(file);
    });
}

bool FileRun(DsmSession& session, std::vector<uint8_t>& fileBytes, int run, Timings& t, std::string* error) {
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    const std::string path = std::string(folder) + "source-bench.bmp";
    const std::string basePath = std::string(folder) + "source-bench-base.bmp";
    TW_SETUPFILEXFER setup = {};
    SetTwainText(setup.FileName, path);
    setup.Format = TWFF_BMP;
    if (session.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
        *error = session.lastError();
        return false;
    }
    if (run % 2 == 0) t.fileBase.push_back(WriteFileAlone(basePath, fileBytes));
    DeleteFileA(basePath.c_str());
    TW_UINT16 rc = 0;
    t.file.push_back(
        TimeMs([&] { rc = session.Source(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr, {TWRC_XFERDONE}); }));
    DeleteFileA(path.c_str());
    if (run % 2 != 0) t.fileBase.push_back(WriteFileAlone(basePath, fileBytes));
    DeleteFileA(basePath.c_str());
    if (rc != TWRC_XFERDONE) {
        *error = session.lastError();
        return false;
    }
    return EndTransfer(session, error);
}

// Enables without user interface, waits for live frames, and returns the image size.
// The time that counts runs from MSG_ENABLEDS to the answer of the first
// DAT_IMAGEINFO: what an application waits before it can transfer, the
// camera's open included wherever the source does it.
bool EnableAndStream(DsmSession& session, StandIn* standIn, Timings& t, TW_IMAGEINFO& info, std::string* error) {
    bool enabled = false;
    bool described = false;
    t.enable.push_back(TimeMs([&] {
        enabled = session.Enable(false);
        described = enabled && WaitForTransferReady(session, kAnnounceTimeoutMs, error) &&
                    ReadImageInfo(session, info, error);
    }));
    if (!enabled) {
        *error = session.lastError();
        return false;
    }
    if (!described) return false;
    // The transfers copy live frames, not the one a transfer would fetch itself.
    if (standIn != nullptr) {
        const int start = standIn->Displayed();
        if (!session.PumpMessages(kStreamTimeoutMs,
                                  [&] { return standIn->Displayed() >= start + kFramesBeforeTransfers; })) {
            *error = "the preview shows no frames";
            return false;
        }
    } else {
        session.PumpMessages(2000);
    }
    return ReadImageInfo(session, info, error);
}

bool Disable(DsmSession& session, std::vector<double>& times, std::string* error) {
    bool disabled = false;
    times.push_back(TimeMs([&] { disabled = session.Disable(); }));
    if (!disabled) {
        *error = session.lastError();
        return false;
    }
    // The closing window asks to be closed, once or more; the next enabling must not take that for its answer.
    while (session.WaitForSourceMessage(200) != MSG_NULL) {
    }
    return true;
}

// The stop while the loop waits for a frame, which the library ends: the
// camera is made to send no more frames and the loop to finish the last one.
bool DisableWhileWaiting(DsmSession& session, StandIn* standIn, Timings& t, std::string* error) {
    if (standIn == nullptr) return Disable(session, t.disable, error);
    standIn->api.setFault(0, "stall_after = 0");
    int displayed = standIn->Displayed();
    for (;;) {
        session.PumpMessages(250);
        if (standIn->Displayed() == displayed) break;
        displayed = standIn->Displayed();
    }
    const bool disabled = Disable(session, t.disable, error);
    standIn->api.setFault(0, "stall_after = -1");
    return disabled;
}

// The stop with a library whose frame wait runs its full time whatever the
// stop request: the loop is caught just inside such a wait.
bool DisableWithHangingWait(DsmSession& session, StandIn& standIn, Timings& t, std::string* error) {
    TW_IMAGEINFO info = {};
    if (!EnableAndStream(session, &standIn, t, info, error)) return false;
    const std::string hang = "fetch_hang_ms = " + std::to_string(kHangingWaitMs);
    if (standIn.api.setFault(0, hang.c_str()) != 0) {
        std::vector<double> unused;
        Disable(session, unused, error);
        *error = "the stand-in cannot hold its frame wait (no fetch_hang_ms fault)";
        return false;
    }
    // The frame under way is finished and the next wait begins.
    const int displayed = standIn.Displayed();
    session.PumpMessages(500, [&] { return standIn.Displayed() > displayed; });
    session.PumpMessages(20);
    const bool disabled = Disable(session, t.disableWorst, error);
    standIn.api.setFault(0, "fetch_hang_ms = 0");
    return disabled;
}

bool BenchSize(DsmSession& session, StandIn* standIn, const FrameSize& size, int runs, Checks& checks,
               std::string* error) {
    if (standIn != nullptr && !standIn->Configure(size)) {
        *error = "the stand-in refused the camera configuration";
        return false;
    }
    Timings t;
    // The first open of a size also has the library set its memory aside: the second is the one that counts.
    if (standIn != nullptr) {
        standIn->OpenMs(session.window());
        t.cameraOpen.push_back(standIn->OpenMs(session.window()));
    }
    TW_IMAGEINFO info = {};
    std::vector<uint8_t> source, fileBytes;
    for (int run = 0; run < runs; ++run) {
        if (!EnableAndStream(session, standIn, t, info, error)) return false;
        if (source.empty()) {
            const size_t bytes = 3 * static_cast<size_t>(info.ImageWidth) * static_cast<size_t>(info.ImageLength);
            source = TouchedBlock(bytes, 5);
            fileBytes = TouchedBlock(54 + DibStride(info.ImageWidth) * static_cast<size_t>(info.ImageLength), 6);
        }
        if (!NativeRun(session, source, info, run, t, error) || !AnnounceAgain(session, error) ||
            !MemoryRun(session, source, run, t, error) || !AnnounceAgain(session, error) ||
            !FileRun(session, fileBytes, run, t, error) || !DisableWhileWaiting(session, standIn, t, error))
            return false;
    }
    // Once more, stopping wherever the loop happens to be: in a wait, in the
    // library's processing of a frame or in its painting.
    if (!EnableAndStream(session, standIn, t, info, error) || !Disable(session, t.disableStreaming, error))
        return false;
    if (standIn != nullptr && !DisableWithHangingWait(session, *standIn, t, error)) {
        printf("(%s: stop with a hanging frame wait not measured: %s)\n", SizeName(size.width, size.height).c_str(),
               error->c_str());
        if (session.enabled()) return false;
    }

    const std::string name = SizeName(info.ImageWidth, info.ImageLength);
    const double native = Median(t.native), nativeBase = Median(t.nativeBase);
    const double memory = Median(t.memory), memoryBase = Median(t.memoryBase);
    const double file = Median(t.file), fileBase = Median(t.fileBase);
    const double nativeRatio = MedianRatio(t.native, t.nativeBase);
    const double memoryRatio = MedianRatio(t.memory, t.memoryBase);
    const double fileRatio = MedianRatio(t.file, t.fileBase);
    const double cameraOpen = t.cameraOpen.empty() ? 0 : Median(t.cameraOpen);
    const double enable = Median(t.enable), disable = Median(t.disable);
    printf("%-10s %5d | %8.2f %8.2f %5.2f | %8.2f %8.2f %5.2f | %8.2f %8.2f %6.2f | %7.2f %7.2f %7.2f %7.2f %8s\n",
           name.c_str(), standIn != nullptr ? size.frameRate : 0, native, nativeBase, nativeRatio, memory, memoryBase,
           memoryRatio, file, fileBase, fileRatio, cameraOpen, enable, disable,
           Median(t.disableStreaming),
           t.disableWorst.empty() ? "-" : std::to_string(static_cast<int>(Median(t.disableWorst) + 0.5)).c_str());
    const double wholeTarget = WholeCallTarget(info.ImageWidth, info.ImageLength);
    checks.Add("whole native transfer " + name, nativeRatio, wholeTarget, "x alloc+memcpy");
    checks.Add("whole memory transfer " + name, memoryRatio, wholeTarget, "x alloc+memcpy");
    checks.Add("whole file transfer " + name, fileRatio, kFileTarget, "x WriteFile");
    checks.Add("MSG_ENABLEDS without UI to the first DAT_IMAGEINFO, beyond the camera's open " + name,
               enable - cameraOpen, kEnableTargetMs, "ms");
    checks.Add("MSG_DISABLEDS, the library ends its wait " + name, disable, kDisableTargetMs, "ms");
    checks.Add("MSG_DISABLEDS while streaming " + name, Median(t.disableStreaming), kDisableWorstTargetMs, "ms");
    if (!t.disableWorst.empty())
        checks.Add("MSG_DISABLEDS, the library holds its wait " + name, Median(t.disableWorst),
                   kDisableWorstTargetMs, "ms");
    return true;
}

// Without user interface: from MSG_ENABLEDS to the end of the first native
// transfer, against the camera's own open, 1.5 frame periods (the first frame
// comes a period after the camera starts) and a transfer of a frame already
// there, measured a few frames later in the same enabling.
bool BenchFirstImage(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error) {
    printf("\nthe first image without user interface (ms): MSG_ENABLEDS to the end of the first DAT_IMAGENATIVEXFER,\n"
           "against the camera's own open + %.1f frame periods + a later transfer\n", kFirstImagePeriods);
    printf("%-10s %5s | %8s %8s %8s %8s | %8s = %8s %8s %8s\n", "size", "fps", "cam open", "period", "transfer",
           "limit", "first", "enable", "to info", "transfer");
    for (const FrameSize& size : kFirstImageSizes) {
        if (!standIn.Configure(size)) {
            *error = "the stand-in refused the camera configuration";
            return false;
        }
        standIn.OpenMs(session.window());
        std::vector<double> opens, firsts, transfers, enables, infos, firstTransfers;
        std::vector<double> unused;
        for (int run = 0; run < runs; ++run) {
            opens.push_back(standIn.OpenMs(session.window()));
            TW_IMAGEINFO info = {};
            TW_MEMREF handle = nullptr;
            TW_UINT16 rc = TWRC_FAILURE;
            bool enabled = false;
            const double enableStart = NowMs();
            enabled = session.Enable(false);
            const double enableEnd = NowMs();
            bool described = false;
            if (enabled && WaitForTransferReady(session, kAnnounceTimeoutMs, error))
                described = ReadImageInfo(session, info, error);
            const double infoEnd = NowMs();
            if (described) rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE});
            const double end = NowMs();
            firsts.push_back(end - enableStart);
            enables.push_back(enableEnd - enableStart);
            infos.push_back(infoEnd - enableEnd);
            firstTransfers.push_back(end - infoEnd);
            if (!enabled || rc != TWRC_XFERDONE) {
                if (error->empty()) *error = session.lastError();
                return false;
            }
            GlobalFree(static_cast<HGLOBAL>(handle));
            if (!EndTransfer(session, error) || !AnnounceAgain(session, error)) return false;
            const int start = standIn.Displayed();
            if (!session.PumpMessages(kStreamTimeoutMs, [&] { return standIn.Displayed() >= start + 2; })) {
                *error = "the preview shows no frames";
                return false;
            }
            handle = nullptr;
            transfers.push_back(TimeMs(
                [&] { rc = session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle, {TWRC_XFERDONE}); }));
            if (rc != TWRC_XFERDONE) {
                *error = session.lastError();
                return false;
            }
            GlobalFree(static_cast<HGLOBAL>(handle));
            if (!EndTransfer(session, error) || !Disable(session, unused, error)) return false;
        }
        const double period = 1000.0 / size.frameRate;
        const double limit = Median(opens) + kFirstImagePeriods * period + Median(transfers);
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s %5d | %8.2f %8.2f %8.2f %8.2f | %8.2f   %8.2f %8.2f %8.2f\n", name.c_str(), size.frameRate,
               Median(opens), period, Median(transfers), limit, Median(firsts), Median(enables), Median(infos),
               Median(firstTransfers));
        checks.Add("first image without UI " + name + " at " + std::to_string(size.frameRate) + " fps", Median(firsts),
                   limit, "ms");
    }
    return true;
}

bool ParseRuns(const char* text, int& runs) {
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 1000) return false;
    runs = static_cast<int>(value);
    return true;
}

}  // namespace

int BenchMain(int argc, char** argv) {
    int runs = 0;
    std::string source;
    if (argc < 2 || !ParseRuns(argv[1], runs)) {
        fputs("usage: source_bench N [--source NAME]   (N runs per figure, 1 to 1000)\n", stderr);
        return kExitUsage;
    }
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "--source") == 0 && i + 1 < argc) {
            source = argv[++i];
        } else {
            fprintf(stderr, "source_bench: unexpected argument %s\n", argv[i]);
            return kExitUsage;
        }
    }
    setvbuf(stdout, nullptr, _IONBF, 0);
    PrintMachine(runs);
    Checks checks;
    BenchKernels(runs, checks);
    BenchSpread(runs);

    DsmSession session;
    std::string error;
    TW_IDENTITY found = {};
    if (!session.Load(&error)) {
        fprintf(stderr, "source_bench: loading the Data Source Manager: %s\n", error.c_str());
        return kExitFailure;
    }
    if (!session.OpenManager() || !session.FindSource(source, found) || !session.OpenSource(found)) {
        fprintf(stderr, "source_bench: opening the source: %s\n", session.lastError().c_str());
        return kExitFailure;
    }
    StandIn standIn;
    StandIn* steered = standIn.Load() ? &standIn : nullptr;
    if (!SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, 1)) printf("(CAP_XFERCOUNT not set)\n");

    printf("\nwhole transfers and enabling through the manager (ms, and the median of each run's ratio: native and\n"
           "memory against a global allocation plus a memcpy of the same size, file against WriteFile of its bytes)\n");
    printf("%-10s %5s | %8s %8s %5s | %8s %8s %5s | %8s %8s %6s | %7s %7s %7s %7s %8s\n", "size", "fps", "native",
           "alloc+cp", "x", "memory", "alloc+cp", "x", "file", "write", "x", "cam open", "to info", "disable",
           "stream", "held");
    const size_t sizeCount = steered != nullptr ? sizeof kSizes / sizeof kSizes[0] : 1;
    for (size_t i = 0; i < sizeCount; ++i) {
        if (!BenchSize(session, steered, kSizes[i], runs, checks, &error)) {
            fprintf(stderr, "source_bench: bench at %s: %s\n", SizeName(kSizes[i].width, kSizes[i].height).c_str(),
                    error.c_str());
            return kExitFailure;
        }
    }
    if (steered != nullptr && !BenchFirstImage(session, *steered, runs, checks, &error)) {
        fprintf(stderr, "source_bench: bench of the first image: %s\n", error.c_str());
        return kExitFailure;
    }
    checks.Print();
    return kExitOk;
}

int main(int argc, char** argv) { return BenchMain(argc, argv); }
