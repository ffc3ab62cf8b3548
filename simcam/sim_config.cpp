#include "sim_config.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "test_pattern.h"

namespace {

// Counts the terminator, so a line may hold at most 511 characters before its newline.
constexpr int kMaxLine = 512;

bool Equals(const char* a, const char* b) { return strcmp(a, b) == 0; }

// Trims in place: writes a terminator after the last kept character and returns a pointer into the
// same buffer. Dropping '\r' lets text with CRLF line ends parse like text with bare newlines.
char* Trim(char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    char* end = text + strlen(text);
    while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r')) --end;
    *end = '\0';
    return text;
}

// Accepts a whole decimal number from low to high, both included; `*value` is written only on
// success, so a refused setting keeps its former value.
bool ReadInt(const char* text, long low, long high, int* value) {
    // Without this test an empty text would pass as 0, because strtol stops at once on the
    // terminator and reports no error.
    if (*text == '\0') return false;
    char* end = nullptr;
    // strtol leaves errno alone on success, so an old error must be cleared first. The check
    // matters because long has 32 bits on Windows: 99999999999 comes back clamped to LONG_MAX,
    // which equals INT_MAX and would pass a range that ends there.
    errno = 0;
    long parsed = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
    *value = static_cast<int>(parsed);
    return true;
}

bool ReadBool(const char* text, bool* value) {
    if (Equals(text, "on") || Equals(text, "1") || Equals(text, "yes") || Equals(text, "true")) {
        *value = true;
        return true;
    }
    if (Equals(text, "off") || Equals(text, "0") || Equals(text, "no") || Equals(text, "false")) {
        *value = false;
        return true;
    }
    return false;
}

// "WxH" with both sides within what the test pattern and the library allow.
bool ReadSize(const char* text, FrameSize* size) {
    char buffer[64];
    if (strlen(text) >= sizeof buffer) return false;
    strcpy(buffer, text);
    // Splits at the first separator; a second one, as in "640x480x2", stays in the height text and
    // makes ReadInt refuse it. Both halves are trimmed, so "640 x 480" is read too where the
    // caller passes the value whole.
    char* cross = strpbrk(buffer, "xX*");
    if (cross == nullptr) return false;
    *cross = '\0';
    FrameSize parsed;
    if (!ReadInt(Trim(buffer), test_pattern::kMinWidth, kMaxFrameSide, &parsed.width)) return false;
    if (!ReadInt(Trim(cross + 1), test_pattern::kMinHeight, kMaxFrameSide, &parsed.height)) return false;
    *size = parsed;
    return true;
}

bool Fits(FrameSize inner, FrameSize outer) { return inner.width <= outer.width && inner.height <= outer.height; }

// The next word of `*cursor` (separated by blanks), or null at the end.
char* NextWord(char** cursor) {
    char* p = *cursor;
    while (*p == ' ' || *p == '\t') ++p;
    // The cursor is not moved at the end of the text, so further calls keep answering null.
    if (*p == '\0') return nullptr;
    char* word = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
    // Steps past the terminator it writes, so the next call starts behind this word; at the end of
    // the text the cursor stays on the final terminator.
    if (*p != '\0') *p++ = '\0';
    *cursor = p;
    return word;
}

// "WxH [binning WxH] [roi WxH]"
bool ReadResolution(const char* text, ResolutionConfig* resolution) {
    // NextWord writes terminators into its text, so it works on a copy. ForEachLine admits no line
    // of kMaxLine characters or more, so a value from there is not cut short.
    char buffer[kMaxLine];
    snprintf(buffer, sizeof buffer, "%s", text);
    char* cursor = buffer;
    ResolutionConfig parsed;
    char* word = NextWord(&cursor);
    if (word == nullptr || !ReadSize(word, &parsed.size)) return false;
    while ((word = NextWord(&cursor)) != nullptr) {
        FrameSize* target = Equals(word, "binning") ? &parsed.binning : Equals(word, "roi") ? &parsed.roi : nullptr;
        char* value = NextWord(&cursor);
        // Refuses an unknown word, a word without its size, and a second "binning" or "roi": a
        // width other than 0 shows that the target was already filled.
        if (target == nullptr || value == nullptr || target->width != 0 || !ReadSize(value, target)) return false;
        // Neither part may exceed the full size on either side: "640x480 roi 640x480" passes,
        // "640x480 roi 320x600" does not.
        if (!Fits(*target, parsed.size)) return false;
    }
    *resolution = parsed;
    return true;
}

template <size_t N>
bool ReadText(const char* text, char (&field)[N]) {
    size_t length = strlen(text);
    // One byte is kept for the terminator, so a 32-byte field takes 1 to 31 characters. Longer
    // text is refused, not cut.
    if (length == 0 || length >= N) return false;
    memset(field, 0, N);
    memcpy(field, text, length);
    return true;
}

// Serial numbers name kernel objects: letters, digits, '.', '-' and '_' only.
bool ReadSerial(const char* text, char (&field)[32]) {
    for (const char* p = text; *p != '\0'; ++p) {
        bool allowed = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '.' ||
                       *p == '-' || *p == '_';
        if (!allowed) return false;
    }
    // An empty serial passes the loop above and is refused here, as is one that is too long.
    return ReadText(text, field);
}

bool ApplyCameraFault(const char* key, const char* value, CameraFaults* faults) {
    if (Equals(key, "init_status")) return ReadInt(value, INT_MIN, INT_MAX, &faults->initStatus);
    if (Equals(key, "init_ms")) return ReadInt(value, 0, 60000, &faults->initMs);
    if (Equals(key, "resolution_status")) return ReadInt(value, INT_MIN, INT_MAX, &faults->resolutionStatus);
    if (Equals(key, "process_status")) return ReadInt(value, INT_MIN, INT_MAX, &faults->processStatus);
    if (Equals(key, "settings_status")) return ReadInt(value, INT_MIN, INT_MAX, &faults->settingsStatus);
    if (Equals(key, "stall_after")) return ReadInt(value, -1, INT_MAX, &faults->stallAfter);
    if (Equals(key, "remove_after")) return ReadInt(value, -1, INT_MAX, &faults->removeAfter);
    if (Equals(key, "fetch_hang_ms")) return ReadInt(value, 0, 60000, &faults->fetchHangMs);
    if (Equals(key, "report_size_only")) return ReadBool(value, &faults->reportSizeOnly);
    if (Equals(key, "oversize")) {
        if (Equals(value, "off")) {
            faults->oversize = FrameSize{};
            return true;
        }
        return ReadSize(value, &faults->oversize);
    }
    return false;
}

bool ApplyLibraryFault(const char* key, const char* value, LibraryFaults* faults) {
    if (Equals(key, "enumerate_status")) return ReadInt(value, INT_MIN, INT_MAX, &faults->enumerateStatus);
    if (Equals(key, "enumerate_limit")) return ReadInt(value, -1, kMaxCameras, &faults->enumerateLimit);
    if (Equals(key, "start_ms")) return ReadInt(value, 0, 60000, &faults->startMs);
    return false;
}

// What the checks at the end of a camera section need to know about its lines. Line numbers start
// at 1, so 0 means the setting was not given.
struct SectionState {
    bool explicitResolutions = false;
    int defaultLine = 0;
    int serialLine = 0;
    int headerLine = 0;
};

bool ApplyCameraSetting(const char* key, const char* value, CameraConfig* camera, SectionState* state, int line) {
    if (Equals(key, "series")) return ReadText(value, camera->series);
    if (Equals(key, "product")) return ReadText(value, camera->product);
    if (Equals(key, "friendly")) return ReadText(value, camera->friendly);
    if (Equals(key, "version")) return ReadText(value, camera->version);
    if (Equals(key, "sensor")) return ReadText(value, camera->sensor);
    if (Equals(key, "port")) return ReadText(value, camera->port);
    if (Equals(key, "serial")) {
        state->serialLine = line;
        return ReadSerial(value, camera->serial);
    }
    if (Equals(key, "frame_rate")) return ReadInt(value, 1, 240, &camera->frameRate);
    if (Equals(key, "resolution")) {
        // The first resolution line of a section drops the default list and later ones append, so
        // a section with two such lines ends with two resolutions, not six.
        if (!state->explicitResolutions) camera->resolutionCount = 0;
        state->explicitResolutions = true;
        if (camera->resolutionCount == kMaxResolutions) return false;
        return ReadResolution(value, &camera->resolutions[camera->resolutionCount++]);
    }
    if (Equals(key, "default_resolution")) {
        state->defaultLine = line;
        return ReadInt(value, 0, kMaxResolutions - 1, &camera->defaultResolution);
    }
    if (Equals(key, "largest")) return ReadSize(value, &camera->largest);
    if (Equals(key, "exposure")) return ReadInt(value, kMinExposure, kMaxExposure, &camera->exposure);
    if (Equals(key, "cross_line")) return ReadBool(value, &camera->crossLine);
    return ApplyCameraFault(key, value, &camera->faults);
}

// Checks that need the whole section; returns the line to blame, or 0.
int FinishCamera(const SimConfig& config, int index, const SectionState& state) {
    const CameraConfig& camera = config.cameras[index];
    // A section always has at least one resolution, so index 0 passes; a failure here means a
    // default_resolution line was read and its number is set. Checking at the end lets that line
    // stand before the resolution lines it refers to.
    if (camera.defaultResolution >= camera.resolutionCount) return state.defaultLine;
    // Comparing with earlier cameras is enough, as each camera is checked when its own section
    // ends. A default serial can clash too: if the first camera is given SIM0002, the second,
    // having no serial line, is blamed at its header.
    for (int i = 0; i < index; ++i)
        if (Equals(config.cameras[i].serial, camera.serial))
            return state.serialLine ? state.serialLine : state.headerLine;
    return 0;
}

// Calls `header(name, line)` for every "[name]" line and `apply(key, value,
// line)` for every setting line. Each answers 0, or the line to blame for a
// refusal, which ends the walk. Returns 0 or the line blamed.
template <typename Header, typename Apply>
int ForEachLine(const char* text, Header header, Apply apply) {
    int line = 0;
    const char* cursor = text;
    while (*cursor != '\0') {
        ++line;
        // The last line may lack a newline; its length then runs to the end of the text and the
        // cursor lands on the terminator, which ends the loop.
        const char* end = strchr(cursor, '\n');
        size_t length = end ? static_cast<size_t>(end - cursor) : strlen(cursor);
        if (length >= kMaxLine) return line;
        char buffer[kMaxLine];
        memcpy(buffer, cursor, length);
        buffer[length] = '\0';
        cursor = end ? end + 1 : cursor + length;
        char* content = Trim(buffer);
        // Comments are recognised only at the start of a line; a '#' after a value is part of that
        // value.
        if (*content == '\0' || *content == '#' || *content == ';') continue;
        int blame = 0;
        if (*content == '[') {
            size_t last = strlen(content) - 1;
            // A lone "[" is refused here as well, since its last character is the "[" itself.
            if (content[last] != ']') return line;
            content[last] = '\0';
            blame = header(Trim(content + 1), line);
        } else {
            // Splits at the first '=', so a value may contain further ones.
            char* equals = strchr(content, '=');
            if (equals == nullptr) return line;
            *equals = '\0';
            blame = apply(Trim(content), Trim(equals + 1), line);
        }
        if (blame != 0) return blame;
    }
    return 0;
}

int Refused(bool accepted, int line) { return accepted ? 0 : line; }

// Unlike ReadText, cuts text that is too long instead of refusing it.
void CopyText(char* field, size_t size, const char* text) {
    memset(field, 0, size);
    snprintf(field, size, "%s", text);
}

}  // namespace

// Clears the camera first, so the resolutions are appended from 0. The serial follows the
// position, SIM0001 for index 0, which keeps default serials distinct.
void DefaultCamera(CameraConfig* camera, int index) {
    *camera = CameraConfig{};
    CopyText(camera->series, sizeof camera->series, "VX");
    CopyText(camera->product, sizeof camera->product, "VX-1280C");
    CopyText(camera->friendly, sizeof camera->friendly, "Vexelor VX-1280C");
    CopyText(camera->version, sizeof camera->version, "1.0.0");
    CopyText(camera->sensor, sizeof camera->sensor, "CMOS Color");
    CopyText(camera->port, sizeof camera->port, "USB3.0");
    char serial[32];
    snprintf(serial, sizeof serial, "SIM%04d", index + 1);
    CopyText(camera->serial, sizeof camera->serial, serial);
    camera->frameRate = 30;
    const FrameSize sizes[] = {{1280, 960}, {1024, 768}, {640, 480}, {320, 240}};
    for (const FrameSize& size : sizes) camera->resolutions[camera->resolutionCount++].size = size;
}

int ParseSimConfig(const char* text, SimConfig* config) {
    *config = SimConfig{};
    if (text == nullptr) return 0;
    enum class Section { None, Library, Camera } section = Section::None;
    SectionState state;
    auto finish = [&]() {
        return section == Section::Camera ? FinishCamera(*config, config->cameraCount - 1, state) : 0;
    };
    auto header = [&](const char* name, int line) {
        // Must run before cameraCount grows, because finish looks at the last camera. The line
        // returned may therefore lie above the header being read.
        if (int blame = finish()) return blame;
        if (Equals(name, "library")) {
            section = Section::Library;
            return 0;
        }
        if (!Equals(name, "camera") || config->cameraCount == kMaxCameras) return line;
        DefaultCamera(&config->cameras[config->cameraCount], config->cameraCount);
        ++config->cameraCount;
        section = Section::Camera;
        state = SectionState{};
        state.headerLine = line;
        return 0;
    };
    auto apply = [&](const char* key, const char* value, int line) {
        if (section == Section::Library) return Refused(ApplyLibraryFault(key, value, &config->library), line);
        if (section == Section::Camera)
            return Refused(ApplyCameraSetting(key, value, &config->cameras[config->cameraCount - 1], &state, line),
                           line);
        // A setting ahead of the first header belongs to no section and is refused.
        return line;
    };
    int bad = ForEachLine(text, header, apply);
    // No header follows the last section, so its checks run here.
    if (bad == 0) bad = finish();
    if (bad != 0) *config = SimConfig{};
    return bad;
}

namespace {

// Fault lines have no sections; they apply all together or not at all.
template <typename Faults>
int ParseFaults(const char* text, Faults* faults, bool (*apply)(const char*, const char*, Faults*)) {
    if (text == nullptr) return 1;
    // Works on a copy of the current faults, so keys the text does not mention keep their values.
    Faults parsed = *faults;
    int bad = ForEachLine(
        text, [](const char*, int line) { return line; },
        [&](const char* key, const char* value, int line) { return Refused(apply(key, value, &parsed), line); });
    if (bad == 0) *faults = parsed;
    return bad;
}

}  // namespace

int ParseCameraFaults(const char* text, CameraFaults* faults) { return ParseFaults(text, faults, ApplyCameraFault); }

int ParseLibraryFaults(const char* text, LibraryFaults* faults) { return ParseFaults(text, faults, ApplyLibraryFault); }

FrameSize DeliveredSize(const ResolutionConfig& resolution) {
    if (resolution.roi.width > 0) return resolution.roi;
    if (resolution.binning.width > 0) return resolution.binning;
    return resolution.size;
}

// Takes the maximum of each side separately, so the result need not be one of the resolutions:
// 1280 x 720 and 1024 x 768 give 1280 x 768.
FrameSize AdvertisedLargest(const CameraConfig& camera) {
    if (camera.largest.width > 0) return camera.largest;
    FrameSize largest;
    for (int i = 0; i < camera.resolutionCount; ++i) {
        const FrameSize& size = camera.resolutions[i].size;
        if (size.width > largest.width) largest.width = size.width;
        if (size.height > largest.height) largest.height = size.height;
    }
    return largest;
}
