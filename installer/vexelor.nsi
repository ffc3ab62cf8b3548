; Setup program of the Vexelor TWAIN Platform: the data source where the TWAIN
; managers look for it, the camera library in a folder of its own, the TWAIN
; application tool with a Start-menu entry, and the registry values the source
; reads when it starts.
;
; makensis -INPUTCHARSET UTF8 -DVX_OUTFILE=<setup.exe> -DVX_VERSION=<a.b.c>
;          -DVX_DS32=<vexelor.ds> -DVX_SDK32=<VXCAMSDK.dll> -DVX_SDK_INI=<VXCAMSDK.ini>
;          -DVX_TWAPP=<twapp.exe> -DVX_LICENSE=<LICENSE>
;          [-DVX_DS64=<vexelor.ds> -DVX_SDK64=<VXCAMSDK.dll>] vexelor.nsi
;
; Command line: /S installs silently; /LANG=English|Chinese|TradChinese chooses
; the source's language (a silent install without it keeps the language of the
; installation it replaces, or writes English; an unknown name ends a silent
; install with exit code 2 before anything is written); /D=<folder>, last,
; chooses the installation folder.
;
; An existing installation (the folder its uninstall entry names) is removed
; first by its own uninstaller, wherever it is, so that one uninstaller is
; left and it owns everything installed. A newer one is never replaced: the
; setup program says so, or in a silent install ends with exit code 3.
Unicode true
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh
!include WordFunc.nsh

!define PRODUCT "Vexelor TWAIN Platform"
!define PRODUCT_VERSION "${VX_VERSION}"
!define COMPANY "Vexelor"
; The product family's key names the maker's key, which holds the settings.
!define FAMILY_KEY "Software\Ardentis"
!define SETTINGS_KEY "Software\${COMPANY}\Settings"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define EXIT_BAD_OPTION 2
!define EXIT_ABANDONED 2
!define EXIT_NEWER_INSTALLED 3
; What the Start-menu entry runs: the user interface, one image into the
; user's Pictures folder.
!define ACQUIRE_ARGUMENTS 'acquire --source "${PRODUCT}" --out "$PICTURES\${PRODUCT} capture.bmp"'

; The installation found in the uninstall entry ("" when there is none).
Var InstalledFolder
Var InstalledVersion
Var RemoveStatus

Name "${PRODUCT}"
OutFile "${VX_OUTFILE}"
InstallDir "$PROGRAMFILES\${COMPANY}"
; An existing installation's folder is the one offered (/D= still overrides it).
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
BrandingText "${PRODUCT} ${PRODUCT_VERSION}"
SetCompressor /SOLID lzma

VIProductVersion "${PRODUCT_VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright ${COMPANY}"

; The setup program's language is also the one the source's windows speak.
!define MUI_LANGDLL_ALLLANGUAGES
!define MUI_LANGDLL_WINDOWTITLE "${PRODUCT}"
!define MUI_LANGDLL_INFO "Language of the camera windows / 相机窗口的语言 / 相機視窗的語言"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_LICENSE "${VX_LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

LangString NewerInstalled ${LANG_ENGLISH} "${PRODUCT} $InstalledVersion is installed in $InstalledFolder. It is newer than version ${PRODUCT_VERSION}, which this setup program installs, and setup does not replace it. To install this version, uninstall the newer one first."
LangString NewerInstalled ${LANG_SIMPCHINESE} "$InstalledFolder 中已安装 ${PRODUCT} $InstalledVersion，比本安装程序的版本 ${PRODUCT_VERSION} 新，安装程序不会替换它。如要安装此版本，请先卸载较新的版本。"
LangString NewerInstalled ${LANG_TRADCHINESE} "$InstalledFolder 中已安裝 ${PRODUCT} $InstalledVersion，比本安裝程式的版本 ${PRODUCT_VERSION} 新，安裝程式不會取代它。如要安裝此版本，請先解除安裝較新的版本。"
LangString RemoveFailed ${LANG_ENGLISH} "The installation in $InstalledFolder could not be removed (its uninstaller ended with $RemoveStatus). Nothing was installed."
LangString RemoveFailed ${LANG_SIMPCHINESE} "无法移除 $InstalledFolder 中的安装（其卸载程序返回 $RemoveStatus）。未安装任何内容。"
LangString RemoveFailed ${LANG_TRADCHINESE} "無法移除 $InstalledFolder 中的安裝（其解除安裝程式傳回 $RemoveStatus）。未安裝任何內容。"
LangString Removing ${LANG_ENGLISH} "Removing the installation in $InstalledFolder"
LangString Removing ${LANG_SIMPCHINESE} "正在移除 $InstalledFolder 中的安装"
LangString Removing ${LANG_TRADCHINESE} "正在移除 $InstalledFolder 中的安裝"
LangString AcquireShortcut ${LANG_ENGLISH} "Acquire an image"
LangString AcquireShortcut ${LANG_SIMPCHINESE} "采集图像"
LangString AcquireShortcut ${LANG_TRADCHINESE} "擷取影像"
LangString AcquireDescription ${LANG_ENGLISH} "Acquires one image from the camera into your Pictures folder"
LangString AcquireDescription ${LANG_SIMPCHINESE} "从相机采集一幅图像，存入“图片”文件夹"
LangString AcquireDescription ${LANG_TRADCHINESE} "從相機擷取一張影像，存入「圖片」資料夾"

; $LANGUAGE for the registry's name of a language in $0 (English, Chinese,
; TradChinese); the error flag when it names none of them.
!macro LanguageFromText
  ClearErrors
  ${If} $0 == "English"
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${ElseIf} $0 == "Chinese"
    StrCpy $LANGUAGE ${LANG_SIMPCHINESE}
  ${ElseIf} $0 == "TradChinese"
    StrCpy $LANGUAGE ${LANG_TRADCHINESE}
  ${Else}
    SetErrors
  ${EndIf}
!macroend

Function .onInit
  SetRegView 32
  ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/LANG=" $0
  ${If} ${Errors}
    ; Without a choice, the language of the installation this one replaces;
    ; the question then offers it, else the system's.
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "Language"
    !insertmacro LanguageFromText
    ${If} ${Errors}
    ${AndIf} ${Silent}
      StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${EndIf}
    ${IfNot} ${Silent}
      !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
  ${Else}
    !insertmacro LanguageFromText
    ${If} ${Errors}
      ${If} ${Silent}
        SetErrorLevel ${EXIT_BAD_OPTION}
        Quit
      ${EndIf}
      !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
  ${EndIf}

  ${If} $InstalledFolder != ""
  ${AndIf} $InstalledVersion != ""
    ${VersionCompare} $InstalledVersion ${PRODUCT_VERSION} $0
    ${If} $0 == 1
      MessageBox MB_OK|MB_ICONSTOP "$(NewerInstalled)" /SD IDOK
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

; The registry's name for the chosen language: "English", "Chinese" or "TradChinese".
!macro LanguageValue out
  ${Switch} $LANGUAGE
    ${Case} ${LANG_SIMPCHINESE}
      StrCpy ${out} "Chinese"
      ${Break}
    ${Case} ${LANG_TRADCHINESE}
      StrCpy ${out} "TradChinese"
      ${Break}
    ${Default}
      StrCpy ${out} "English"
  ${EndSwitch}
!macroend

; The values the source reads at start, in the current registry view.
!macro WriteSourceSettings sdkFolder language
  WriteRegStr HKLM "${FAMILY_KEY}" "Company" "${COMPANY}"
  WriteRegStr HKLM "${SETTINGS_KEY}" "Language" "${language}"
  WriteRegStr HKLM "${SETTINGS_KEY}" "SdkPath" "${sdkFolder}"
!macroend

; Removes those values; a key goes only when nothing else is left in it.
!macro RemoveSourceSettings
  DeleteRegValue HKLM "${SETTINGS_KEY}" "Language"
  DeleteRegValue HKLM "${SETTINGS_KEY}" "SdkPath"
  DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
  DeleteRegValue HKLM "${FAMILY_KEY}" "Company"
  DeleteRegKey /ifempty HKLM "${FAMILY_KEY}"
!macroend

; Runs the existing installation's own uninstaller in its folder and waits
; for it; an entry whose uninstaller is gone is simply replaced.
!macro RemoveInstalled
  ${If} $InstalledFolder != ""
  ${AndIf} ${FileExists} "$InstalledFolder\uninstall.exe"
    DetailPrint "$(Removing)"
    ClearErrors
    ExecWait '"$InstalledFolder\uninstall.exe" /S _?=$InstalledFolder' $RemoveStatus
    ${If} ${Errors}
      StrCpy $RemoveStatus "?"
    ${EndIf}
    ${If} $RemoveStatus != 0
      MessageBox MB_OK|MB_ICONSTOP "$(RemoveFailed)" /SD IDOK
      SetErrorLevel ${EXIT_ABANDONED}
      Abort
    ${EndIf}
    ; Run in place, the uninstaller cannot take itself away.
    Delete "$InstalledFolder\uninstall.exe"
    RMDir "$InstalledFolder"
  ${EndIf}
!macroend

; A manager of each word size searches its own folder under the Windows
; folder: twain_32 for 32-bit sources, twain_64 for 64-bit ones.
Section "Install"
  !insertmacro RemoveInstalled
  !insertmacro LanguageValue $1

  SetRegView 32
  SetOutPath "$WINDIR\twain_32\${COMPANY}"
  File "/oname=vexelor.ds" "${VX_DS32}"
  SetOutPath "$INSTDIR\SDK"
  File "/oname=VXCAMSDK.dll" "${VX_SDK32}"
  File "/oname=VXCAMSDK.ini" "${VX_SDK_INI}"
  !insertmacro WriteSourceSettings "$INSTDIR\SDK" $1

!ifdef VX_DS64
  ${If} ${RunningX64}
    SetRegView 64
    SetOutPath "$WINDIR\twain_64\${COMPANY}"
    File "/oname=vexelor.ds" "${VX_DS64}"
    SetOutPath "$INSTDIR\SDK64"
    File "/oname=VXCAMSDK.dll" "${VX_SDK64}"
    File "/oname=VXCAMSDK.ini" "${VX_SDK_INI}"
    !insertmacro WriteSourceSettings "$INSTDIR\SDK64" $1
    SetRegView 32
  ${EndIf}
!endif

  SetOutPath "$INSTDIR"
  File "/oname=twapp.exe" "${VX_TWAPP}"
  File "/oname=LICENSE.txt" "${VX_LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The entry names a file in the installing user's Pictures folder, so it
  ; is that user's entry.
  SetShellVarContext current
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\$(AcquireShortcut).lnk" "$INSTDIR\twapp.exe" '${ACQUIRE_ARGUMENTS}' \
                 "$INSTDIR\twapp.exe" 0 SW_SHOWNORMAL "" "$(AcquireDescription)"

  ${GetSize} "$INSTDIR" "/S=0K" $2 $3 $4
  ${GetSize} "$WINDIR\twain_32\${COMPANY}" "/S=0K" $3 $4 $5
  IntOp $2 $2 + $3
!ifdef VX_DS64
  ${If} ${RunningX64}
    ${GetSize} "$WINDIR\twain_64\${COMPANY}" "/S=0K" $3 $4 $5
    IntOp $2 $2 + $3
  ${EndIf}
!endif
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\uninstall.exe",0'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The uninstaller speaks the language the installation chose.
Function un.onInit
  SetRegView 32
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "Language"
  !insertmacro LanguageFromText
  ${If} ${Errors}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  SetRegView 32
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}\$(AcquireShortcut).lnk"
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
