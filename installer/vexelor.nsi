; Setup program of the Vexelor TWAIN Platform: the data source where the TWAIN
; managers look for it, the simulated camera library in a folder of its own,
; the TWAIN application tool with a Start-menu entry, and the registry values
; the source reads when it starts.
;
; makensis -INPUTCHARSET UTF8 -DVX_OUTFILE=<setup.exe> -DVX_VERSION=<a.b.c>
;          -DVX_DS32=<vexelor.ds> -DVX_SDK32=<VXCAMSDK.dll> -DVX_SDK_INI=<VXCAMSDK.ini>
;          -DVX_TWAPP=<twapp.exe> -DVX_LICENSE=<LICENSE>
;          [-DVX_DS64=<vexelor.ds> -DVX_SDK64=<VXCAMSDK.dll> -DVX_TWAPP64=<twapp.exe>] vexelor.nsi
;
; Command line: /S installs silently; /LANG=English|Chinese|TradChinese chooses
; the source's language (a silent install without it keeps the language of the
; installation it replaces, or writes English); /SDKPATH=<folder> and
; /SDKPATH64=<folder> name the folder of the camera maker's VXCAMSDK.dll for
; the 32-bit and the 64-bit source (empty: the simulated library); /D=<folder>
; chooses the installation folder, last and unquoted, or quoted anywhere. A
; bad option ends the program with exit code 2 before anything is written.
; Exit code 3010: installed, and files of the installation replaced that were
; in use go at the next restart.
;
; An existing installation (the folder its uninstall entry names) is removed
; first by its own uninstaller, wherever it is, so that one uninstaller is
; left and it owns everything installed. A newer one is never replaced: the
; setup program says so, or in a silent install ends with exit code 3.
Unicode true
ManifestDPIAware true

!addincludedir "${__FILEDIR__}"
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
; Done, but files that were in use go only when Windows restarts (the
; number Windows' own installer gives for it).
!define EXIT_RESTART_NEEDED 3010
!define SETUP_LOG "vexelor-twain-setup.log"
!define UNINSTALL_LOG "vexelor-twain-uninstall.log"
; What the Start-menu entry runs: the user interface, one image into the
; user's Pictures folder, and the outcome in a message box, since the
; entry's console window closes with the program.
!define ACQUIRE_ARGUMENTS 'acquire --source "${PRODUCT}" --out "$PICTURES\${PRODUCT} capture.bmp" --result-box'

; The installation found in the uninstall entry ("" when there is none).
Var InstalledFolder
Var InstalledVersion
Var InstalledRoot   ; the outermost folder its setup program made
Var RemoveStatus
Var InstallRoot     ; the outermost folder this one makes for $INSTDIR
Var Installs64      ; "1" when the 64-bit source goes in too
Var SourceLanguage  ; the registry's name of the chosen language
Var Replacing       ; "1" in an uninstaller a setup program runs to replace the installation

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

!include setup_log.nsh
!include command_line.nsh
!include files_in_use.nsh
!include camera_library.nsh
!include camera_library_page.nsh
!include managers.nsh

!insertmacro MUI_PAGE_LICENSE "${VX_LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
Page custom CameraLibraryPage CameraLibraryPageLeave
!insertmacro MUI_PAGE_INSTFILES
; The last page says what the log says about the managers; a restart it
; asks for in words, which leaves the notes their room.
!define MUI_FINISHPAGE_TEXT "$(FinishInstalled)$FinishNotes"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_FINISHPAGE_NOREBOOTSUPPORT
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"

!include texts.nsh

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
  !insertmacro StartLog "${SETUP_LOG}"
  ReadRegStr $InstalledFolder HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $InstalledVersion HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ReadRegStr $InstalledRoot HKLM "${UNINSTALL_KEY}" "InstallRoot"
  StrCpy $Installs64 0
!ifdef VX_DS64
  ${If} ${RunningX64}
    StrCpy $Installs64 1
  ${EndIf}
!endif
  Call ReadCommandLine
  ${Log} "${PRODUCT} ${PRODUCT_VERSION} setup, options: $Options"

  ${OptionValue} "/LANG=" $0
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
    StrCpy $BadOption "/LANG=$0"
    !insertmacro LanguageFromText
    ${If} ${Errors}
      ${If} ${Silent}
        ${Refuse} "$(UnknownLanguage)" "refused: $BadOption names no language (English, Chinese or TradChinese)"
      ${EndIf}
      !insertmacro MUI_LANGDLL_DISPLAY
    ${EndIf}
  ${EndIf}

  ${If} $HasFolderOption == 1
    StrCpy $BadOption "/D=$FolderOption"
    Push $FolderOption
    Call IsFullPath
    Pop $0
    ${If} $0 != 1
      ${Refuse} "$(OptionNotAFullPath)" "refused: $BadOption is not a full path"
    ${EndIf}
    StrCpy $INSTDIR $FolderOption
  ${EndIf}
  Call ChooseCameraLibraries

  ${If} $InstalledFolder != ""
  ${AndIf} $InstalledVersion != ""
    ${VersionCompare} $InstalledVersion ${PRODUCT_VERSION} $0
    ${If} $0 == 1
      ${Log} "refused: version $InstalledVersion, newer, is installed in $InstalledFolder"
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

; Removes those values; SdkPath only when it names the installation's own
; simulated library, as the maker's library it may name outlives the
; installation. A key goes only when nothing else is left in it.
!macro RemoveSourceSettings standInFolder
  DeleteRegValue HKLM "${SETTINGS_KEY}" "Language"
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "SdkPath"
  ${If} $0 == "${standInFolder}"
    DeleteRegValue HKLM "${SETTINGS_KEY}" "SdkPath"
  ${ElseIf} $0 != ""
    ${Log} "kept SdkPath $0: it names another library than the simulated one"
  ${EndIf}
  DeleteRegKey /ifempty HKLM "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${COMPANY}"
  DeleteRegValue HKLM "${FAMILY_KEY}" "Company"
  DeleteRegKey /ifempty HKLM "${FAMILY_KEY}"
!macroend

; Runs the existing installation's own uninstaller in its folder and waits
; for it; an entry whose uninstaller is gone is simply replaced.
Function RemoveInstalled
  ${If} $InstalledFolder == ""
  ${OrIfNot} ${FileExists} "$InstalledFolder\uninstall.exe"
    Return
  ${EndIf}
  ${Log} "removing the installation of version $InstalledVersion in $InstalledFolder"
  ; Release 3.5.0's uninstaller takes away whatever VXCAMSDK.dll is in its
  ; SDK folders, a maker's library copied there too.
  Push "$InstalledFolder\${RELEASE_3_5_STAND_IN_32}"
  Call ShieldMakerLibrary
  Push "$InstalledFolder\${RELEASE_3_5_STAND_IN_64}"
  Call ShieldMakerLibrary
  ClearErrors
  ExecWait '"$InstalledFolder\uninstall.exe" /S /REPLACING _?=$InstalledFolder' $RemoveStatus
  ${If} ${Errors}
    StrCpy $RemoveStatus "?"
  ${EndIf}
  Call UnshieldMakerLibrary
  Call UnshieldMakerLibrary
  ${If} $RemoveStatus == ${EXIT_RESTART_NEEDED}
    ; Its files in use are out of the way, and go at the restart.
    ${Log} "the earlier installation's files in use are removed at the next restart"
    SetRebootFlag true
  ${ElseIf} $RemoveStatus != 0
    ${Log} "abandoned: the uninstaller of the installation in $InstalledFolder ended with $RemoveStatus"
    MessageBox MB_OK|MB_ICONSTOP "$(RemoveFailed)" /SD IDOK
    SetErrorLevel ${EXIT_ABANDONED}
    Abort
  ${EndIf}
  ; Release 3.5.0's uninstaller, run in place, cannot take itself away.
  Delete "$InstalledFolder\uninstall.exe"
  StrCpy $0 $InstalledFolder
  StrCpy $1 $InstalledRoot
  Call RemoveFolderAndParents
FunctionEnd

; $InstallRoot: the outermost folder of $INSTDIR that is not there yet, so
; that the uninstaller takes the folders the setup program made, and only
; those. An installation in the same place keeps what the one before found.
Function FindInstallRoot
  Push $0
  Push $1
  StrCpy $InstallRoot ""
  StrCpy $0 $INSTDIR
  ${DoUntil} ${FileExists} "$0\*.*"
    StrCpy $InstallRoot $0
    ${GetParent} $0 $1
    ${If} $1 == ""
    ${OrIf} $1 == $0
      ${Break}
    ${EndIf}
    StrCpy $0 $1
  ${Loop}
  ${If} $InstallRoot == ""
  ${AndIf} $InstalledRoot != ""
    StrLen $0 $InstalledRoot
    StrCpy $1 $INSTDIR $0
    StrCpy $0 $INSTDIR 1 $0
    ${If} $1 == $InstalledRoot
    ${AndIf} $0 == "\"
    ${OrIf} $0 == ""
    ${AndIf} $1 == $InstalledRoot
      StrCpy $InstallRoot $InstalledRoot
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; A manager of each word size searches its own folder under the Windows
; folder: twain_32 for 32-bit sources, twain_64 for 64-bit ones.
Section "Install"
  ${Log} "installing version ${PRODUCT_VERSION} into $INSTDIR"
  Call RemoveInstalled
  Call FindInstallRoot
  !insertmacro LanguageValue $SourceLanguage

  SetRegView 32
  !insertmacro PutFile "$WINDIR\twain_32\${COMPANY}" "vexelor.ds" "${VX_DS32}"
  !insertmacro PutFile "$INSTDIR\${STAND_IN_32}" "VXCAMSDK.dll" "${VX_SDK32}"
  !insertmacro PutFile "$INSTDIR\${STAND_IN_32}" "VXCAMSDK.ini" "${VX_SDK_INI}"
  !insertmacro SdkPathFor $SdkPath32 ${STAND_IN_32} $1
  !insertmacro WriteSourceSettings $1 $SourceLanguage
  !insertmacro LogSource 32 $SdkPath32 $SdkOrigin32 $1

!ifdef VX_DS64
  ${If} $Installs64 == 1
    SetRegView 64
    !insertmacro PutFile "$WINDIR\twain_64\${COMPANY}" "vexelor.ds" "${VX_DS64}"
    !insertmacro PutFile "$INSTDIR\${STAND_IN_64}" "VXCAMSDK.dll" "${VX_SDK64}"
    !insertmacro PutFile "$INSTDIR\${STAND_IN_64}" "VXCAMSDK.ini" "${VX_SDK_INI}"
    !insertmacro SdkPathFor $SdkPath64 ${STAND_IN_64} $1
    !insertmacro WriteSourceSettings $1 $SourceLanguage
    !insertmacro LogSource 64 $SdkPath64 $SdkOrigin64 $1
    SetRegView 32
  ${EndIf}
!endif

  !insertmacro PutFile "$INSTDIR" "twapp.exe" "${VX_TWAPP}"
!ifdef VX_TWAPP64
  ${If} $Installs64 == 1
    !insertmacro PutFile "$INSTDIR" "twapp64.exe" "${VX_TWAPP64}"
  ${EndIf}
!endif
  !insertmacro PutFile "$INSTDIR" "LICENSE.txt" "${VX_LICENSE}"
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
  ${If} $Installs64 == 1
    ${GetSize} "$WINDIR\twain_64\${COMPANY}" "/S=0K" $3 $4 $5
    IntOp $2 $2 + $3
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\uninstall.exe",0'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallRoot" "$InstallRoot"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; Run in place, the silent uninstaller ends when its work is done, with its
  ; outcome as its exit status; run as itself, it hands the work to a copy
  ; and returns at once.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

  Call CheckManagers
  ${If} ${RebootFlag}
    !insertmacro AddFinishNote "$(RestartToFinish)"
    ${Log} "installed; restart Windows to finish removing the files that were in use"
    SetErrorLevel ${EXIT_RESTART_NEEDED}
  ${Else}
    ${Log} "installed"
  ${EndIf}
SectionEnd

; The uninstaller speaks the language the installation chose.
Function un.onInit
  SetRegView 32
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/FINISH=" $R1
  ${IfNot} ${Errors}
    StrCpy $LogFile "$TEMP\${UNINSTALL_LOG}"
    Call un.FinishRemovingTheUninstaller
    Quit
  ${EndIf}
  ; Run by a setup program replacing the installation, which then takes
  ; the uninstaller and its folder away itself.
  StrCpy $Replacing 0
  ${GetOptions} $R0 "/REPLACING" $R1
  ${IfNot} ${Errors}
    StrCpy $Replacing 1
  ${EndIf}
  !insertmacro StartLog "${UNINSTALL_LOG}"
  ReadRegStr $0 HKLM "${SETTINGS_KEY}" "Language"
  !insertmacro LanguageFromText
  ${If} ${Errors}
    StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${Log} "${PRODUCT} ${PRODUCT_VERSION}: uninstalling from $INSTDIR"
  SetRegView 32
  SetShellVarContext current
  Delete "$SMPROGRAMS\${PRODUCT}\$(AcquireShortcut).lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  ${RemoveOwnFile} "$WINDIR\twain_32\${COMPANY}\vexelor.ds"
  ${RemoveOwnFolder} "$WINDIR\twain_32\${COMPANY}"
  ${RemoveOwnFile} "$INSTDIR\${STAND_IN_32}\VXCAMSDK.dll"
  ${RemoveOwnFile} "$INSTDIR\${STAND_IN_32}\VXCAMSDK.ini"
  ${RemoveOwnFolder} "$INSTDIR\${STAND_IN_32}"
  !insertmacro RemoveSourceSettings "$INSTDIR\${STAND_IN_32}"

!ifdef VX_DS64
  ${If} ${RunningX64}
    SetRegView 64
    ${RemoveOwnFile} "$WINDIR\twain_64\${COMPANY}\vexelor.ds"
    ${RemoveOwnFolder} "$WINDIR\twain_64\${COMPANY}"
    ${RemoveOwnFile} "$INSTDIR\${STAND_IN_64}\VXCAMSDK.dll"
    ${RemoveOwnFile} "$INSTDIR\${STAND_IN_64}\VXCAMSDK.ini"
    ${RemoveOwnFolder} "$INSTDIR\${STAND_IN_64}"
    !insertmacro RemoveSourceSettings "$INSTDIR\${STAND_IN_64}"
    SetRegView 32
  ${EndIf}
!endif

  ${RemoveOwnFile} "$INSTDIR\twapp.exe"
  ${RemoveOwnFile} "$INSTDIR\twapp64.exe"
  ${RemoveOwnFile} "$INSTDIR\LICENSE.txt"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallRoot"
  ${If} $EXEDIR != $INSTDIR
    ${RemoveOwnFile} "$INSTDIR\uninstall.exe"
    StrCpy $0 $INSTDIR
    Call un.RemoveFolderAndParents
  ${ElseIfNot} $Replacing == 1
    Call un.HandOverTheRemovalOfItself
  ${EndIf}
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ${If} ${RebootFlag}
    ${Log} "uninstalled; files in use are removed when Windows restarts"
    SetErrorLevel ${EXIT_RESTART_NEEDED}
    ${IfCmd} MessageBox MB_YESNO|MB_ICONQUESTION "$(UninstallInUse)" /SD IDNO IDYES ${||} Reboot ${|}
  ${Else}
    ${Log} "uninstalled"
  ${EndIf}
  Call un.RemoveTemporaryCopyAtRestart
SectionEnd

; Run in place, the uninstaller cannot delete itself: a copy of it does once
; it has ended, from a folder of its own under %TEMP% that NSIS makes as for
; any uninstaller run as itself, and that goes at the next restart. The
; outermost folder the setup program made goes along; the uninstall entry
; that named it is gone by then.
Function un.HandOverTheRemovalOfItself
  System::Call 'kernel32::GetCurrentProcessId() i .r0'
  StrCpy $2 ""
  ${If} ${RebootFlag}
    StrCpy $2 " /RESTART"
  ${EndIf}
  Exec '"$INSTDIR\uninstall.exe" /S$2 /ROOT=$1 /FINISH=$0'
FunctionEnd

; The copy's work: waits for the uninstaller that handed over (given by
; /FINISH=, its process id) to end, then removes it and its folders; those
; that hold files in use (/RESTART) at the restart, after the files.
Function un.FinishRemovingTheUninstaller
  ${GetOptions} $R0 "/ROOT=" $R2
  ClearErrors
  ${GetOptions} $R0 "/RESTART" $0
  ${IfNot} ${Errors}
    SetRebootFlag true
  ${EndIf}
  System::Call 'kernel32::OpenProcess(i 0x100000, i 0, i R1) p .r0'
  ${If} $0 P<> 0
    System::Call 'kernel32::WaitForSingleObject(p r0, i 60000) i .r1'
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  ; The program that started this copy ran from the same file: it ends in a moment.
  ${For} $1 1 100
    Delete "$INSTDIR\uninstall.exe"
    ${IfNot} ${FileExists} "$INSTDIR\uninstall.exe"
      ${Break}
    ${EndIf}
    Sleep 100
  ${Next}
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ${Log} "$INSTDIR\uninstall.exe is still running: it is removed at the next restart"
    Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  ${EndIf}
  StrCpy $0 $INSTDIR
  StrCpy $1 $R2
  Call un.RemoveFolderAndParents
  Call un.RemoveTemporaryCopyAtRestart
FunctionEnd

; NSIS runs the uninstaller from a copy of itself in a folder of its own
; under %TEMP%, and asks for both to go at the next restart, the folder
; first, which fails then while the copy is still in it: the folder is
; asked for once more, after the copy. Through the system directly, as it is
; no file of the installation: it asks for no restart.
Function un.RemoveTemporaryCopyAtRestart
  ${GetFileName} $EXEDIR $0
  StrCpy $0 $0 4
  ${GetParent} $EXEDIR $1
  ${If} $0 == "~nsu"
  ${AndIf} $1 == $TEMP
    System::Call 'kernel32::MoveFileExW(w "$EXEDIR", p 0, i 4) i .r0'
  ${EndIf}
FunctionEnd
