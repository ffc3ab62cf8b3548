#include "child_process.h"

#include <tlhelp32.h>

#include <set>

#include "wide_text.h"

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void reset() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = nullptr;
    }

private:
    HANDLE handle_;
};

DWORD ActiveProcesses(HANDLE job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting,
                                   nullptr))
        return 0;
    return accounting.ActiveProcesses;
}

// The image names of the processes in the job, for failure messages.
std::string ProgramsIn(HANDLE job) {
    struct {
        JOBOBJECT_BASIC_PROCESS_ID_LIST list;
        ULONG_PTR more[63];
    } ids = {};
    ids.list.NumberOfAssignedProcesses = 64;
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids, nullptr)) return "?";
    std::set<DWORD> inJob;
    for (DWORD i = 0; i < ids.list.NumberOfProcessIdsInList; ++i)
        inJob.insert(static_cast<DWORD>(ids.list.ProcessIdList[i]));
    std::string names;
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (inJob.count(entry.th32ProcessID) != 0) names += Utf8(entry.szExeFile) + " ";
    return names;
}

// Reads the pipe to its end on a thread of its own, so that a child that
// writes more than the pipe holds never blocks.
struct OutputReader {
    HANDLE pipe = nullptr;
    std::string text;

    static DWORD WINAPI Run(void* self) {
        auto* reader = static_cast<OutputReader*>(self);
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(reader->pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
            reader->text.append(buffer, read);
        return 0;
    }
};

// A started process whose standard output and error go to a pipe read by a
// thread of its own.
struct Started {
    Handle process, thread, readEnd, readerThread;
    OutputReader reader;
    DWORD processId = 0;

    // Suspended, so that the caller can put it in a job before it starts anything.
    bool Start(const std::string& commandLine) {
        SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
        Handle writeEnd;
        if (!CreatePipe(readEnd.out(), writeEnd.out(), &inheritable, 0)) return false;
        SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd.get();
        startup.hStdError = writeEnd.get();
        PROCESS_INFORMATION info = {};
        std::wstring command = Wide(commandLine);
        if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr,
                            &startup, &info))
            return false;
        *process.out() = info.hProcess;
        *thread.out() = info.hThread;
        processId = info.dwProcessId;
        // Only the children hold the write end from now on: the reader ends with the last of them.
        writeEnd.reset();
        reader.pipe = readEnd.get();
        *readerThread.out() = CreateThread(nullptr, 0, &OutputReader::Run, &reader, 0, nullptr);
        return true;
    }

    ~Started() {
        // The reader writes into this record until the last writer has gone.
        if (readerThread.get() != nullptr && WaitForSingleObject(readerThread.get(), 5000) == WAIT_TIMEOUT)
            TerminateThread(readerThread.get(), 1);
    }

    std::string Output() {
        if (readerThread.get() != nullptr) WaitForSingleObject(readerThread.get(), 5000);
        return reader.text;
    }
};

}  // namespace

ChildResult RunToEnd(const std::string& commandLine, DWORD timeoutMs) {
    ChildResult result;
    // Wine starts the process behind the desktop window for the first program
    // that needs it, and keeps it running: started from here, it is not one of
    // the job's processes, which would then never end.
    GetDesktopWindow();
    Handle job(CreateJobObjectW(nullptr, nullptr));
    Started child;
    if (job.get() == nullptr || !child.Start(commandLine)) return result;
    AssignProcessToJobObject(job.get(), child.process.get());
    ResumeThread(child.thread.get());
    result.started = true;

    const DWORD start = GetTickCount();
    const auto remaining = [&]() {
        const DWORD elapsed = GetTickCount() - start;
        return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    };
    result.finished = WaitForSingleObject(child.process.get(), remaining()) == WAIT_OBJECT_0;
    GetExitCodeProcess(child.process.get(), &result.exitCode);
    while (result.finished && ActiveProcesses(job.get()) > 0) {
        if (remaining() == 0) result.finished = false;
        Sleep(50);
    }
    if (!result.finished) {
        result.leftRunning = ProgramsIn(job.get());
        TerminateJobObject(job.get(), 1);
    }
    result.output = child.Output();
    return result;
}

std::string Describe(const std::string& commandLine, const ChildResult& result) {
    std::string text = commandLine + ": ";
    if (!result.started)
        text += "did not start";
    else if (!result.finished)
        text += "did not end in time; still running: " + result.leftRunning;
    else
        text += "exit code " + std::to_string(result.exitCode);
    if (!result.output.empty()) text += "\n" + result.output;
    return text;
}

struct RunningChild::State {
    Started child;
    bool started = false;
};

RunningChild::RunningChild(const std::string& commandLine) : state_(new State) {
    GetDesktopWindow();
    state_->started = state_->child.Start(commandLine);
    if (state_->started) ResumeThread(state_->child.thread.get());
}

RunningChild::~RunningChild() {
    if (state_->started && WaitForSingleObject(state_->child.process.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(state_->child.process.get(), 1);
        WaitForSingleObject(state_->child.process.get(), 5000);
    }
}

bool RunningChild::started() const { return state_->started; }
DWORD RunningChild::processId() const { return state_->child.processId; }
HANDLE RunningChild::process() const { return state_->child.process.get(); }

bool RunningChild::WaitForEnd(DWORD timeoutMs, ChildResult& result) {
    result.started = state_->started;
    result.finished = state_->started && WaitForSingleObject(process(), timeoutMs) == WAIT_OBJECT_0;
    if (!result.finished) return false;
    GetExitCodeProcess(process(), &result.exitCode);
    result.output = state_->child.Output();
    return true;
}
