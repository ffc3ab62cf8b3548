#include "transfer_bench.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_machine.h"
#include "bench_timing.h"
#include "image_transfer.h"
#include "session_steps.h"

namespace {

constexpr int kFramesBeforeTransfers = 3;
// Where the frame wait of the capture loop is not ended by the stop request.
constexpr int kHangingWaitMs = 1000;

// Whole native and memory transfers against an allocation plus a one-thread
// memcpy, on 4 processors or more: the largest frame, and the others.
constexpr double kWholeCallTargetLargest = 0.5;
constexpr double kWholeCallTargetSmaller = 0.7;
constexpr int kProcessorsForSpreadTargets = 4;
// With fewer processors, no slower than the one-thread copy was.
constexpr double kWholeCallTargetFewProcessors = 1.15;
constexpr double kFileTarget = 1.5;  // x writing the same bytes with WriteFile alone
constexpr double kEnableTargetMs = 100;
constexpr double kDisableTargetMs = 100;
constexpr double kDisableWorstTargetMs = 1100;

double WholeCallTarget(int width, int height) {
    if (Processors() < kProcessorsForSpreadTargets) return kWholeCallTargetFewProcessors;
    return static_cast<int64_t>(width) * height >= int64_t{5472} * 3648 ? kWholeCallTargetLargest
                                                                          : kWholeCallTargetSmaller;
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

}  // namespace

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

bool BenchTransfers(DsmSession& session, StandIn* standIn, int runs, Checks& checks, std::string* error) {
    printf("\nwhole transfers and enabling through the manager (ms, and the median of each run's ratio: native and\n"
           "memory against a global allocation plus a memcpy of the same size, file against WriteFile of its bytes)\n");
    printf("%-10s %5s | %8s %8s %5s | %8s %8s %5s | %8s %8s %6s | %7s %7s %7s %7s %8s\n", "size", "fps", "native",
           "alloc+cp", "x", "memory", "alloc+cp", "x", "file", "write", "x", "cam open", "to info", "disable",
           "stream", "held");
    const size_t sizeCount = standIn != nullptr ? sizeof kSizes / sizeof kSizes[0] : 1;
    for (size_t i = 0; i < sizeCount; ++i) {
        if (!BenchSize(session, standIn, kSizes[i], runs, checks, error)) {
            *error = "bench at " + SizeName(kSizes[i].width, kSizes[i].height) + ": " + *error;
            return false;
        }
    }
    return true;
}
