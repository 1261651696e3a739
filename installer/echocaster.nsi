; The setup for one PC of the hall. The user picks the PC's role; the setup installs the role's
; program(s) for every user of the PC, starts them at logon, lets echopoint's datagrams through the
; firewall, and on an upgrade ends the running copies with WM_CLOSE and starts them again.
;
; Built by the CMake target "installer" (tools/installer), which defines:
;   PRODUCT  the product's name       VERSION  its version, x.y.z
;   FILES    the folder holding echocaster.exe, echopoint.exe, setuphelper.exe (and echoprobe.exe)
;   OUTFILE  the setup to write
;
; Command line:  /S                          silent
;                /ROLE=operates|follows|both  operates Cantivo (echocaster), follows (echopoint), both;
;                                            without it an upgrade keeps the installed role
;                /D=FOLDER                   the folder (last, unquoted); default Program Files\PRODUCT
; Exit codes:    0 installed, 1 cancelled, 2 nothing installed (no or unknown role when silent, a copy
;                that did not end or runs in another session), 3 installed, but the firewall rule
;                could not be added
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PORT 19151
!define HELPER "$PLUGINSDIR\setuphelper.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" ""

Var RestartCaster
Var RestartPoint
Var HadPoint

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_PAGE_HEADER_TEXT "Role of this PC"
!define MUI_PAGE_HEADER_SUBTEXT "Choose what this PC does in the hall."
!define MUI_COMPONENTSPAGE_TEXT_TOP "Choose the role of this PC. The PC where Cantivo is operated sends; every other PC follows. A PC can have both roles."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Role of this PC:"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RoleChosen
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Ends the running copies of NAME; RESTART becomes 1 when one was running. Stops the setup
; (exit code 2) when a copy does not end or runs in another session, before anything changed.
!macro CloseRunning NAME RESTART
  nsExec::ExecToLog '"${HELPER}" close ${NAME}.exe'
  Pop ${RESTART}
  ${If} ${RESTART} != 0
  ${AndIf} ${RESTART} != 1
    MessageBox MB_ICONSTOP "${NAME} is still running, here or in another user's session. Close it and run the setup again." /SD IDOK
    SetErrorLevel 2
    Abort "${NAME} is still running."
  ${EndIf}
!macroend

!macro StartAgain NAME RESTART SECTION
  ${If} ${RESTART} == 1
  ${AndIf} ${SectionIsSelected} ${SECTION}
    nsExec::ExecToLog '"${HELPER}" start "$INSTDIR\${NAME}.exe"'
    Pop $0
  ${EndIf}
!macroend

!macro InstallProgram NAME
  SetOutPath "$INSTDIR"
  File "${FILES}\${NAME}.exe"
  CreateShortCut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${NAME}.exe"
  WriteRegStr HKLM "${RUN_KEY}" "${NAME}" '"$INSTDIR\${NAME}.exe"'
!macroend

!macro RemoveProgram NAME
  DeleteRegValue HKLM "${RUN_KEY}" "${NAME}"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete /REBOOTOK "$INSTDIR\${NAME}.exe"
!macroend

; The inbound rule for echopoint: its program, UDP, its port, every network profile.
!define FIREWALL_RULE 'name="echopoint" dir=in action=allow program="$INSTDIR\echopoint.exe" protocol=UDP localport=${PORT}'
!define NETSH '"$SYSDIR\netsh.exe" advfirewall firewall'

!macro RemoveFirewallRule
  nsExec::ExecToLog '${NETSH} delete rule name="echopoint" dir=in program="$INSTDIR\echopoint.exe" protocol=UDP localport=${PORT}'
  Pop $0
!macroend

!macro UnpackHelper
  InitPluginsDir
  File "/oname=${HELPER}" "${FILES}\setuphelper.exe"
!macroend

Section "-Prepare"
  SetShellVarContext all
  !insertmacro UnpackHelper
  !insertmacro CloseRunning echocaster $RestartCaster
  !insertmacro CloseRunning echopoint $RestartPoint
  ${If} ${FileExists} "$INSTDIR\echopoint.exe"
    StrCpy $HadPoint 1
  ${EndIf}
SectionEnd

Section "operates Cantivo" SecCaster
  !insertmacro InstallProgram echocaster
SectionEnd

Section "follows" SecPoint
  !insertmacro InstallProgram echopoint
  ${If} $HadPoint == 1
    !insertmacro RemoveFirewallRule
  ${EndIf}
  nsExec::ExecToLog '${NETSH} add rule ${FIREWALL_RULE} profile=any enable=yes'
  Pop $0
  ${If} $0 != 0
    MessageBox MB_ICONEXCLAMATION "The firewall rule for echopoint could not be added (netsh: $0).$\r$\nWithout it this PC may not follow." /SD IDOK
    SetErrorLevel 3
  ${EndIf}
SectionEnd

; echoprobe, where the build has it, comes with either role.
!if /FileExists "${FILES}\echoprobe.exe"
Section "-Probe"
  SetOutPath "$INSTDIR"
  File "${FILES}\echoprobe.exe"
SectionEnd
!endif

Section "-Finish"
  ; A role no longer chosen goes, as at uninstall.
  ${IfNot} ${SectionIsSelected} ${SecCaster}
  ${AndIf} ${FileExists} "$INSTDIR\echocaster.exe"
    !insertmacro RemoveProgram echocaster
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecPoint}
  ${AndIf} ${FileExists} "$INSTDIR\echopoint.exe"
    !insertmacro RemoveFirewallRule
    !insertmacro RemoveProgram echopoint
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  !insertmacro StartAgain echocaster $RestartCaster ${SecCaster}
  !insertmacro StartAgain echopoint $RestartPoint ${SecPoint}
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro UnpackHelper
  !insertmacro CloseRunning echocaster $0
  !insertmacro CloseRunning echopoint $0
  ${If} ${FileExists} "$INSTDIR\echocaster.exe"
    !insertmacro RemoveProgram echocaster
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\echopoint.exe"
    !insertmacro RemoveFirewallRule
    !insertmacro RemoveProgram echopoint
  ${EndIf}
  Delete /REBOOTOK "$INSTDIR\echoprobe.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; The role from /ROLE=, else the installed one; a silent setup with neither ends with exit code 2.
Function .onInit
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_ICONSTOP "The setup installs for every user of this PC: run it as an administrator." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/ROLE=" $2
  ${If} ${Errors}
    StrCpy $2 ""
    ${If} ${FileExists} "$INSTDIR\echocaster.exe"
      StrCpy $2 "operates"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\echopoint.exe"
      StrCpy $2 "$2follows"
    ${EndIf}
    ${If} $2 == "operatesfollows"
      StrCpy $2 "both"
    ${ElseIf} $2 == ""
    ${AndIfNot} ${Silent}
      StrCpy $2 "follows"
    ${EndIf}
  ${EndIf}
  !insertmacro UnselectSection ${SecCaster}
  !insertmacro UnselectSection ${SecPoint}
  ${Switch} $2
    ${Case} "operates"
      !insertmacro SelectSection ${SecCaster}
      ${Break}
    ${Case} "follows"
      !insertmacro SelectSection ${SecPoint}
      ${Break}
    ${Case} "both"
      !insertmacro SelectSection ${SecCaster}
      !insertmacro SelectSection ${SecPoint}
      ${Break}
    ${Default}
      MessageBox MB_ICONSTOP "Give the role of this PC: /ROLE=operates, /ROLE=follows or /ROLE=both." /SD IDOK
      SetErrorLevel 2
      Quit
  ${EndSwitch}
FunctionEnd

Function RoleChosen
  ${IfNot} ${SectionIsSelected} ${SecCaster}
  ${AndIfNot} ${SectionIsSelected} ${SecPoint}
    MessageBox MB_ICONEXCLAMATION "Choose at least one role for this PC."
    Abort
  ${EndIf}
FunctionEnd
