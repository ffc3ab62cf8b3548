; The log of a run of the setup program or of the uninstaller: one line for
; each thing done or refused, in a file of the user's temporary folder that
; each run starts afresh. A silent run has no other voice: without it, a
; refusal or a note would go unsaid. UTF-16 with its byte-order mark, so that
; folder names the ANSI code page lacks come out whole.
;
; The lines are in English whatever the language of the windows: the log is
; for whoever looks into a fault. They also go to the list of details of the
; interactive program.

Var LogFile

; Starts the log in $TEMP\<name>, emptying what an earlier run left there.
!macro StartLog name
  StrCpy $LogFile "$TEMP\${name}"
  Push $0
  ClearErrors
  FileOpen $0 "$LogFile" w
  ${IfNot} ${Errors}
    FileWriteUTF16LE /BOM $0 ""
    FileClose $0
  ${EndIf}
  Pop $0
!macroend

!macro DEFINE_LOG_FUNCTION un
  ; Appends the line on the stack.
  Function ${un}LogLine
    Exch $0
    Push $1
    DetailPrint "$0"
    ClearErrors
    FileOpen $1 "$LogFile" a
    ${IfNot} ${Errors}
      FileSeek $1 0 END
      FileWriteUTF16LE $1 "$0$\r$\n"
      FileClose $1
    ${EndIf}
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro DEFINE_LOG_FUNCTION ""
!insertmacro DEFINE_LOG_FUNCTION "un."

!macro Log text
  Push "${text}"
  !ifdef __UNINSTALL__
    Call un.LogLine
  !else
    Call LogLine
  !endif
!macroend
!define Log "!insertmacro Log"
