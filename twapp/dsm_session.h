// The application side of a TWAIN session: a Data Source Manager (wine's
// "twain_32.dll" or the Working Group's "TWAINDSM.dll"), one hidden top-level
// window that owns the session, and at most one open source.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "records/twain_types.h"

// A triplet that did not give the result the caller needed, with the
// condition code DAT_STATUS reported right after it.
struct TripletFailure {
    bool toManager = false;  // sent to the manager rather than to the open source
    TW_UINT32 dg = 0;
    TW_UINT16 dat = 0;
    TW_UINT16 msg = 0;
    TW_UINT16 returnCode = 0;
    TW_UINT16 conditionCode = 0;
    bool statusRead = false;  // false when DAT_STATUS itself failed
};

// "DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET to the source: TWRC_FAILURE, condition TWCC_BADPROTOCOL (9)".
std::string Describe(const TripletFailure& failure);

// The identity this tool presents to the manager.
TW_IDENTITY DefaultApplicationIdentity();

// Which manager the session loads. TWAINDSM sessions present themselves as
// TWAIN 2 applications (DF_APP2), so the manager hands them its entry points.
enum class ManagerKind { Twain32, Twaindsm };
struct ManagerChoice {
    ManagerKind kind = ManagerKind::Twain32;
    std::string path;  // the library to load; empty: "twain_32.dll" or "TWAINDSM.dll"
};
// "twain_32", "twaindsm" or "twaindsm:PATH"; false for anything else.
bool ParseManagerChoice(const std::string& text, ManagerChoice& choice);
std::string LibraryOf(const ManagerChoice& choice);

// How the source's announcements reach the session: in the message loop,
// which hands every message to the source with MSG_PROCESSEVENT, or through
// a callback registered with DAT_CALLBACK, the loop then forwarding nothing.
enum class Delivery { MessageLoop, Callback };

class DsmSession {
public:
    explicit DsmSession(const TW_IDENTITY& application = DefaultApplicationIdentity());
    // Winds the session down from wherever it stands: disables, closes the
    // source, closes the manager, releases the library.
    ~DsmSession();
    DsmSession(const DsmSession&) = delete;
    DsmSession& operator=(const DsmSession&) = delete;

    // Loads the manager library and creates the window; false with `error` set.
    bool Load(std::string* error, const ManagerChoice& manager = {});
    // Takes effect at the next OpenSource; the message loop by default.
    void SetDelivery(Delivery delivery) { delivery_ = delivery; }
    // With callback delivery, runs inside the manager's call of the callback
    // for each announcement, where an application may act at once (its
    // tests use this to close or disable the source right there).
    void SetAnnouncementHandler(std::function<void(TW_UINT16 message)> handler) { onAnnouncement_ = handler; }
    // DG_CONTROL / DAT_PARENT / MSG_OPENDSM with the window (state 2 to 3).
    bool OpenManager();
    bool CloseManager();

    // DG_CONTROL / DAT_IDENTITY / MSG_GETFIRST, MSG_GETNEXT until TWRC_ENDOFLIST.
    // False when the listing fails; `sources` holds what was found before.
    bool ListSources(std::vector<TW_IDENTITY>& sources);
    // MSG_GETDEFAULT to the manager.
    bool DefaultSource(TW_IDENTITY& source);
    // The listed source whose ProductName, or failing that ProductFamily, is
    // `name`; the manager's default source when `name` is empty.
    bool FindSource(const std::string& name, TW_IDENTITY& found);
    // MSG_OPENDS with `source` (as listed), which the manager completes with
    // the Id it assigns; the session remembers it as the open source. With
    // callback delivery the callback is registered right after.
    bool OpenSource(const TW_IDENTITY& source);
    bool CloseSource();

    // DG_CONTROL / DAT_USERINTERFACE with the session's window as parent.
    bool Enable(bool showUI);
    bool Disable();

    // Runs the message loop, handing every message to the source with
    // MSG_PROCESSEVENT, until the source announces MSG_XFERREADY or
    // MSG_CLOSEDSREQ (returned) or `timeoutMs` passes (MSG_NULL). An
    // announcement that came while PumpMessages ran is returned at once.
    TW_UINT16 WaitForSourceMessage(DWORD timeoutMs);
    // Runs the same loop for `durationMs`, or until `done` says so; what the
    // source announces meanwhile is kept for WaitForSourceMessage. False when
    // the time ran out first.
    bool PumpMessages(DWORD durationMs, const std::function<bool()>& done = {});

    // Raw calls: no bookkeeping, no status query.
    TW_UINT16 CallManager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 CallSource(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    // Calls the open source (or the manager) and, unless the result is one of
    // `accepted`, records the failure with the condition code DAT_STATUS
    // reports. Returns the triplet's own result.
    TW_UINT16 Source(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                     std::initializer_list<TW_UINT16> accepted = {TWRC_SUCCESS});
    TW_UINT16 Manager(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                      std::initializer_list<TW_UINT16> accepted = {TWRC_SUCCESS});

    // DG_CONTROL / DAT_STATUS / MSG_GET; TWCC_BUMMER when the query itself fails.
    TW_UINT16 SourceCondition();
    TW_UINT16 ManagerCondition();

    // The last recorded failure and its description ("" when none).
    const TripletFailure& lastFailure() const { return lastFailure_; }
    const std::string& lastError() const { return lastError_; }
    // Records a problem that is no failed triplet, such as a reply that
    // cannot be read, as the last error.
    void SetError(const std::string& error);

    HWND window() const { return window_; }
    Delivery delivery() const { return delivery_; }
    // What a TWAIN 2 manager handed over with DAT_ENTRYPOINT at MSG_OPENDSM
    // (DSM_MemFree and the rest); all null otherwise.
    const TW_ENTRYPOINT& managerEntry() const { return managerEntry_; }
    TW_IDENTITY& application() { return application_; }
    TW_IDENTITY& source() { return source_; }
    bool managerOpen() const { return managerOpen_; }
    bool sourceOpen() const { return sourceOpen_; }
    bool enabled() const { return enabled_; }

private:
    // One pass of the loop: waits up to `waitMs` for a message and hands it
    // through the source; false on WM_QUIT.
    bool PumpOne(DWORD waitMs);
    void RecordFailure(bool toManager, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc);
    bool RegisterCallback();
    static TW_UINT16 TW_CALLINGSTYLE OnSourceMessage(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg,
                                                     TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    TW_IDENTITY application_;
    TW_IDENTITY source_ = {};
    HMODULE library_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    HWND window_ = nullptr;
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
    bool enabled_ = false;
    ManagerKind kind_ = ManagerKind::Twain32;
    Delivery delivery_ = Delivery::MessageLoop;
    TW_ENTRYPOINT managerEntry_ = {};
    bool callbackRegistered_ = false;
    // Written by the callback, which the manager calls on this thread.
    TW_UINT16 announced_ = MSG_NULL;
    std::function<void(TW_UINT16 message)> onAnnouncement_;
    TripletFailure lastFailure_;
    std::string lastError_;
};

// Copies a TWAIN string field into a std::string (it need not be terminated).
template <size_t N>
std::string TwainText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != '\0') ++length;
    return std::string(field, length);
}

// Writes `text` into a TWAIN string field, cut to fit and zero-filled.
template <size_t N>
void SetTwainText(char (&field)[N], const std::string& text) {
    size_t length = text.size() < N - 1 ? text.size() : N - 1;
    for (size_t i = 0; i < N; ++i) field[i] = i < length ? text[i] : '\0';
}
