; Setup program of the Vexelor TWAIN Platform: the data source where the TWAIN
; managers look for it, the camera library in a folder of its own, and the
; registry values the source reads when it starts.
;
; makensis -INPUTCHARSET UTF8 -DVX_OUTFILE=<setup.exe> -DVX_DS32=<vexelor.ds>
;          -DVX_SDK32=<VXCAMSDK.dll> -DVX_SDK_INI=<VXCAMSDK.ini>
;          [-DVX_DS64=<vexelor.ds> -DVX_SDK64=<VXCAMSDK.dll>] vexelor.nsi
;
; Command line: /S installs silently; /LANG=English|Chinese|TradChinese chooses
; the source's language (a silent install without it writes English, an
; unknown name ends a silent install with exit code 2 before anything is
; written); /D=<folder>, last, chooses the installation folder.
Unicode true
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh

!define PRODUCT "Vexelor TWAIN Platform"
!define PRODUCT_VERSION "1.0.0.0"
!define COMPANY "Vexelor"
; The product family's key names the maker's key, which holds the settings.
!define FAMILY_KEY "Software\Ardentis"
!define SETTINGS_KEY "Software\${COMPANY}\Settings"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define EXIT_BAD_OPTION 2

Name "${PRODUCT}"
OutFile "${VX_OUTFILE}"
InstallDir "$PROGRAMFILES\${COMPANY}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${PRODUCT_VERSION}"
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

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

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
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/LANG=" $0
  ${If} ${Errors}
    ${If} ${Silent}
      StrCpy $LANGUAGE ${LANG_ENGLISH}
    ${Else}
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

; A manager of each word size searches its own folder under the Windows
; folder: twain_32 for 32-bit sources, twain_64 for 64-bit ones.
Section "Install"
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
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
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

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
