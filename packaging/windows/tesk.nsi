; SPDX-License-Identifier: MIT
; The Windows installer of Tesk and teskctl. scripts/package-windows.sh
; builds it; by hand:
;
;   makensis -WX -DVERSION=1.0.0 -DTESK_EXE=tesk.exe -DTESKCTL_EXE=teskctl.exe \
;     -DLICENSE_TXT=LICENSE.txt -DREADME_TXT=README.txt -DCATALOGUES_NSH=catalogues.nsh \
;     -DOUTFILE=setup.exe tesk.nsi
;
; CATALOGUES_NSH defines the macros TESK_INSTALL_CATALOGUES and
; TESK_REMOVE_CATALOGUES: the window's message catalogues, one a language,
; put into and taken out of LANG\LC_MESSAGES beside the program.
;
; One installation per machine, 64-bit, under Program Files. It needs an
; administrator, because what makes the tool work on a workstation is the
; machine's, not the user's: the firewall rule that lets the units' answers
; in, and the system PATH. Command line, besides NSIS's own /S and /D=DIR:
;
;   /ADDTOPATH    put the install folder on the system PATH (off by default)
;   /NOFIREWALL   leave the firewall alone (the rule is added by default)
;
; Exit status: 0 done; 1 cancelled; 2 stopped by an error; 3 installed, but
; the firewall rule or the PATH entry could not be made (the details and a
; warning say which, and README.txt how to do it by hand); 740 not run as an
; administrator.

!macro REQUIRE NAME
  !ifndef ${NAME}
    !error "define ${NAME} (-D${NAME}=...): see the top of this file"
  !endif
!macroend
!insertmacro REQUIRE VERSION
!insertmacro REQUIRE TESK_EXE
!insertmacro REQUIRE TESKCTL_EXE
!insertmacro REQUIRE LICENSE_TXT
!insertmacro REQUIRE README_TXT
!insertmacro REQUIRE CATALOGUES_NSH
!insertmacro REQUIRE OUTFILE
!include "${CATALOGUES_NSH}"

; A 64-bit installer for 64-bit programs: it sees the machine's own
; registry and Program Files, with no redirection to undo, and its netsh is
; the system's.
Target amd64-unicode
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include WinMessages.nsh

!define PUBLISHER "Kestrin Electronics Ltd"
!define HOMEPAGE "https://tesk.example/"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tesk"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define UNIT_PORT 11110
!define RULE_TESK "Tesk (UDP ${UNIT_PORT} in)"
!define RULE_TESKCTL "teskctl (UDP ${UNIT_PORT} in)"
!define EXIT_INCOMPLETE 3
!define EXIT_NOT_ADMIN 740
; NSIS's strings hold NSIS_MAX_STRLEN - 1 characters; a longer PATH would
; be cut short on the way through, and writing it back would lose the rest.
!define /math PATH_LIMIT ${NSIS_MAX_STRLEN} - 1

Name "Tesk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Tesk"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUnInstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Tesk"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}, MIT licence"
VIAddVersionKey /LANG=1033 "FileDescription" "Tesk ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"

Var Incomplete

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; PathWithout: $0 a PATH value, $2 a folder. Leaves in $1 the value with
; every entry that names the folder taken out (in any case, with or without
; a final backslash or quotes), each other entry and separator as it was,
; and in $3 how many were taken out.
!macro PATH_WITHOUT_FUNCTION PREFIX
  Function ${PREFIX}PathWithout
    Push $4 ; the entry being read
    Push $5 ; the character at $6
    Push $6 ; where in $0
    Push $7 ; the length of $0
    Push $8 ; 1 once an entry has been kept
    StrCpy $1 ""
    StrCpy $3 0
    StrCpy $4 ""
    StrCpy $6 0
    StrCpy $8 0
    StrLen $7 $0
    ${Do}
      StrCpy $5 $0 1 $6
      ${If} $6 >= $7
      ${OrIf} $5 == ";"
        ${If} $4 == $2
        ${OrIf} $4 == "$2\"
        ${OrIf} $4 == '"$2"'
        ${OrIf} $4 == '"$2\"'
          IntOp $3 $3 + 1
        ${ElseIf} $8 = 1
          StrCpy $1 "$1;$4"
        ${Else}
          StrCpy $1 $4
          StrCpy $8 1
        ${EndIf}
        StrCpy $4 ""
        ${IfThen} $6 >= $7 ${|} ${ExitDo} ${|}
      ${Else}
        StrCpy $4 "$4$5"
      ${EndIf}
      IntOp $6 $6 + 1
    ${Loop}
    Pop $8
    Pop $7
    Pop $6
    Pop $5
    Pop $4
  FunctionEnd
!macroend
!insertmacro PATH_WITHOUT_FUNCTION ""
!insertmacro PATH_WITHOUT_FUNCTION "un."

; A rule of the same name from an earlier installation goes first, so that
; installing again, or into another folder, leaves one rule for the program
; where it is now. netsh's failure to delete a rule that is not there is no
; fault.
!macro ADD_FIREWALL_RULE NAME PROGRAM
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}"'
  Pop $0
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall add rule name="${NAME}" dir=in action=allow program="${PROGRAM}" enable=yes profile=any protocol=UDP localport=${UNIT_PORT}'
  Pop $0
  ${If} $0 != 0
    DetailPrint "The firewall rule $\"${NAME}$\" was not added (netsh: $0)."
    StrCpy $Incomplete 1
  ${EndIf}
!macroend

!macro DELETE_FIREWALL_RULE NAME
  nsExec::ExecToLog '"$SYSDIR\netsh.exe" advfirewall firewall delete rule name="${NAME}"'
  Pop $0
!macroend

Section "Tesk and teskctl" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=tesk.exe" "${TESK_EXE}"
  File "/oname=teskctl.exe" "${TESKCTL_EXE}"
  File "/oname=LICENSE.txt" "${LICENSE_TXT}"
  File "/oname=README.txt" "${README_TXT}"
  !insertmacro TESK_INSTALL_CATALOGUES
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Tesk.lnk" "$INSTDIR\tesk.exe" "" "$INSTDIR\tesk.exe" 0 \
    SW_SHOWNORMAL "" "Configure the clock units on this network"

  ; What Apps & features shows, and how it removes Tesk.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tesk"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tesk.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Firewall rule: UDP ${UNIT_PORT} in" SecFirewall
  !insertmacro ADD_FIREWALL_RULE "${RULE_TESK}" "$INSTDIR\tesk.exe"
  !insertmacro ADD_FIREWALL_RULE "${RULE_TESKCTL}" "$INSTDIR\teskctl.exe"
SectionEnd

; teskctl is for scripts and consoles: on the PATH, it is found by name.
; The entry is added only where none names the folder yet, and the
; uninstaller takes out only an entry this installer added.
Section /o "Add the install folder to the system PATH" SecPath
  ClearErrors
  ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
  ${If} ${Errors}
    DetailPrint "The system PATH could not be read whole; it is left as it was."
    StrCpy $Incomplete 1
    Return
  ${EndIf}
  StrCpy $2 "$INSTDIR"
  Call PathWithout
  ${If} $3 > 0
    DetailPrint "The system PATH names $INSTDIR already."
    Return
  ${EndIf}
  StrLen $4 $0
  StrLen $5 $2
  IntOp $4 $4 + $5
  IntOp $4 $4 + 1
  ${If} $4 > ${PATH_LIMIT}
    DetailPrint "The system PATH is too long for this installer to change; it is left as it was."
    StrCpy $Incomplete 1
    Return
  ${EndIf}
  StrCpy $4 $0 1 -1
  ${If} $0 == ""
  ${OrIf} $4 == ";"
    StrCpy $0 "$0$2"
  ${Else}
    StrCpy $0 "$0;$2"
  ${EndIf}
  WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PathEntryAdded" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "Added $INSTDIR to the system PATH."
SectionEnd

Section "-Report"
  ${If} $Incomplete = 1
    SetErrorLevel ${EXIT_INCOMPLETE}
    MessageBox MB_OK|MB_ICONEXCLAMATION "Tesk is installed, but not every step could be done: \
      see the details. README.txt in $INSTDIR says how to add the firewall rule or the PATH \
      entry by hand." /SD IDOK
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} \
    "The window, the command line, a Start-menu entry and the uninstaller."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecFirewall} \
    "Lets the units' answers on UDP port ${UNIT_PORT} in to tesk.exe and teskctl.exe. \
    Without it Windows Firewall drops them and no unit is listed."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecPath} \
    "Lets a console or script run teskctl by its name."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function .onInit
  SetRegView 64
  SetShellVarContext all
  StrCpy $Incomplete 0
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ADDTOPATH" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecPath}
  ${EndIf}
  ClearErrors
  ${GetOptions} $0 "/NOFIREWALL" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecFirewall}
  ${EndIf}
  UserInfo::GetAccountType
  Pop $1
  ${If} $1 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Installing Tesk needs an administrator: it adds a firewall \
      rule and can change the system PATH." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
FunctionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro DELETE_FIREWALL_RULE "${RULE_TESK}"
  !insertmacro DELETE_FIREWALL_RULE "${RULE_TESKCTL}"

  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "PathEntryAdded"
  ${If} $0 = 1
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    ${If} ${Errors}
      DetailPrint "The system PATH could not be read whole: take $INSTDIR out of it by hand."
    ${Else}
      StrCpy $2 "$INSTDIR"
      Call un.PathWithout
      ${If} $3 > 0
        WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $1
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
        DetailPrint "Took $INSTDIR out of the system PATH."
      ${EndIf}
    ${EndIf}
  ${EndIf}

  Delete "$SMPROGRAMS\Tesk.lnk"
  Delete "$INSTDIR\tesk.exe"
  Delete "$INSTDIR\teskctl.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\README.txt"
  !insertmacro TESK_REMOVE_CATALOGUES
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files an administrator put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
