; Whether the TWAIN Working Group's manager, TWAINDSM.dll, is there for each
; word size installed. 64-bit applications, and most current 32-bit ones,
; reach sources only through it; the older twain_32.dll, part of Windows,
; serves 32-bit applications alone. The manager is not the setup program's
; to install, but without it an application finds nothing and nothing says
; why: the last page and the log say it. The manager lives in the system
; folder of its word size: System32 for 64-bit programs, SysWOW64 for 32-bit
; ones on 64-bit Windows, System32 for 32-bit ones on 32-bit Windows.

Var FinishNotes  ; what the last page adds after "installed"
Var NoteFolder   ; the folder a note names

!macro AddFinishNote text
  StrCpy $FinishNotes "$FinishNotes$\r$\n$\r$\n${text}"
!macroend

Function CheckManagers
  Push $0
  StrCpy $FinishNotes ""
  ; A 32-bit program such as this one sees SysWOW64 as its system folder.
  ${If} ${RunningX64}
    StrCpy $NoteFolder "$WINDIR\SysWOW64"
  ${Else}
    StrCpy $NoteFolder "$WINDIR\System32"
  ${EndIf}
  ${If} ${FileExists} "$SYSDIR\TWAINDSM.dll"
    ${Log} "32-bit applications: the manager TWAINDSM.dll is in $NoteFolder"
    !insertmacro AddFinishNote "$(Manager32Found)"
  ${Else}
    ${Log} "32-bit applications: the manager TWAINDSM.dll is not in $NoteFolder (setup does not install it): those that use it do not find the source"
    !insertmacro AddFinishNote "$(Manager32Missing)"
  ${EndIf}
  ${If} $Installs64 == 1
    StrCpy $NoteFolder "$WINDIR\System32"
    ${DisableX64FSRedirection}
    StrCpy $0 0
    ${If} ${FileExists} "$NoteFolder\TWAINDSM.dll"
      StrCpy $0 1
    ${EndIf}
    ${EnableX64FSRedirection}
    ${If} $0 == 1
      ${Log} "64-bit applications: the manager TWAINDSM.dll is in $NoteFolder"
      !insertmacro AddFinishNote "$(Manager64Found)"
    ${Else}
      ${Log} "64-bit applications: the manager TWAINDSM.dll is not in $NoteFolder (setup does not install it): they find no source"
      !insertmacro AddFinishNote "$(Manager64Missing)"
    ${EndIf}
  ${ElseIf} ${RunningX64}
    ${Log} "only the 32-bit source is installed on 64-bit Windows: 64-bit applications do not find it"
    !insertmacro AddFinishNote "$(Only32On64)"
  ${EndIf}
  Pop $0
FunctionEnd
