#include "camera_selection.h"

#include <cstring>

#include "camera_sel_dlg.h"
#include "framework/activation_context.h"
#include "framework/app_name.h"
#include "ui_texts.h"
#include "user_settings.h"

namespace {

constexpr char kLastCameraValue[] = "LastCamera";
constexpr size_t kIdentityChars = 64;

// What identifies a camera across enumerations: its serial number, or its
// friendly name when it reports none.
void IdentityOf(const CameraDevInfo& device, char (&identity)[kIdentityChars + 1]) {
    const size_t serial = strnlen(device.serialNumber, sizeof device.serialNumber);
    const char* text = serial > 0 ? device.serialNumber : device.friendlyName;
    const size_t length = serial > 0 ? serial : strnlen(device.friendlyName, sizeof device.friendlyName);
    memcpy(identity, text, length);
    identity[length] = '\0';
}

}  // namespace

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
    char identity[kIdentityChars + 1];
    IdentityOf(devices[selected], identity);
    WriteUserSetting(kLastCameraValue, identity);
    return selected;
}

int LastChosenCamera(const CameraDevInfo* devices, int count) {
    char remembered[kIdentityChars + 1] = "";
    ReadUserSetting(kLastCameraValue, remembered, sizeof remembered);
    if (remembered[0] == '\0') return 0;
    char identity[kIdentityChars + 1];
    for (int row = 0; row < count; ++row) {
        IdentityOf(devices[row], identity);
        if (strcmp(identity, remembered) == 0) return row;
    }
    return 0;
}

void ReportNoCamera(HWND parent) {
    ModuleActivationScope activation;
    MessageBoxA(parent, MessageText(kMsgNoDevice), ModuleAppName(), MB_OK | MB_ICONWARNING);
}
