#include "child_process.h"

#include <tlhelp32.h>

#include <set>

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() {
        if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE get() const { return handle_; }
    HANDLE* out() { return &handle_; }
    void reset() {
        if (handle_ != nullptr) CloseHandle(handle_);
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
    PROCESSENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry))
        if (inJob.count(entry.th32ProcessID) != 0) names += std::string(entry.szExeFile) + " ";
    return names;
}

// Reads the pipe to its end on a thread of its own, so that a child that
// writes more than the pipe holds never blocks.
struct OutputReader {
    HANDLE pipe;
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

}  // namespace

ChildResult RunToEnd(const std::string& commandLine, DWORD timeoutMs) {
    ChildResult result;
    // Wine starts the process behind the desktop window for the first program
    // that needs it, and keeps it running: started from here, it is not one of
    // the job's processes, which would then never end.
    GetDesktopWindow();
    Handle job(CreateJobObjectA(nullptr, nullptr));
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    Handle readEnd, writeEnd;
    if (job.get() == nullptr || !CreatePipe(readEnd.out(), writeEnd.out(), &inheritable, 0)) return result;
    SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd.get();
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION process = {};
    std::string command = commandLine;
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                        &process))
        return result;
    Handle processHandle(process.hProcess), threadHandle(process.hThread);
    AssignProcessToJobObject(job.get(), process.hProcess);
    ResumeThread(process.hThread);
    result.started = true;
    // Only the children hold the write end from now on: the reader ends with the last of them.
    writeEnd.reset();
    OutputReader reader{readEnd.get(), {}};
    Handle readerThread(CreateThread(nullptr, 0, &OutputReader::Run, &reader, 0, nullptr));

    const DWORD start = GetTickCount();
    const auto remaining = [&]() {
        const DWORD elapsed = GetTickCount() - start;
        return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
    };
    result.finished = WaitForSingleObject(process.hProcess, remaining()) == WAIT_OBJECT_0;
    GetExitCodeProcess(process.hProcess, &result.exitCode);
    while (result.finished && ActiveProcesses(job.get()) > 0) {
        if (remaining() == 0) result.finished = false;
        Sleep(50);
    }
    if (!result.finished) {
        result.leftRunning = ProgramsIn(job.get());
        TerminateJobObject(job.get(), 1);
    }
    if (readerThread.get() != nullptr) WaitForSingleObject(readerThread.get(), 5000);
    result.output = reader.text;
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
