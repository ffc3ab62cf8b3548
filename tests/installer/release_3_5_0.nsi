; An installation as the setup program of release 3.5.0 made it, for the
; tests of upgrading from it: the simulated camera library in <folder>\SDK
; and SDK64 with SdkPath naming them, the same uninstall entry, and that
; release's uninstaller, which takes away whatever VXCAMSDK.dll is in those
; folders. Only what an upgrade meets is kept of that setup program: no
; pages, English only, no check of what is installed already.
;
; makensis -INPUTCHARSET UTF8 -DVX_OUTFILE=<setup.exe> with the payload of
; installer/vexelor.nsi (-DVX_DS32=... and so on)
Unicode true

!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Vexelor TWAIN Platform"
!define PRODUCT_VERSION "3.5.0"
!define COMPANY "Vexelor"
!define FAMILY_KEY "Software\Ardentis"
!define SETTINGS_KEY "Software\${COMPANY}\Settings"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ACQUIRE_ARGUMENTS 'acquire --source "${PRODUCT}" --out "$PICTURES\${PRODUCT} capture.bmp"'

Name "${PRODUCT}"
OutFile "${VX_OUTFILE}"
InstallDir "$PROGRAMFILES\${COMPANY}"
RequestExecutionLevel admin
SilentInstall silent

!macro WriteSourceSettings sdkFolder
  WriteRegStr HKLM "${FAMILY_KEY}" "Company" "${COMPANY}"
  WriteRegStr HKLM "${SETTINGS_KEY}" "Language" "English"
  WriteRegStr HKLM "${SETTINGS_KEY}" "SdkPath" "${sdkFolder}"
!macroend

!macro RemoveSourceSettings
  DeleteRegValue HKLM "${SETTINGS_KEY}" "Language"
  DeleteRegValue HKLM "${SETTINGS_KEY}" "SdkPath"
  DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
  DeleteRegValue HKLM "${FAMILY_KEY}" "Company"
  DeleteRegKey /ifempty HKLM "${FAMILY_KEY}"
!macroend

Section "Install"
  SetRegView 32
  SetOutPath "$WINDIR\twain_32\${COMPANY}"
  File "/oname=vexelor.ds" "${VX_DS32}"
  SetOutPath "$INSTDIR\SDK"
  File "/oname=VXCAMSDK.dll" "${VX_SDK32}"
  File "/oname=VXCAMSDK.ini" "${VX_SDK_INI}"
  !insertmacro WriteSourceSettings "$INSTDIR\SDK"

!ifdef VX_DS64
  ${If} ${RunningX64}
    SetRegView 64
    SetOutPath "$WINDIR\twain_64\${COMPANY}"
    File "/oname=vexelor.ds" "${VX_DS64}"
    SetOutPath "$INSTDIR\SDK64"
    File "/oname=VXCAMSDK.dll" "${VX_SDK64}"
    File "/oname=VXCAMSDK.ini" "${VX_SDK_INI}"
    !insertmacro WriteSourceSettings "$INSTDIR\SDK64"
    SetRegView 32
  ${EndIf}
!endif

  SetOutPath "$INSTDIR"
  File "/oname=twapp.exe" "${VX_TWAPP}"
  File "/oname=LICENSE.txt" "${VX_LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  SetShellVarContext current
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Acquire an image.lnk" "$INSTDIR\twapp.exe" '${ACQUIRE_ARGUMENTS}'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
SectionEnd

; That release's uninstaller, as it was.
Section "Uninstall"
  SetRegView 32
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}\Acquire an image.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  Delete "$WINDIR\twain_32\${COMPANY}\vexelor.ds"
  RMDir "$WINDIR\twain_32\${COMPANY}"
  Delete "$INSTDIR\SDK\VXCAMSDK.dll"
  Delete "$INSTDIR\SDK\VXCAMSDK.ini"
  RMDir "$INSTDIR\SDK"
  !insertmacro RemoveSourceSettings

!ifdef VX_DS64
  ${If} ${RunningX64}
    SetRegView 64
    Delete "$WINDIR\twain_64\${COMPANY}\vexelor.ds"
    RMDir "$WINDIR\twain_64\${COMPANY}"
    Delete "$INSTDIR\SDK64\VXCAMSDK.dll"
    Delete "$INSTDIR\SDK64\VXCAMSDK.ini"
    RMDir "$INSTDIR\SDK64"
    !insertmacro RemoveSourceSettings
    SetRegView 32
  ${EndIf}
!endif

  Delete "$INSTDIR\twapp.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
