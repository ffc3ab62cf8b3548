#include "camera_selection.h"

#include "camera_sel_dlg.h"
#include "framework/activation_context.h"
#include "framework/app_name.h"
#include "ui_texts.h"

int ChooseCamera(HWND parent, CameraDevInfo* devices, int count) {
    if (count > kCameraListCapacity) count = kCameraListCapacity;
    CDlgCameraSel dialog(CWnd::FromHandle(parent), count, devices);
    INT_PTR result;
    {
        // The list view is the one of the common controls the module declares.
        ModuleActivationScope activation;
        result = dialog.DoModal();
    }
    if (result != IDOK) return -1;

    // The chosen row indexes the dialog's own records, which a rescan may
    // have replaced; copy the list the user saw up to that row.
    int selected = dialog.m_nSelected;
    if (selected < 0 || dialog.m_pDevList == nullptr || selected >= dialog.DevListCapacity() ||
        selected >= kCameraListCapacity) {
        return -1;
    }
    for (int i = 0; i <= selected; ++i) devices[i] = dialog.m_pDevList[i];
    return selected;
}

void ReportNoCamera(HWND parent) {
    ModuleActivationScope activation;
    MessageBoxA(parent, MessageText(kMsgNoDevice), ModuleAppName(), MB_OK | MB_ICONWARNING);
}
