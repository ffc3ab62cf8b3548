; The interactive setup program's page for the camera library: the folder of
; the maker's VXCAMSDK.dll for each source installed, empty for the simulated
; library. It offers what the silent setup program would choose (the folder
; SdkPath names already, or the one /SDKPATH= gives).

!include nsDialogs.nsh

Var CameraField32
Var CameraField64
Var CheckedFolder  ; the folder a message of the page names

Function CameraLibraryPage
  !insertmacro MUI_HEADER_TEXT "$(CameraPageTitle)" "$(CameraPageSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 40u "$(CameraPageText)"
  Pop $0
  ${NSD_CreateLabel} 0 46u 100% 10u "$(CameraFolder32)"
  Pop $0
  ${NSD_CreateText} 0 58u 236u 12u "$SdkPath32"
  Pop $CameraField32
  ${NSD_CreateBrowseButton} 242u 57u 58u 14u "$(^BrowseBtn)"
  Pop $0
  ${NSD_OnClick} $0 BrowseCameraFolder32
  ${If} $Installs64 == 1
    ${NSD_CreateLabel} 0 80u 100% 10u "$(CameraFolder64)"
    Pop $0
    ${NSD_CreateText} 0 92u 236u 12u "$SdkPath64"
    Pop $CameraField64
    ${NSD_CreateBrowseButton} 242u 91u 58u 14u "$(^BrowseBtn)"
    Pop $0
    ${NSD_OnClick} $0 BrowseCameraFolder64
  ${EndIf}
  nsDialogs::Show
FunctionEnd

!macro BrowseInto field caption
  Pop $0
  ${NSD_GetText} ${field} $1
  nsDialogs::SelectFolderDialog "${caption}" "$1"
  Pop $1
  ${If} $1 != error
    ${NSD_SetText} ${field} $1
  ${EndIf}
!macroend

Function BrowseCameraFolder32
  !insertmacro BrowseInto $CameraField32 "$(CameraFolder32)"
FunctionEnd

Function BrowseCameraFolder64
  !insertmacro BrowseInto $CameraField64 "$(CameraFolder64)"
FunctionEnd

; The folder in the field, checked: stays on the page (Abort) when it is not
; a full path, or has no VXCAMSDK.dll and the user does not want it anyway.
!macro TakeCameraFolder field chosen origin
  ${NSD_GetText} ${field} $CheckedFolder
  Push $CheckedFolder
  Call TrimOptionValue
  Pop $CheckedFolder
  ${If} $CheckedFolder != ""
    Push $CheckedFolder
    Call IsFullPath
    Pop $0
    ${If} $0 != 1
      MessageBox MB_OK|MB_ICONEXCLAMATION "$(FolderNotAFullPath)"
      Abort
    ${EndIf}
    ${IfNot} ${FileExists} "$CheckedFolder\VXCAMSDK.dll"
      ${IfCmd} MessageBox MB_YESNO|MB_ICONQUESTION "$(NoLibraryInFolder)" IDNO ${||} Abort ${|}
    ${EndIf}
  ${EndIf}
  ${If} $CheckedFolder != ${chosen}
    StrCpy ${chosen} $CheckedFolder
    StrCpy ${origin} "the camera library page"
  ${EndIf}
!macroend

Function CameraLibraryPageLeave
  !insertmacro TakeCameraFolder $CameraField32 $SdkPath32 $SdkOrigin32
  ${If} $Installs64 == 1
    !insertmacro TakeCameraFolder $CameraField64 $SdkPath64 $SdkOrigin64
  ${EndIf}
FunctionEnd
