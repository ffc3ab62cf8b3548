; The setup program's options. NSIS itself takes /D= only unquoted and last:
; it drops, without a word, a folder that is not a full path, strips the
; characters a path cannot hold, and ignores a quoted "/D=...", which the
; option before it then swallows (its value reads `English "/D=C:\...`). A
; command line built from separate arguments quotes one with a space in it,
; so here /D= is read from the command line as Windows passed it, in either
; form, and checked like the folders of /SDKPATH= and /SDKPATH64=.

!include StrFunc.nsh
${StrLoc}

Var Options         ; the command line's options, without /D=
Var FolderOption    ; what /D= gave, quotes and all taken off
Var HasFolderOption ; "1" when the command line has a /D=

; Reads /D= into $FolderOption and the other options into $Options.
Function ReadCommandLine
  Push $0
  Push $1
  Push $2
  ${GetParameters} $Options
  StrCpy $FolderOption ""
  StrCpy $HasFolderOption ""
  ${StrLoc} $0 $Options '"/D=' ">"
  ${If} $0 != ""
    ; Quoted, anywhere: the folder runs to the closing quote, and the
    ; options are what stands around it.
    StrCpy $HasFolderOption 1
    IntOp $1 $0 + 4
    StrCpy $1 $Options "" $1
    ${StrLoc} $2 $1 '"' ">"
    ${If} $2 == ""
      StrLen $2 $1
    ${EndIf}
    StrCpy $FolderOption $1 $2
    IntOp $2 $2 + 1
    StrCpy $1 $1 "" $2
    StrCpy $Options $Options $0
    StrCpy $Options "$Options$1"
  ${Else}
    ; Unquoted, last: NSIS has cut it off the parameters already; the
    ; command line Windows passed still has it as it was written.
    System::Call 'kernel32::GetCommandLineW() w .r1'
    ${StrLoc} $0 $1 " /D=" ">"
    ${If} $0 != ""
      StrCpy $HasFolderOption 1
      IntOp $0 $0 + 4
      StrCpy $FolderOption $1 "" $0
    ${EndIf}
  ${EndIf}
  Push $FolderOption
  Call TrimOptionValue
  Pop $FolderOption
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The value on the stack without the spaces and quotes around it, and
; without a trailing backslash unless it is a drive's root (C:\). An option
; written whole in quotes ("/LANG=English") leaves its closing quote on the
; value.
Function TrimOptionValue
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1
    ${If} $1 == " "
    ${OrIf} $1 == '"'
      StrCpy $0 $0 "" 1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
  ${Do}
    StrCpy $1 $0 "" -1
    ${If} $1 == " "
    ${OrIf} $1 == '"'
      StrCpy $0 $0 -1
    ${Else}
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $1 $0 "" -1
  ${If} $1 == "\"
    StrCpy $1 $0 "" -2
    ${If} $1 != ":\"
      StrCpy $0 $0 -1
    ${EndIf}
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

Var OptionMissing  ; "1" when the last option looked for is not on the command line

; The value of the option on the stack (its name with "=", such as /LANG=),
; pushed back trimmed. The option may be written /NAME=value (the value then
; runs to the next option), /NAME="value", or quoted whole, "/NAME=value", the
; way a command line built from separate arguments quotes one with a space.
Function OptionValueOf
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $OptionMissing ""
  StrLen $4 $0
  ; A space first, so that every option follows one.
  StrCpy $1 " $Options"
  ${StrLoc} $2 $1 ' "$0' ">"
  ${If} $2 != ""
    IntOp $2 $2 + $4
    IntOp $2 $2 + 2
    StrCpy $3 $1 "" $2
    ${StrLoc} $2 $3 '"' ">"
  ${Else}
    ${StrLoc} $2 $1 " $0" ">"
    ${If} $2 == ""
      StrCpy $OptionMissing 1
      StrCpy $3 ""
    ${Else}
      IntOp $2 $2 + $4
      IntOp $2 $2 + 1
      StrCpy $3 $1 "" $2
      StrCpy $2 $3 1
      ${If} $2 == '"'
        StrCpy $3 $3 "" 1
        ${StrLoc} $2 $3 '"' ">"
      ${Else}
        ; Unquoted: to the next option, quoted or not.
        ${StrLoc} $2 $3 " /" ">"
        ${StrLoc} $4 $3 ' "/' ">"
        ${If} $4 != ""
          ${If} $2 == ""
            StrCpy $2 $4
          ${ElseIf} $4 < $2
            StrCpy $2 $4
          ${EndIf}
        ${EndIf}
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $2 != ""
    StrCpy $3 $3 $2
  ${EndIf}
  Push $3
  Call TrimOptionValue
  Pop $0
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; ${OptionValue} name out: the option's value; the error flag when the
; command line does not have it.
!macro OptionValue name out
  Push "${name}"
  Call OptionValueOf
  Pop ${out}
  ClearErrors
  ${If} $OptionMissing == 1
    SetErrors
  ${EndIf}
!macroend
!define OptionValue "!insertmacro OptionValue"

; Pushes "1" when the path on the stack is a full path that a folder can
; have: a drive's (C:\...) or a share's (\\server\share...), with none of the
; characters no path holds; "0" otherwise.
Function IsFullPath
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $3 0
  StrCpy $1 $0 2
  StrCpy $2 $0 1 1
  ${If} $1 == "\\"
    StrCpy $1 $0 1 2
    ${If} $1 != ""
    ${AndIf} $1 != "\"
      StrCpy $3 1
    ${EndIf}
  ${ElseIf} $2 == ":"
    StrCpy $1 $0 1 2
    StrCpy $2 $0 1
    ${If} $1 == "\"
    ${AndIf} $2 != "\"
      StrCpy $3 1
    ${EndIf}
  ${EndIf}
  ; None of <>"|?* anywhere, and no colon past the drive's.
  StrLen $4 $0
  StrCpy $2 2
  ${DoWhile} $2 < $4
    StrCpy $1 $0 1 $2
    ${If} $1 == "<"
    ${OrIf} $1 == ">"
    ${OrIf} $1 == '"'
    ${OrIf} $1 == "|"
    ${OrIf} $1 == "?"
    ${OrIf} $1 == "*"
    ${OrIf} $1 == ":"
      StrCpy $3 0
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $3
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

Var BadOption  ; the option a refusal names

; Ends the setup program before anything is written: the message on the
; screen (none when silent), the line in the log, the bad option's exit code.
!macro Refuse message line
  ${Log} "${line}"
  MessageBox MB_OK|MB_ICONSTOP "${message}" /SD IDOK
  SetErrorLevel ${EXIT_BAD_OPTION}
  Quit
!macroend
!define Refuse "!insertmacro Refuse"
