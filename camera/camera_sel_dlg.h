// The camera selection dialog: the connected cameras in a list, a rescan,
// and the user's choice of one row.
#pragma once

#include "camera_records.h"
#include "framework/dialog.h"
#include "framework/list_ctrl.h"

class CDlgCameraSel : public CDialogEx {
public:
    // Copies the `count` records at `devices` (none when null or count <= 0).
    // The template follows the interface language.
    CDlgCameraSel(CWnd* parent, int count, const CameraDevInfo* devices);
    ~CDlgCameraSel() override;

    // The number of records m_pDevList holds: the count given at
    // construction, or the full enumeration buffer after a rescan.
    int DevListCapacity() const { return m_nDevListCapacity; }

    CListCtrl m_wndList;
    CameraDevInfo* m_pDevList = nullptr;
    int m_nDevCount = 0;
    int m_nSelected = -1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

private:
    void OnBnClickedOk();
    void OnBnClickedScan();
    void OnDblClkList(NMHDR* header, LRESULT* result);

    void InsertColumns(const char* const headers[]);
    void FillRows(int count);
    int ChosenRow() const;

    int m_nDevListCapacity = 0;

    DECLARE_MESSAGE_MAP()
};
