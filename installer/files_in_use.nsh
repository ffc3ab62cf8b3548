; Files the installation owns that an application may hold: a source or a
; camera library a running application has loaded, a running twapp.exe.
; Windows neither deletes nor replaces such a file, but it renames it. One in
; use is renamed to a free name beside it and removed at the next restart,
; its folder after it: its own name is free at once for a new installation,
; which the removal at restart then leaves alone. The restart is then needed,
; and the program says so; nothing is left behind as if removed.

!macro DEFINE_REMOVE_FILE un
  ; Removes the file on the stack, now or at the next restart.
  Function ${un}RemoveOwnFile
    Exch $0
    Push $1
    Push $2
    Delete "$0"
    ${If} ${FileExists} "$0"
      ${GetParent} "$0" $1
      GetTempFileName $2 "$1"
      Delete $2
      ClearErrors
      ${If} $2 != ""
        Rename "$0" $2
      ${EndIf}
      ${If} ${Errors}
      ${OrIf} $2 == ""
        StrCpy $2 "$0"
      ${EndIf}
      Delete /REBOOTOK $2
      ${If} ${FileExists} $2
        RMDir /REBOOTOK "$1"
        ${Log} "in use: $0 (now $2) is removed at the next restart"
      ${EndIf}
    ${EndIf}
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd

  ; Removes the folder on the stack when it is empty; once a file has to wait
  ; for the restart, the folder waits for it too.
  Function ${un}RemoveOwnFolder
    Exch $0
    RMDir "$0"
    ${If} ${RebootFlag}
    ${AndIf} ${FileExists} "$0\*.*"
      RMDir /REBOOTOK "$0"
    ${EndIf}
    Pop $0
  FunctionEnd

  ; Removes the folder $0 and, while they are empty, the folders above it up
  ; to $1, the outermost one the setup program made for the installation
  ; ("" or $0 itself: none above it).
  Function ${un}RemoveFolderAndParents
    Push $2
    Push $3
    Push $4
    Push $0
    Call ${un}RemoveOwnFolder
    StrLen $2 $1
    StrCpy $3 $0 $2
    StrCpy $4 $0 1 $2
    ${If} $1 != ""
    ${AndIf} $3 == $1
    ${AndIf} $4 == "\"
      StrCpy $3 $0
      ${Do}
        ${GetParent} $3 $3
        StrLen $4 $3
        ${If} $4 < $2
          ${Break}
        ${EndIf}
        Push $3
        Call ${un}RemoveOwnFolder
      ${LoopUntil} $3 == $1
    ${EndIf}
    Pop $4
    Pop $3
    Pop $2
  FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_FILE ""
!insertmacro DEFINE_REMOVE_FILE "un."

!macro RemoveOwnFile path
  Push "${path}"
  !ifdef __UNINSTALL__
    Call un.RemoveOwnFile
  !else
    Call RemoveOwnFile
  !endif
!macroend
!define RemoveOwnFile "!insertmacro RemoveOwnFile"

!macro RemoveOwnFolder path
  Push "${path}"
  !ifdef __UNINSTALL__
    Call un.RemoveOwnFolder
  !else
    Call RemoveOwnFolder
  !endif
!macroend
!define RemoveOwnFolder "!insertmacro RemoveOwnFolder"

; Puts a file the setup program carries into a folder, out of the way of an
; older copy an application holds.
!macro PutFile folder name source
  SetOutPath "${folder}"
  ${RemoveOwnFile} "${folder}\${name}"
  File "/oname=${name}" "${source}"
!macroend
