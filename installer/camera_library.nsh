; Which camera library each source drives. The setup program puts the
; simulated library in a folder of its own in the installation folder and
; points SdkPath at it, unless SdkPath already names another folder (the
; camera maker's library, which its own setup or the user set) or the command
; line or the camera library page names one. It never writes into, nor takes
; away, a folder that it did not make for the simulated library.
;
; Release 3.5.0 put the simulated library in <folder>\SDK and SDK64, where a
; maker's library copied over it was then replaced by the next setup and
; taken away by the uninstaller. A library there that is not the simulated
; one is kept out of that uninstaller's reach while it runs, and SdkPath
; keeps naming it.

!define STAND_IN_32 "SimulatedCamera"
!define STAND_IN_64 "SimulatedCamera64"
!define RELEASE_3_5_STAND_IN_32 "SDK"
!define RELEASE_3_5_STAND_IN_64 "SDK64"

Var SdkPath32    ; the maker's folder SdkPath names, "" for the simulated library
Var SdkPath64
Var SdkOrigin32  ; where that folder came from, for the log
Var SdkOrigin64

; ${ReadDword} handle out: the little-endian 32-bit number at the file's position.
!macro ReadDword handle out
  Push $9
  FileReadWord ${handle} $9
  FileReadWord ${handle} ${out}
  IntOp ${out} ${out} << 16
  IntOp ${out} ${out} | $9
  Pop $9
!macroend
!define ReadDword "!insertmacro ReadDword"

!macro ReadWordAt handle offset out
  FileSeek ${handle} ${offset} SET
  FileReadWord ${handle} ${out}
!macroend

!macro ReadDwordAt handle offset out
  FileSeek ${handle} ${offset} SET
  ${ReadDword} ${handle} ${out}
!macroend

; Pushes "1" when the library on the stack is the simulated camera library,
; "0" otherwise. Only the simulated library exports the entry points its
; tests configure it with (SimCamReset among them), which a maker's library
; has no use for. The file is read, never loaded: it may be of the other word
; size, and a maker's library has no business running inside the setup
; program. Whatever cannot be read counts as a maker's library, to be kept.
Function IsSimulatedLibrary
  Exch $R9
  Push $R0
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  StrCpy $R8 0
  ClearErrors
  FileOpen $R0 "$R9" r
  ${IfNot} ${Errors}
    ; The PE header, its optional header and the export directory's address
    ; (the first data directory, at 96 in a 32-bit optional header, at 112 in
    ; a 64-bit one).
    !insertmacro ReadDwordAt $R0 0x3C $R1
    !insertmacro ReadDwordAt $R0 $R1 $R2
    ${If} $R2 = 0x4550
      IntOp $R2 $R1 + 6
      !insertmacro ReadWordAt $R0 $R2 $R2
      IntOp $R3 $R1 + 20
      !insertmacro ReadWordAt $R0 $R3 $R3
      IntOp $R4 $R1 + 24
      !insertmacro ReadWordAt $R0 $R4 $R5
      ${If} $R5 = 0x20B
        IntOp $R5 $R4 + 112
      ${Else}
        IntOp $R5 $R4 + 96
      ${EndIf}
      !insertmacro ReadDwordAt $R0 $R5 $R6
      ; The section holding the export directory; its tables and names are in
      ; the same one. $R7 becomes the difference between addresses and file
      ; offsets there.
      IntOp $R4 $R4 + $R3
      StrCpy $R7 ""
      ${If} $R6 <> 0
        ${ForEach} $R1 1 $R2 + 1
          IntOp $R3 $R4 + 8
          !insertmacro ReadDwordAt $R0 $R3 $R3
          ${ReadDword} $R0 $R5
          ${ReadDword} $R0 $R9
          ${If} $R9 > $R3
            StrCpy $R3 $R9
          ${EndIf}
          ${ReadDword} $R0 $R9
          IntOp $R3 $R3 + $R5
          ${If} $R6 >= $R5
          ${AndIf} $R6 < $R3
            IntOp $R7 $R5 - $R9
            ${Break}
          ${EndIf}
          IntOp $R4 $R4 + 40
        ${Next}
      ${EndIf}
      ${If} $R7 != ""
        ; Number of names at 24, the table of their addresses at 32.
        IntOp $R6 $R6 - $R7
        IntOp $R1 $R6 + 24
        !insertmacro ReadDwordAt $R0 $R1 $R2
        ${ReadDword} $R0 $R3
        ${ReadDword} $R0 $R3
        IntOp $R3 $R3 - $R7
        ${If} $R2 > 65535
          StrCpy $R2 65535
        ${EndIf}
        ${ForEach} $R1 1 $R2 + 1
          !insertmacro ReadDwordAt $R0 $R3 $R4
          IntOp $R4 $R4 - $R7
          FileSeek $R0 $R4 SET
          FileRead $R0 $R5 16
          ${If} $R5 S== "SimCamReset"
            StrCpy $R8 1
            ${Break}
          ${EndIf}
          IntOp $R3 $R3 + 4
        ${Next}
      ${EndIf}
    ${EndIf}
    FileClose $R0
  ${EndIf}
  StrCpy $R9 $R8
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
  Exch $R9
FunctionEnd

; The folder on the stack, as SdkPath holds it; pushes it back when it names
; a folder other than the simulated library of the installation found, ""
; when it is that one (or nothing). $0 is this word size's folder of the
; simulated library, $1 release 3.5.0's.
Function KeptSdkPath
  Exch $2
  Push $3
  Push $2
  Call TrimOptionValue
  Pop $2
  ${If} $InstalledFolder != ""
    ${If} $2 == "$InstalledFolder\$0"
      StrCpy $2 ""
    ${ElseIf} $2 == "$InstalledFolder\$1"
      StrCpy $3 0
      ${If} ${FileExists} "$2\VXCAMSDK.dll"
        Push "$2\VXCAMSDK.dll"
        Call IsSimulatedLibrary
        Pop $3
      ${EndIf}
      ${IfNot} ${FileExists} "$2\VXCAMSDK.dll"
      ${OrIf} $3 == 1
        StrCpy $2 ""
      ${EndIf}
    ${EndIf}
  ${EndIf}
  Pop $3
  Exch $2
FunctionEnd

; An empty value chooses the simulated library; anything else must be a full path.
!macro CheckSdkPathOption option value
  ${If} ${value} != ""
    Push ${value}
    Call IsFullPath
    Pop $1
    ${If} $1 != 1
      StrCpy $BadOption "${option}${value}"
      ${Refuse} "$(OptionNotAFullPath)" "refused: ${option}${value} is not a full path"
    ${EndIf}
  ${EndIf}
!macroend

; Sets $SdkPath32 and $SdkPath64 from the registry and the command line;
; quits with a message and the bad option's exit code when /SDKPATH= or
; /SDKPATH64= is not a full path.
Function ChooseCameraLibraries
  Push $0
  Push $1
  Push $2
  StrCpy $SdkOrigin32 ""
  StrCpy $SdkOrigin64 ""
  ReadRegStr $2 HKLM "${SETTINGS_KEY}" "SdkPath"
  StrCpy $0 "${STAND_IN_32}"
  StrCpy $1 "${RELEASE_3_5_STAND_IN_32}"
  Push $2
  Call KeptSdkPath
  Pop $SdkPath32
  ${If} $SdkPath32 != ""
    StrCpy $SdkOrigin32 "kept: it names another library than the simulated one"
  ${EndIf}
  StrCpy $SdkPath64 ""
!ifdef VX_DS64
  ${If} ${RunningX64}
    SetRegView 64
    ReadRegStr $2 HKLM "${SETTINGS_KEY}" "SdkPath"
    SetRegView 32
    StrCpy $0 "${STAND_IN_64}"
    StrCpy $1 "${RELEASE_3_5_STAND_IN_64}"
    Push $2
    Call KeptSdkPath
    Pop $SdkPath64
    ${If} $SdkPath64 != ""
      StrCpy $SdkOrigin64 "kept: it names another library than the simulated one"
    ${EndIf}
  ${EndIf}
!endif

  ${OptionValue} "/SDKPATH=" $0
  ${IfNot} ${Errors}
    !insertmacro CheckSdkPathOption "/SDKPATH=" $0
    StrCpy $SdkPath32 $0
    StrCpy $SdkOrigin32 "/SDKPATH="
  ${EndIf}
  ${OptionValue} "/SDKPATH64=" $0
  ${IfNot} ${Errors}
    !insertmacro CheckSdkPathOption "/SDKPATH64=" $0
    ${If} $Installs64 == 1
      StrCpy $SdkPath64 $0
      StrCpy $SdkOrigin64 "/SDKPATH64="
    ${Else}
      ${Log} "/SDKPATH64= ignored: no 64-bit source is installed here"
    ${EndIf}
  ${EndIf}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; The SdkPath a word size's source gets: the maker's folder, or the
; installation's own simulated library.
!macro SdkPathFor chosen standIn out
  ${If} ${chosen} == ""
    StrCpy ${out} "$INSTDIR\${standIn}"
  ${Else}
    StrCpy ${out} ${chosen}
  ${EndIf}
!macroend

; A maker's library in release 3.5.0's folder of the simulated one, in the
; folder on the stack, is moved aside to a name of its own beside it, which
; is pushed back ("" when there is nothing to keep).
Function ShieldMakerLibrary
  Exch $0
  Push $1
  Push $2
  StrCpy $2 ""
  ${If} ${FileExists} "$0\VXCAMSDK.dll"
    Push "$0\VXCAMSDK.dll"
    Call IsSimulatedLibrary
    Pop $1
    ${If} $1 != 1
      GetTempFileName $2 "$0"
      Delete $2
      ClearErrors
      Rename "$0\VXCAMSDK.dll" $2
      ${If} ${Errors}
        StrCpy $2 ""
      ${Else}
        ${Log} "kept $0\VXCAMSDK.dll, not the simulated library, out of the way of the earlier uninstaller"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Puts the library ShieldMakerLibrary moved (on the stack) back in its folder.
Function UnshieldMakerLibrary
  Exch $0
  Push $1
  ${If} $0 != ""
    ${GetParent} $0 $1
    Rename $0 "$1\VXCAMSDK.dll"
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; The log's line for a source's camera library.
!macro LogSource bits chosen origin sdkPath
  ${If} ${chosen} == ""
    ${Log} "${bits}-bit source: SdkPath ${sdkPath}, the simulated camera library"
  ${Else}
    ${Log} "${bits}-bit source: SdkPath ${sdkPath} (${origin}); the simulated camera library is in $INSTDIR\${STAND_IN_${bits}}"
    ${IfNot} ${FileExists} "${sdkPath}\VXCAMSDK.dll"
      ${Log} "warning: there is no VXCAMSDK.dll in ${sdkPath} yet"
    ${EndIf}
  ${EndIf}
!macroend
