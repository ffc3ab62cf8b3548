// Dialog windows from templates in the module's resources, modal or
// modeless, with their messages routed through message maps and their
// controls exchanged with members by DoDataExchange.
#pragma once

#include <windows.h>

#include "data_exchange.h"
#include "wnd.h"

class CDialog : public CWnd {
public:
    // The parent is kept as its handle: the object may be a temporary.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally from its template; the value given to EndDialog
    // (IDOK, IDCANCEL), or -1 when the dialog could not be created.
    INT_PTR DoModal();
    // Creates the dialog modelessly from a template; FALSE when it could not be created.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    void EndDialog(int result);

    // Moves member values into the controls (FALSE) or control states into
    // the members (TRUE) through DoDataExchange.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // Defaults: initialisation exchanges the members into the controls and
    // lets the system place the focus; OK saves them and ends with IDOK;
    // cancel ends with IDCANCEL. The commands IDOK and IDCANCEL reach these.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Whether one of the object's handlers is running: a modal loop inside
    // it runs other code, which may ask for the object to go.
    bool IsHandling() const { return m_nHandlerDepth > 0; }

    // Counts a call into the object from outside its window procedure (one
    // that may show modal windows) as a handler of its own.
    class HandlerScope {
    public:
        explicit HandlerScope(CDialog& dialog) : m_dialog(dialog) { ++m_dialog.m_nHandlerDepth; }
        // May delete the dialog: nothing touches it after the scope ends.
        ~HandlerScope() { m_dialog.LeaveHandler(); }
        HandlerScope(const HandlerScope&) = delete;
        HandlerScope& operator=(const HandlerScope&) = delete;

    private:
        CDialog& m_dialog;
    };

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // Runs when the outermost handler has returned; the object may delete
    // itself here, and nothing touches it afterwards.
    virtual void OnHandlersReturned() {}

    // The system's processing of the message being handled, with its
    // original parameters; a handler calls it to keep the usual behaviour.
    // Messages without a map entry get it automatically (WM_CLOSE then posts
    // the cancel command, as for any dialog).
    LRESULT Default();

private:
    friend void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT defaultResult;
        bool defaultCalled;
    };

    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    void LeaveHandler();
    void AttachToWindow(HWND hWnd);
    void DetachFromWindow();
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    bool DispatchThroughMaps(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void TrackAttachedControl(CWnd* control);

    static constexpr int kMaxAttachedControls = 16;

    UINT m_nIDTemplate;
    HWND m_hParentWnd;
    WNDPROC m_pfnSuperProc = nullptr;
    CurrentMessage m_current = {};
    CWnd* m_attachedControls[kMaxAttachedControls] = {};
    int m_nAttachedControls = 0;
    int m_nHandlerDepth = 0;

    DECLARE_MESSAGE_MAP()
};

// The extended dialog class of the platform adds nothing this source uses.
class CDialogEx : public CDialog {
public:
    using CDialog::CDialog;
};
