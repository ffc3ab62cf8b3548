// Message maps: a static table per window class that routes messages,
// commands and notifications to member functions. A class's table is
// searched first, then its base class's, so a derived class can take over a
// message its base already handles.
#pragma once

#include <windows.h>

class CWnd;

// How a table entry's member function is called.
enum class HandlerKind : unsigned char {
    Message,        // LRESULT (WPARAM, LPARAM)
    Command,        // void ()
    Notify,         // void (NMHDR*, LRESULT*)
    Timer,          // void (UINT_PTR)
    Size,           // void (UINT, int, int)
    Sizing,         // void (UINT, RECT*)
    GetMinMaxInfo,  // void (MINMAXINFO*)
    KeyDown,        // void (UINT, UINT, UINT)
    Close,          // void ()
    Destroy,        // void ()
};

// The member function of an entry, in the signature its kind calls. Only
// the member that the entry's kind names is ever read.
union HandlerPointer {
    LRESULT (CWnd::*message)(WPARAM, LPARAM);
    void (CWnd::*command)();
    void (CWnd::*notify)(NMHDR*, LRESULT*);
    void (CWnd::*timer)(UINT_PTR);
    void (CWnd::*size)(UINT, int, int);
    void (CWnd::*sizing)(UINT, RECT*);
    void (CWnd::*getMinMaxInfo)(MINMAXINFO*);
    void (CWnd::*keyDown)(UINT, UINT, UINT);

    constexpr HandlerPointer(decltype(nullptr)) : command(nullptr) {}
    constexpr HandlerPointer(LRESULT (CWnd::*p)(WPARAM, LPARAM)) : message(p) {}
    constexpr HandlerPointer(void (CWnd::*p)()) : command(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(NMHDR*, LRESULT*)) : notify(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(UINT_PTR)) : timer(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(UINT, int, int)) : size(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(UINT, RECT*)) : sizing(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(MINMAXINFO*)) : getMinMaxInfo(p) {}
    constexpr HandlerPointer(void (CWnd::*p)(UINT, UINT, UINT)) : keyDown(p) {}
};

struct MessageMapEntry {
    UINT message;  // 0 ends the table
    UINT code;     // notification code for WM_COMMAND and WM_NOTIFY
    UINT id;       // control or command id for WM_COMMAND and WM_NOTIFY
    HandlerKind kind;
    HandlerPointer handler;
};

struct MessageMap {
    const MessageMap* (*getBase)();  // null for the root class
    const MessageMapEntry* entries;
};

// A member function of the mapped class (or one of its bases) as a member of
// the root window class, which is how the table stores it; the signature is
// checked here, at the entry.
template <typename Signature>
using WndMemberFunction = Signature CWnd::*;
#define VX_HANDLER(signature, function) static_cast<WndMemberFunction<signature>>(&ThisClass::function)

#define DECLARE_MESSAGE_MAP()                         \
public:                                               \
    static const MessageMap* GetThisMessageMap();     \
                                                      \
protected:                                            \
    const MessageMap* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap() {                               \
        using ThisClass = theClass;                                                 \
        using TheBaseClass = baseClass;                                             \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                      \
    {0, 0, 0, HandlerKind::Message, nullptr}};                                 \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                               \
    }

#define ON_MESSAGE(msg, fn) \
    {msg, 0, 0, HandlerKind::Message, VX_HANDLER(LRESULT(WPARAM, LPARAM), fn)},
#define ON_COMMAND(id, fn) \
    {WM_COMMAND, 0, static_cast<UINT>(id), HandlerKind::Command, VX_HANDLER(void(), fn)},
#define ON_BN_CLICKED(id, fn)                                         \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), HandlerKind::Command, \
     VX_HANDLER(void(), fn)},
#define ON_NOTIFY(code, id, fn)                                                         \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), HandlerKind::Notify, \
     VX_HANDLER(void(NMHDR*, LRESULT*), fn)},
#define ON_WM_TIMER() \
    {WM_TIMER, 0, 0, HandlerKind::Timer, VX_HANDLER(void(UINT_PTR), OnTimer)},
#define ON_WM_SIZE() \
    {WM_SIZE, 0, 0, HandlerKind::Size, VX_HANDLER(void(UINT, int, int), OnSize)},
#define ON_WM_SIZING() \
    {WM_SIZING, 0, 0, HandlerKind::Sizing, VX_HANDLER(void(UINT, RECT*), OnSizing)},
#define ON_WM_GETMINMAXINFO()                             \
    {WM_GETMINMAXINFO, 0, 0, HandlerKind::GetMinMaxInfo, \
     VX_HANDLER(void(MINMAXINFO*), OnGetMinMaxInfo)},
#define ON_WM_KEYDOWN() \
    {WM_KEYDOWN, 0, 0, HandlerKind::KeyDown, VX_HANDLER(void(UINT, UINT, UINT), OnKeyDown)},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, HandlerKind::Close, VX_HANDLER(void(), OnClose)},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, HandlerKind::Destroy, VX_HANDLER(void(), OnDestroy)},
