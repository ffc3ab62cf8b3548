// A static control of a dialog (texts, frames, the preview's display area).
#pragma once

#include "wnd.h"

class CStatic : public CWnd {
public:
    CStatic() = default;
};
