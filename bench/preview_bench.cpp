#include "preview_bench.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench_frames.h"
#include "bench_timing.h"
#include "resources/resource_ids.h"
#include "session_steps.h"

namespace {

constexpr double kFirstPaintPeriods = 1.5;
constexpr double kFirstPaintSlackMs = 5;
const FrameSize kPaintSizes[] = {{1280, 960, 30}, {1280, 960, 60}};

// FALSE leaves each message to the dialog manager's default handling, so the time measured is that
// of the template and its controls, with none of the source's own setup in it.
INT_PTR CALLBACK NoInitialisation(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// The source's module, under its own name or under the one wine's manager looks for.
HMODULE SourceModule() {
    for (const wchar_t* name : {L"vexelor.ds", L"sane.ds"}) {
        // GetModuleHandleW only finds a module already loaded and adds no reference to it. The
        // export check passes over a module that has the name but is no data source.
        HMODULE module = GetModuleHandleW(name);
        if (module != nullptr && GetProcAddress(module, "DS_Entry") != nullptr) return module;
    }
    return nullptr;
}

// The preview dialog's creation alone, from the source's own template, shown.
double DialogAloneMs(HWND parent) {
    HMODULE source = SourceModule();
    if (source == nullptr) return -1;
    HWND dialog = nullptr;
    // Creation and showing are timed together; DestroyWindow comes after the clock has stopped.
    const double ms = TimeMs([&] {
        dialog = CreateDialogParamW(source, MAKEINTRESOURCEW(IDD_PREVIEW_EN), parent, NoInitialisation, 0);
        if (dialog != nullptr) ShowWindow(dialog, SW_SHOW);
    });
    if (dialog == nullptr) return -1;
    DestroyWindow(dialog);
    return ms;
}

}  // namespace

// The camera opens while the dialog is built: the first frame is painted a
// frame or so after the later of the two, each measured alone in the same run.
bool BenchPreviewPaint(DsmSession& session, StandIn& standIn, int runs, Checks& checks, std::string* error) {
    printf("\nwith the user interface (ms): MSG_ENABLEDS to the first frame painted in the preview, against the "
           "later of\nthe camera's own open and the dialog's creation alone + %.1f frame periods + %.0f ms\n",
           kFirstPaintPeriods, kFirstPaintSlackMs);
    printf("%-10s %5s | %8s %8s %8s %8s | %8s\n", "size", "fps", "cam open", "dialog", "period", "limit", "painted");
    for (const FrameSize& size : kPaintSizes) {
        if (!standIn.Configure(size)) {
            *error = "the stand-in refused the camera configuration";
            return false;
        }
        standIn.Measure(session.window());
        if (DialogAloneMs(session.window()) < 0) {
            *error = "the source's preview template cannot be made alone";
            return false;
        }
        std::vector<double> opens, dialogs, painted, unused;
        for (int run = 0; run < runs; ++run) {
            opens.push_back(standIn.Measure(session.window()).openMs);
            dialogs.push_back(DialogAloneMs(session.window()));
            // The count is read before enabling, so a frame painted while Enable is still running
            // counts as the first one.
            const int before = standIn.Displayed();
            const double start = NowMs();
            if (!session.Enable(true)) {
                *error = session.lastError();
                return false;
            }
            if (!session.PumpMessages(kStreamTimeoutMs, [&] { return standIn.Displayed() > before; })) {
                *error = "the preview paints no frame";
                return false;
            }
            painted.push_back(NowMs() - start);
            if (!Disable(session, unused, error)) return false;
        }
        const double period = 1000.0 / size.frameRate;
        const double later = std::max(Median(opens), Median(dialogs));
        // With medians of 80 ms for the camera and 30 ms for the dialog at 60 fps, the limit is 80
        // + 1.5 * 16.67 + 5 = 110 ms.
        const double limit = later + kFirstPaintPeriods * period + kFirstPaintSlackMs;
        const std::string name = SizeName(size.width, size.height);
        printf("%-10s %5d | %8.2f %8.2f %8.2f %8.2f | %8.2f\n", name.c_str(), size.frameRate, Median(opens),
               Median(dialogs), period, limit, Median(painted));
        checks.Add("first frame painted with UI " + name + " at " + std::to_string(size.frameRate) + " fps",
                   Median(painted), limit, "ms");
    }
    return true;
}
