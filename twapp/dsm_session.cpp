/*
 * Drives a TWAIN source from the application's side by passing triplets to the DSM_Entry function
 * of a loaded manager. The calls build on each other: Load, OpenManager, OpenSource and Enable,
 * then Disable, CloseSource and CloseManager on the way back, with flags recording how far the
 * session got. Source and Manager wrap the raw calls and turn a result the caller did not accept
 * into a recorded failure with its text. Announcements come in through the message loop or the
 * registered callback; both leave them in announced_, where WaitForSourceMessage collects them.
 */
#include "dsm_session.h"

#include "twain_names.h"
#include "window_advice.h"

namespace {

const char kWindowClass[] = "VexelorTwainSession";
// While the loop waits for the source, a timer keeps messages coming so that
// notifications the manager holds back until the next MSG_PROCESSEVENT are
// collected even when the application has no input of its own.
constexpr UINT_PTR kPumpTimer = 1;
constexpr UINT kPumpIntervalMs = 50;
constexpr TW_UINT16 kLanguageEnglishUsa = 13;
constexpr TW_UINT16 kCountryUsa = 1;

// A second session in the same process finds the class already there; registering the same name
// again would fail.
bool RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSA windowClass = {};
    if (GetClassInfoA(instance, kWindowClass, &windowClass)) return true;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassA(&windowClass) != 0;
}

// Call it directly after the failing Windows call, since another call in between may replace the
// thread's error code.
std::string LastErrorText(const char* what) { return std::string(what) + " failed, error " + std::to_string(GetLastError()); }

// The session whose callback the manager holds; one per process is enough
// for a tool, and a pointer in RefCon would not survive every manager.
DsmSession* g_callbackSession = nullptr;

}  // namespace

// The names must match exactly, case included. "twaindsm:C:\x.dll" gives Twaindsm with the path
// "C:\x.dll"; a bare "twaindsm:" has no path and is refused. On false, `choice` is left as it was.
bool ParseManagerChoice(const std::string& text, ManagerChoice& choice) {
    const std::string prefix = "twaindsm:";
    if (text == "twain_32") {
        choice = ManagerChoice{ManagerKind::Twain32, ""};
    } else if (text == "twaindsm") {
        choice = ManagerChoice{ManagerKind::Twaindsm, ""};
    } else if (text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0) {
        choice = ManagerChoice{ManagerKind::Twaindsm, text.substr(prefix.size())};
    } else {
        return false;
    }
    return true;
}

// An explicit path wins over the kind; the default names carry no directory, so Windows searches
// for them in its usual order.
std::string LibraryOf(const ManagerChoice& choice) {
    if (!choice.path.empty()) return choice.path;
    return choice.kind == ManagerKind::Twaindsm ? "TWAINDSM.dll" : "twain_32.dll";
}

std::string Describe(const TripletFailure& failure) {
    std::string text = GroupName(failure.dg) + " / " + DataTypeName(failure.dat) + " / " + MessageName(failure.msg) +
                       (failure.toManager ? " to the manager: " : " to the source: ") +
                       ReturnCodeName(failure.returnCode);
    // Without a successful status query the condition code is only the zero it was initialised
    // with, so the text says it is unknown instead of printing it.
    if (failure.statusRead)
        text += ", condition " + ConditionCodeName(failure.conditionCode) + " (" +
                std::to_string(failure.conditionCode) + ")";
    else
        text += ", condition unknown (DAT_STATUS failed)";
    return text;
}

// The Id stays 0 here: the manager assigns it when it is opened and writes it into the session's
// copy, which is then passed with every call.
TW_IDENTITY DefaultApplicationIdentity() {
    TW_IDENTITY identity = {};
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = kLanguageEnglishUsa;
    identity.Version.Country = kCountryUsa;
    SetTwainText(identity.Version.Info, "1.0");
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 9;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    SetTwainText(identity.Manufacturer, "Vexelor");
    SetTwainText(identity.ProductFamily, "Vexelor Tools");
    SetTwainText(identity.ProductName, "twapp");
    return identity;
}

DsmSession::DsmSession(const TW_IDENTITY& application) : application_(application) {}

// Each step needs what the later ones take away: the source must be disabled before it closes, and
// closed before the manager. The window is the parent given to both, so it outlives them, and the
// library goes last because entry_ points into it. A step that fails does not stop the following
// ones.
DsmSession::~DsmSession() {
    if (enabled_) Disable();
    if (sourceOpen_) CloseSource();
    if (managerOpen_) CloseManager();
    if (g_callbackSession == this) g_callbackSession = nullptr;
    if (window_ != nullptr) DestroyWindow(window_);
    if (library_ != nullptr) FreeLibrary(library_);
}

// Each stage runs only when the one before it succeeded, so the error text names the stage that
// failed. The window comes last, which is why its handle alone decides the result.
bool DsmSession::Load(std::string* error, const ManagerChoice& manager) {
    const std::string library = LibraryOf(manager);
    kind_ = manager.kind;
    // The flag has to be in application_ before OpenManager sends MSG_OPENDSM, which is when the
    // manager sees the identity.
    if (kind_ == ManagerKind::Twaindsm) application_.SupportedGroups |= DF_APP2;
    library_ = LoadLibraryA(library.c_str());
    if (library_ == nullptr) {
        SetError(LastErrorText(("LoadLibraryA(\"" + library + "\")").c_str()));
    } else {
        entry_ = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(library_, "DSM_Entry")));
        if (entry_ == nullptr) SetError(library + " has no export DSM_Entry");
    }
    if (entry_ != nullptr) {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        if (RegisterWindowClass(instance))
            window_ = CreateWindowExA(0, kWindowClass, "twapp", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                      320, 240, nullptr, nullptr, instance, nullptr);
        if (window_ == nullptr) {
            // The error text is built before asking for advice, because the calls behind the
            // advice could overwrite the last error code.
            const std::string failure = LastErrorText("creating the session window");
            const std::string advice = SessionWindowAdvice();
            SetError(advice.empty() ? failure : failure + ": " + advice);
        }
    }
    if (error != nullptr) *error = lastError_;
    return window_ != nullptr;
}

// The null destination addresses the triplet to the manager itself; CallSource passes the source's
// identity there instead.
TW_UINT16 DsmSession::CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (entry_ == nullptr) return TWRC_FAILURE;
    return entry_(&application_, nullptr, dg, dat, msg, data);
}

TW_UINT16 DsmSession::CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    if (entry_ == nullptr) return TWRC_FAILURE;
    return entry_(&application_, &source_, dg, dat, msg, data);
}

// Uses the raw call, so a failing query leaves the recorded failure alone. TWCC_BUMMER may
// therefore be the source's own answer or stand for a query that failed.
TW_UINT16 DsmSession::SourceCondition() {
    TW_STATUS status = {};
    if (CallSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return TWCC_BUMMER;
    return status.ConditionCode;
}

TW_UINT16 DsmSession::ManagerCondition() {
    TW_STATUS status = {};
    if (CallManager(DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS) return TWCC_BUMMER;
    return status.ConditionCode;
}

// The status is read before any other triplet is sent, since a later one may replace the condition
// code. It goes through the raw calls: through Source or Manager a failing status query would
// record itself and recurse without end.
void DsmSession::RecordFailure(bool toManager, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc) {
    TripletFailure failure;
    failure.toManager = toManager;
    failure.dg = dg;
    failure.dat = dat;
    failure.msg = msg;
    failure.returnCode = rc;
    TW_STATUS status = {};
    const TW_UINT16 statusResult = toManager ? CallManager(DG_CONTROL, DAT_STATUS, MSG_GET, &status)
                                             : CallSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    failure.statusRead = statusResult == TWRC_SUCCESS;
    failure.conditionCode = status.ConditionCode;
    lastFailure_ = failure;
    SetError(Describe(failure));
}

void DsmSession::SetError(const std::string& error) { lastError_ = error; }

// Results listed in `accepted` leave the last failure and error untouched. ListSources, for
// example, accepts TWRC_ENDOFLIST, so the normal end of a listing is not recorded as a failure.
TW_UINT16 DsmSession::Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                             std::initializer_list<TW_UINT16> accepted) {
    const TW_UINT16 rc = CallSource(dg, dat, msg, data);
    for (TW_UINT16 code : accepted)
        if (rc == code) return rc;
    RecordFailure(false, dg, dat, msg, rc);
    return rc;
}

TW_UINT16 DsmSession::Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                              std::initializer_list<TW_UINT16> accepted) {
    const TW_UINT16 rc = CallManager(dg, dat, msg, data);
    for (TW_UINT16 code : accepted)
        if (rc == code) return rc;
    RecordFailure(true, dg, dat, msg, rc);
    return rc;
}

bool DsmSession::OpenManager() {
    HWND parent = window_;
    managerOpen_ = Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) == TWRC_SUCCESS;
    // Failing to get the entry points does not undo the opening: the manager stays open,
    // managerEntry_ stays null, and the failure is still recorded.
    if (managerOpen_ && kind_ == ManagerKind::Twaindsm) {
        TW_ENTRYPOINT entry = {};
        entry.Size = sizeof entry;
        if (Manager(DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entry) == TWRC_SUCCESS) managerEntry_ = entry;
    }
    return managerOpen_;
}

bool DsmSession::CloseManager() {
    HWND parent = window_;
    if (Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) != TWRC_SUCCESS) return false;
    managerOpen_ = false;
    return true;
}

// An end of list on the very first call is a success with no sources, so callers must tell an
// empty list from a false result.
bool DsmSession::ListSources(std::vector<TW_IDENTITY>& sources) {
    sources.clear();
    TW_UINT16 msg = MSG_GETFIRST;
    for (;;) {
        TW_IDENTITY identity = {};
        const TW_UINT16 rc = Manager(DG_CONTROL, DAT_IDENTITY, msg, &identity, {TWRC_SUCCESS, TWRC_ENDOFLIST});
        if (rc == TWRC_ENDOFLIST) return true;
        if (rc != TWRC_SUCCESS) return false;
        sources.push_back(identity);
        msg = MSG_GETNEXT;
    }
}

bool DsmSession::DefaultSource(TW_IDENTITY& source) {
    source = TW_IDENTITY{};
    return Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source) == TWRC_SUCCESS;
}

bool DsmSession::FindSource(const std::string& name, TW_IDENTITY& found) {
    if (name.empty()) return DefaultSource(found);
    std::vector<TW_IDENTITY> sources;
    if (!ListSources(sources)) return false;
    // The product names of all sources are tried before any family. If the first source has the
    // family "Scan" and the second the product name "Scan", the second is found. Among equal names
    // the first listed wins.
    for (bool byFamily : {false, true})
        for (const TW_IDENTITY& source : sources)
            if (TwainText(byFamily ? source.ProductFamily : source.ProductName) == name) {
                found = source;
                return true;
            }
    SetError("no source named \"" + name + "\" among the " + std::to_string(sources.size()) +
             " the manager lists");
    return false;
}

// The manager fills in a copy, so source_ changes only when the opening succeeds. With callback
// delivery, false can also mean that the source is open but the registration failed; sourceOpen_
// is then true and the source still has to be closed.
bool DsmSession::OpenSource(const TW_IDENTITY& source) {
    TW_IDENTITY opened = source;
    if (Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &opened) != TWRC_SUCCESS) return false;
    source_ = opened;
    sourceOpen_ = true;
    return delivery_ == Delivery::Callback ? RegisterCallback() : true;
}

bool DsmSession::RegisterCallback() {
    TW_CALLBACK callback = {};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&DsmSession::OnSourceMessage);
    callback.RefCon = this;
    // Set before the registration, so that a callback arriving during that call already finds its
    // session.
    g_callbackSession = this;
    callbackRegistered_ = Source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) == TWRC_SUCCESS;
    return callbackRegistered_;
}

TW_UINT16 TW_CALLINGSTYLE DsmSession::OnSourceMessage(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32 dg, TW_UINT16 dat,
                                                      TW_UINT16 msg, TW_MEMREF) {
    if (g_callbackSession == nullptr || dg != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    // Stored before the handler runs, so a handler that looks for the announcement finds it. Other
    // messages reach the handler but are not kept.
    if (msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ) g_callbackSession->announced_ = msg;
    if (g_callbackSession->onAnnouncement_) g_callbackSession->onAnnouncement_(msg);
    return TWRC_SUCCESS;
}

bool DsmSession::CloseSource() {
    TW_IDENTITY closing = source_;
    if (Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &closing) != TWRC_SUCCESS) return false;
    sourceOpen_ = false;
    // The registration ends with the source; the next OpenSource makes a new one if callback
    // delivery is chosen.
    callbackRegistered_ = false;
    return true;
}

bool DsmSession::Enable(bool showUI) {
    TW_USERINTERFACE ui = {};
    ui.ShowUI = showUI ? 1 : 0;
    ui.ModalUI = 0;
    ui.hParent = window_;
    // TWRC_CHECKSTATUS: enabled, but with the source's own interface shown anyway.
    const TW_UINT16 rc = Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui, {TWRC_SUCCESS, TWRC_CHECKSTATUS});
    enabled_ = rc == TWRC_SUCCESS || rc == TWRC_CHECKSTATUS;
    return enabled_;
}

bool DsmSession::Disable() {
    TW_USERINTERFACE ui = {};
    ui.hParent = window_;
    if (Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui) != TWRC_SUCCESS) return false;
    enabled_ = false;
    return true;
}

bool DsmSession::PumpOne(DWORD waitMs) {
    MSG message;
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Nothing is dispatched in this pass. Returning true lets PumpMessages check its condition
        // and the remaining time before the next look at the queue.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, waitMs, QS_ALLINPUT);
        return true;
    }
    if (message.message == WM_QUIT) {
        // The quit message was taken off the queue, so it is posted again for the application's
        // own outer loop to end on.
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
    }
    // TWMessage starts as MSG_NULL, so a message that is not forwarded, or that brings no
    // announcement, leaves an earlier one in announced_ alone.
    TW_EVENT event = {&message, MSG_NULL};
    // A callback session forwards nothing: the source's window must work without it.
    const TW_UINT16 rc = sourceOpen_ && !callbackRegistered_
                             ? CallSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event)
                             : TWRC_NOTDSEVENT;
    // TWRC_DSEVENT means the source has handled the message itself; dispatching it as well would
    // process it twice.
    if (rc != TWRC_DSEVENT) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (event.TWMessage == MSG_XFERREADY || event.TWMessage == MSG_CLOSEDSREQ) announced_ = event.TWMessage;
    return true;
}

bool DsmSession::PumpMessages(DWORD durationMs, const std::function<bool()>& done) {
    const DWORD start = GetTickCount();
    SetTimer(window_, kPumpTimer, kPumpIntervalMs, nullptr);
    bool finished = false;
    for (;;) {
        // Checked before the time, so a condition that already holds succeeds even with a duration
        // of 0.
        if (done && done()) {
            finished = true;
            break;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
        // gives 32. With 300 of 1000 ms elapsed, the next pass waits at most 700.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= durationMs || !PumpOne(durationMs - elapsed)) break;
    }
    KillTimer(window_, kPumpTimer);
    return finished;
}

TW_UINT16 DsmSession::WaitForSourceMessage(DWORD timeoutMs) {
    PumpMessages(timeoutMs, [this] { return announced_ != MSG_NULL; });
    // Taking the announcement clears it, so each is returned once. There is a single slot: if two
    // arrive before this point, the later one is returned.
    const TW_UINT16 announced = announced_;
    announced_ = MSG_NULL;
    return announced;
}
