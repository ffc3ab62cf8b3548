// Identifiers of the module's resources, shared by the templates and the code.
#pragma once

// Dialog templates, one per language.
#define IDD_PREVIEW_EN 1132
#define IDD_PREVIEW_ZH_CN 1133
#define IDD_PREVIEW_ZH_TW 1135
#define IDD_CAMERA_SEL_EN 1134
#define IDD_CAMERA_SEL_ZH_CN 146
#define IDD_CAMERA_SEL_ZH_TW 1136

// Controls that the code never addresses (group boxes).
#define IDC_STATIC (-1)

// Preview window controls.
#define IDC_PREVIEW_GROUP 1133
#define IDC_CAPTURE 1134
#define IDC_PAGE_RESOLUTION 1135
#define IDC_RGB_BGR 1136
#define IDC_DISPLAY 1137
#define IDC_PAGE_COLOR 1138
#define IDC_PAGE_EXPOSURE 1139
#define IDC_PAGE_IO 1140
#define IDC_PAGE_OVERLAY 1141
#define IDC_TRIGGER 1142
#define IDC_PAGE_VIDEO 1143
#define IDC_PAGE_TRANSFORM 1144
#define IDC_IGNORE_OVERLAY 1145
#define IDC_PAGE_LUT 1146
#define IDC_ZOOM_IN 1081
#define IDC_ZOOM_OUT 1082
#define IDC_STATUS_BAR 0xE801

// Camera selection dialog controls.
#define IDC_SCAN 1001
#define IDC_CAMERA_LIST 1039

// The module's manifest: resource type 24, identifier 2.
#define IDR_MODULE_MANIFEST 2
