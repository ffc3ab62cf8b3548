// Data exchange between a dialog's controls and its members, run by
// CDialog::UpdateData through the dialog's DoDataExchange.
#pragma once

#include <windows.h>

class CDialog;
class CWnd;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CDialog* m_pDlgWnd;
    BOOL m_bSaveAndValidate;  // TRUE: controls to members
};

// Attaches `control` to the dialog's control `id` the first time it runs;
// the wrapper is detached when the dialog window goes away. A missing control
// leaves the wrapper unattached.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);
// Check box `id` <-> `value` (nonzero checks the box; saving reads the box's state).
void DDX_Check(CDataExchange* pDX, int id, BOOL& value);
