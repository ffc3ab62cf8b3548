#include "result_box.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kOption[] = "--result-box";
constexpr char kWritten[] = "image written to ";
constexpr size_t kMostShown = 3000;

// One of standard output and standard error, drawn through a pipe whose
// reader passes the text on to where it went before and keeps a copy.
struct Stream {
    int fd = -1;
    int before = -1;  // where the text went before, -1 when nowhere
    int readEnd = -1;
    HANDLE reader = nullptr;
    std::string text;

    static DWORD WINAPI Read(void* self) {
        auto* stream = static_cast<Stream*>(self);
        char buffer[4096];
        int read = 0;
        while ((read = _read(stream->readEnd, buffer, sizeof buffer)) > 0) {
            stream->text.append(buffer, static_cast<size_t>(read));
            if (stream->before >= 0) _write(stream->before, buffer, static_cast<unsigned>(read));
        }
        return 0;
    }

    void Start(int which) {
        int ends[2];
        if (_pipe(ends, 4096, _O_BINARY | _O_NOINHERIT) != 0) return;
        fd = which;
        before = _dup(fd);
        _dup2(ends[1], fd);
        _close(ends[1]);
        readEnd = ends[0];
        reader = CreateThread(nullptr, 0, &Stream::Read, this, 0, nullptr);
    }

    // Puts the stream back; the reader ends with the pipe's last writer.
    void Stop() {
        if (fd < 0) return;
        if (before >= 0)
            _dup2(before, fd);
        else
            _close(fd);
        if (reader != nullptr) {
            WaitForSingleObject(reader, 2000);
            CloseHandle(reader);
        }
        _close(readEnd);
        if (before >= 0) _close(before);
        fd = -1;
    }
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, size_t from = 0) {
    std::string text;
    for (size_t i = from; i < lines.size(); ++i) text += (text.empty() ? "" : "\n") + lines[i];
    return text.size() > kMostShown ? text.substr(0, kMostShown) + "..." : text;
}

}  // namespace

struct ResultBox::Capture {
    Stream output, errors;
};

ResultBox::ResultBox(int& argc, char** argv) {
    bool wanted = false;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && strcmp(argv[i], kOption) == 0)
            wanted = true;
        else
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    if (!wanted) return;
    capture_ = new Capture;
    capture_->output.Start(1);
    capture_->errors.Start(2);
}

ResultBox::~ResultBox() {
    if (capture_ == nullptr) return;
    fflush(stdout);
    fflush(stderr);
    capture_->output.Stop();
    capture_->errors.Stop();
    const std::vector<std::string> printed = Lines(capture_->output.text);
    const std::vector<std::string> errors = Lines(capture_->errors.text);
    std::vector<std::string> written;
    for (const std::string& line : printed)
        if (line.compare(0, sizeof kWritten - 1, kWritten) == 0) written.push_back(line);
    std::string text;
    UINT icon = MB_ICONINFORMATION;
    if (!errors.empty()) {
        icon = MB_ICONERROR;
        text = Joined(errors);
        if (!written.empty()) text += "\n\n" + Joined(written);
    } else if (!written.empty()) {
        text = Joined(written);
    } else if (printed.empty()) {
        text = "twapp printed nothing";
    } else {
        text = Joined(printed, printed.size() > 20 ? printed.size() - 20 : 0);
    }
    MessageBoxA(nullptr, text.c_str(), "twapp", MB_OK | icon | MB_SETFOREGROUND);
    delete capture_;
}
