; Included into CPack's installer script: the installer's folder on PATH,
; and an uninstall that leaves nothing the installer wrote.
;
; The folder is added to PATH by default: the machine's for an install for
; all users (the installer makes one wherever the user is an
; administrator), the user's own otherwise. The options page, or /NOPATH on
; the command line (/S /NOPATH for a silent install), leaves PATH as it is.
; The installer records the entry it added; the uninstaller takes away that
; entry and no other, and nothing where none was added.
;
; Defines needed: CSVTOTAV_VENDOR and CSVTOTAV_REGISTRY_KEY (CPack's
; CPACK_PACKAGE_VENDOR and CPACK_PACKAGE_INSTALL_REGISTRY_KEY). The
; functions use $R0 to $R9 as they like.

!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define CSVTOTAV_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${CSVTOTAV_REGISTRY_KEY}"
!define CSVTOTAV_MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define CSVTOTAV_USER_ENVIRONMENT "Environment"
; The predefined keys as the 64-bit System plug-in takes a handle: sign-extended.
!define CSVTOTAV_HKLM_HANDLE -2147483646
!define CSVTOTAV_HKCU_HANDLE -2147483647

; The length of the PATH value of the environment ("machine" or "user", in
; $R5) in characters into $R3: 0 where there is none, -1 where it cannot be
; read. A value that does not fit a variable of the installer
; (NSIS_MAX_STRLEN) must not be read: ReadRegStr would give the empty text,
; and writing PATH back would lose it.
!macro CsvtotavPathLength
  ${If} $R5 == "machine"
    System::Call 'advapi32::RegGetValueW(p ${CSVTOTAV_HKLM_HANDLE}, w "${CSVTOTAV_MACHINE_ENVIRONMENT}", w "Path", i 0x10000006, p 0, p 0, *i .r13) i .r14'
  ${Else}
    System::Call 'advapi32::RegGetValueW(p ${CSVTOTAV_HKCU_HANDLE}, w "${CSVTOTAV_USER_ENVIRONMENT}", w "Path", i 0x10000006, p 0, p 0, *i .r13) i .r14'
  ${EndIf}
  ${If} $R4 = 2  ; ERROR_FILE_NOT_FOUND: no PATH of its own
    StrCpy $R3 0
  ${ElseIf} $R4 <> 0
    StrCpy $R3 -1
  ${Else}
    IntOp $R3 $R3 / 2  ; bytes, the terminator included
  ${EndIf}
!macroend

; Whether PATH of the environment in $R5, whose length $R3 is, can be read
; and written with $R1 added: $R4 is 1 where it can.
!macro CsvtotavPathFits
  StrLen $R4 $R1
  IntOp $R4 $R4 + $R3
  IntOp $R4 $R4 + 2
  ${If} $R3 >= 0
  ${AndIf} $R4 < ${NSIS_MAX_STRLEN}
    StrCpy $R4 1
  ${Else}
    StrCpy $R4 0
  ${EndIf}
!macroend

!macro CsvtotavReadPath
  ${If} $R5 == "machine"
    ReadRegStr $R0 HKLM "${CSVTOTAV_MACHINE_ENVIRONMENT}" "Path"
  ${Else}
    ReadRegStr $R0 HKCU "${CSVTOTAV_USER_ENVIRONMENT}" "Path"
  ${EndIf}
!macroend

; PATH keeps its type, REG_EXPAND_SZ, which Windows gives it; a PATH left
; empty is no value at all.
!macro CsvtotavWritePath
  ${If} $R5 == "machine"
    ${If} $R0 == ""
      DeleteRegValue HKLM "${CSVTOTAV_MACHINE_ENVIRONMENT}" "Path"
    ${Else}
      WriteRegExpandStr HKLM "${CSVTOTAV_MACHINE_ENVIRONMENT}" "Path" $R0
    ${EndIf}
  ${Else}
    ${If} $R0 == ""
      DeleteRegValue HKCU "${CSVTOTAV_USER_ENVIRONMENT}" "Path"
    ${Else}
      WriteRegExpandStr HKCU "${CSVTOTAV_USER_ENVIRONMENT}" "Path" $R0
    ${EndIf}
  ${EndIf}
  ; Programs started from now on (a console from the Start menu) read it.
  SendMessage ${HWND_BROADCAST} ${WM_WININICHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Function CsvtotavAddToPath
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NOPATH" $R1
  ${IfNot} ${Errors}
    DetailPrint "PATH is left as it is (/NOPATH)."
    Return
  ${EndIf}
  !insertmacro MUI_INSTALLOPTIONS_READ $R0 "NSIS.InstallOptions.ini" "Field 3" "State"
  ${If} $R0 != 1
    DetailPrint "PATH is left as it is."
    Return
  ${EndIf}
  ${If} $SV_ALLUSERS == "AllUsers"
    StrCpy $R5 "machine"
  ${Else}
    StrCpy $R5 "user"
  ${EndIf}
  StrCpy $R1 $INSTDIR
  !insertmacro CsvtotavPathLength
  !insertmacro CsvtotavPathFits
  ${If} $R4 != 1
    DetailPrint "PATH is too long for the installer to change: $INSTDIR is not added."
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is too long for the installer to change safely, so $INSTDIR is not added to it. Add it yourself to run csv2tav from any console." /SD IDOK
    Return
  ${EndIf}
  !insertmacro CsvtotavReadPath
  ; An entry that names the folder already (letter case aside, with or
  ; without a final "\") is the user's own: none is added, and none is
  ; taken away.
  StrCpy $R6 ""  ; the entry being read
  StrCpy $R7 0   ; its position
  StrLen $R8 $R0
  ${Do}
    ${If} $R7 < $R8
      StrCpy $R9 $R0 1 $R7
    ${Else}
      StrCpy $R9 ";"
    ${EndIf}
    ${If} $R9 == ";"
      ${If} $R6 == $R1
      ${OrIf} $R6 == "$R1\"
        DetailPrint "PATH holds $INSTDIR already."
        Return
      ${EndIf}
      StrCpy $R6 ""
    ${Else}
      StrCpy $R6 "$R6$R9"
    ${EndIf}
    IntOp $R7 $R7 + 1
  ${LoopUntil} $R7 > $R8
  ${If} $R0 == ""
    StrCpy $R0 $R1
  ${Else}
    StrCpy $R0 "$R0;$R1"
  ${EndIf}
  !insertmacro CsvtotavWritePath
  DetailPrint "$INSTDIR is added to the $R5's PATH."
  WriteRegStr SHCTX "${CSVTOTAV_UNINSTALL_KEY}" "CSVtoTavPathEntry" $R1
  WriteRegStr SHCTX "${CSVTOTAV_UNINSTALL_KEY}" "CSVtoTavPathOf" $R5
FunctionEnd

Function un.CsvtotavRemoveFromPath
  ReadRegStr $R1 SHCTX "${CSVTOTAV_UNINSTALL_KEY}" "CSVtoTavPathEntry"
  ReadRegStr $R5 SHCTX "${CSVTOTAV_UNINSTALL_KEY}" "CSVtoTavPathOf"
  ${If} $R1 == ""
    Return  ; the installer added none
  ${EndIf}
  !insertmacro CsvtotavPathLength
  !insertmacro CsvtotavPathFits
  ${If} $R4 != 1
    DetailPrint "PATH is too long for the uninstaller to change: $R1 stays in it."
    MessageBox MB_OK|MB_ICONEXCLAMATION "PATH is too long for the uninstaller to change safely, so $R1 stays in it. Take it away yourself." /SD IDOK
    Return
  ${EndIf}
  !insertmacro CsvtotavReadPath
  ; Takes away the last entry that is the one added, letter for letter, the
  ; entries around it as they are (empty ones too): $R3 holds every entry
  ; read, each after a ";", $R4 those before the last such entry, $R5 those
  ; after it.
  StrCpy $R2 0
  StrCpy $R3 ""
  StrCpy $R4 ""
  Push $R5
  StrCpy $R5 ""
  StrCpy $R6 ""
  StrCpy $R7 0
  StrLen $R8 $R0
  ${Do}
    ${If} $R7 < $R8
      StrCpy $R9 $R0 1 $R7
    ${Else}
      StrCpy $R9 ";"
    ${EndIf}
    ${If} $R9 == ";"
      ${If} $R6 S== $R1
        StrCpy $R2 1
        StrCpy $R4 $R3
        StrCpy $R5 ""
      ${ElseIf} $R2 = 1
        StrCpy $R5 "$R5;$R6"
      ${EndIf}
      StrCpy $R3 "$R3;$R6"
      StrCpy $R6 ""
    ${Else}
      StrCpy $R6 "$R6$R9"
    ${EndIf}
    IntOp $R7 $R7 + 1
  ${LoopUntil} $R7 > $R8
  StrCpy $R0 "$R4$R5" "" 1  ; without the first ";"
  Pop $R5
  ${If} $R2 = 1
    !insertmacro CsvtotavWritePath
    DetailPrint "$R1 is taken away from the $R5's PATH."
  ${EndIf}
FunctionEnd

; CPack's uninstaller takes away the installer's key under the vendor's and
; leaves the vendor's key behind, empty.
Function un.CsvtotavRemoveVendorKey
  DeleteRegKey SHCTX "Software\${CSVTOTAV_VENDOR}\${CSVTOTAV_REGISTRY_KEY}"
  DeleteRegKey /ifempty SHCTX "Software\${CSVTOTAV_VENDOR}"
FunctionEnd
