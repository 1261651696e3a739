; The setup for one PC of the hall. The user picks the PC's role; the setup installs the role's
; program(s) for every user of the PC, starts them at logon and at its end, lets echopoint's
; datagrams from the local subnet through the firewall, and on an upgrade ends the running copies
; with WM_CLOSE and starts them again. Every run appends what it did to the log (LOG below).
;
; Built by the CMake target "installer" (tools/installer), which defines:
;   PRODUCT  the product's name       VERSION  its version, x.y.z      PUBLISHER  its publisher
;   FILES    the folder holding echocaster.exe, echopoint.exe, setuphelper.exe (and echoprobe.exe)
;   OUTFILE  the setup to write
;   SIGN     optional: a command that signs the file named after it (the setup, the uninstaller)
;
; Command line and exit codes: the texts Usage and UnUsage in texts.nsh (/? shows them).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define PORT 19151
!define HELPER "$PLUGINSDIR\setuphelper.exe"
!define MENU "$SMPROGRAMS\${PRODUCT}"
!define LOG "$APPDATA\${PRODUCT}\setup.log"  ; $APPDATA of all users: C:\ProgramData

; Exit codes; 1 is a cancel by the user, 2 any other stop (its reason in the log).
!define EXIT_FIREWALL 3
!define EXIT_NOT_ADMIN 4
!define EXIT_NO_ROLE 5
!define EXIT_UNKNOWN_ROLE 6
!define EXIT_STILL_RUNNING 7
!define EXIT_OTHER_SESSION 8
!define EXIT_NEWER_INSTALLED 9

!ifdef SIGN
  !finalize '"${SIGN}" "%1"'
  !uninstfinalize '"${SIGN}" "%1"'
!endif

Name "${PRODUCT}"
Caption "$(SetupCaption)"
UninstallCaption "$(UninstallCaption)"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Var RestartCaster
Var RestartPoint
Var HadCaster
Var HadPoint

!define MUI_CUSTOMFUNCTION_ABORT OnCancel
!define MUI_CUSTOMFUNCTION_UNABORT un.OnCancel
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_PAGE_HEADER_TEXT "$(RoleHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(RoleSubheader)"
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(RoleTop)"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "$(RoleList)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RoleChosen
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "$(StartNow)"
!define MUI_FINISHPAGE_RUN_FUNCTION StartChosen
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "German"

!include /CHARSET=UTF8 "texts.nsh"

; Logging --------------------------------------------------------------------------------------

; Appends one line with the local time to the log: "YYYY-MM-DD hh:mm:ss setup|uninstall VERSION: TEXT".
!macro LogFunction PREFIX WHO
  Function ${PREFIX}Log
    Exch $R0
    Push $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    Push $R6
    Push $R7
    CreateDirectory "$APPDATA\${PRODUCT}"
    ${GetTime} "" "L" $R1 $R2 $R3 $R4 $R5 $R6 $R7
    FileOpen $R4 "${LOG}" a
    ${IfNot} ${Errors}
      FileSeek $R4 0 END
      FileWrite $R4 "$R3-$R2-$R1 $R5:$R6:$R7 ${WHO} ${VERSION}: $R0$\r$\n"
      FileClose $R4
    ${EndIf}
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend
!insertmacro LogFunction "" "setup"
!insertmacro LogFunction "un." "uninstall"

!macro Log TEXT
  Push "${TEXT}"
  !ifdef __UNINSTALL__
    Call un.Log
  !else
    Call Log
  !endif
!macroend

; Stops the run with exit code CODE: the reason into the log (English) and a box in the user's
; language when not silent. Quit (in .onInit) or Abort (in a section) follows.
!macro Refuse CODE REASON BOX
  !insertmacro Log "refused, exit code ${CODE}: ${REASON}"
  MessageBox MB_ICONSTOP "${BOX}" /SD IDOK
  SetErrorLevel ${CODE}
!macroend

; Language and usage ---------------------------------------------------------------------------

; German for the five German languages of the user's UI language (or, where the system has none,
; of the user's locale), English otherwise: the programs' own rule.
!macro ChooseLanguage
  System::Call 'kernel32::GetUserDefaultUILanguage() i .r0'
  ${If} $0 == "error"
  ${OrIf} $0 == 0
    System::Call 'kernel32::GetUserDefaultLCID() i .r0'
  ${EndIf}
  IntOp $0 $0 & 0xFFFF
  StrCpy $LANGUAGE ${LANG_ENGLISH}
  ${If} $0 = 0x0407
  ${OrIf} $0 = 0x0807
  ${OrIf} $0 = 0x0C07
  ${OrIf} $0 = 0x1007
  ${OrIf} $0 = 0x1407
    StrCpy $LANGUAGE ${LANG_GERMAN}
  ${EndIf}
!macroend

; Writes TEXT (on the stack) to the standard output, else to the console of the program that
; started the setup, else (not silent) into a box. A setup is a windows program: it has no
; console of its own, and the command prompt does not wait for it unless started with start /wait.
!macro UsageFunction PREFIX
  Function ${PREFIX}PrintUsage
    Exch $R0
    System::Call 'kernel32::GetStdHandle(i -11) p .r1'
    ${If} $1 == 0
    ${OrIf} $1 == -1
      System::Call 'kernel32::AttachConsole(i -1) i .r2'
      ${If} $2 != 0
        System::Call 'kernel32::CreateFileW(w "CONOUT$$", i 0x40000000, i 2, p 0, i 3, i 0, p 0) p .r1'
      ${EndIf}
    ${EndIf}
    StrLen $3 $R0
    StrCpy $4 0
    ${If} $1 != 0
    ${AndIf} $1 != -1
      System::Call 'kernel32::WriteConsoleW(p r1, w R0, i r3, *i .r4, p 0) i .r2'
      ${If} $2 == 0
        System::Call 'kernel32::WriteFile(p r1, m R0, i r3, *i .r4, p 0) i .r2'
      ${EndIf}
    ${EndIf}
    ${If} $4 == 0
      MessageBox MB_ICONINFORMATION "$R0" /SD IDOK
    ${EndIf}
    Pop $R0
  FunctionEnd
!macroend
!insertmacro UsageFunction ""
!insertmacro UsageFunction "un."

; Programs -------------------------------------------------------------------------------------

; Ends the running copies of NAME; RESTART becomes 1 when one was running. Stops the run, before
; anything changed, when a copy does not end or runs in another session.
!macro CloseRunning NAME RESTART
  nsExec::ExecToLog '"${HELPER}" close ${NAME}.exe'
  Pop ${RESTART}
  StrCpy $R9 ${NAME}
  ${If} ${RESTART} == 1
    !insertmacro Log "ended the running ${NAME}"
  ${ElseIf} ${RESTART} == 2
    !insertmacro Refuse ${EXIT_STILL_RUNNING} "${NAME} did not end within 20 s" "$(StillRunning)"
    Abort
  ${ElseIf} ${RESTART} == 3
    !insertmacro Refuse ${EXIT_OTHER_SESSION} "${NAME} runs in another user's session" "$(OtherSession)"
    Abort
  ${ElseIf} ${RESTART} != 0
    !insertmacro Refuse 2 "could not look for a running ${NAME} (setuphelper: ${RESTART})" "$(StillRunning)"
    Abort
  ${EndIf}
!macroend

!macro StartProgram NAME
  nsExec::ExecToLog '"${HELPER}" start "$INSTDIR\${NAME}.exe"'
  Pop $0
  ${If} $0 == 0
    !insertmacro Log "started ${NAME} in the user's session"
  ${Else}
    !insertmacro Log "could not start ${NAME} (setuphelper: $0); it starts at the next logon"
  ${EndIf}
!macroend

!macro InstallProgram NAME DESCRIPTION
  SetOutPath "$INSTDIR"
  File "${FILES}\${NAME}.exe"
  CreateDirectory "${MENU}"
  CreateShortCut "${MENU}\${NAME}.lnk" "$INSTDIR\${NAME}.exe" "" "" "" SW_SHOWNORMAL "" "${DESCRIPTION}"
  WriteRegStr HKLM "${RUN_KEY}" "${NAME}" '"$INSTDIR\${NAME}.exe"'
!macroend

!macro RemoveProgram NAME
  DeleteRegValue HKLM "${RUN_KEY}" "${NAME}"
  Delete "${MENU}\${NAME}.lnk"
  Delete /REBOOTOK "$INSTDIR\${NAME}.exe"
!macroend

; The inbound rule for echopoint: its program, UDP, its port, datagrams from the local subnet only
; (the group's datagrams live one hop), every network profile. Deleting by program and port also
; takes an older rule that admitted every address.
!define FIREWALL_RULE 'name="echopoint" dir=in action=allow program="$INSTDIR\echopoint.exe" protocol=UDP localport=${PORT} remoteip=localsubnet'
!define NETSH '"$SYSDIR\netsh.exe" advfirewall firewall'

!macro RemoveFirewallRule
  nsExec::ExecToLog '${NETSH} delete rule name="echopoint" dir=in program="$INSTDIR\echopoint.exe" protocol=UDP localport=${PORT}'
  Pop $0
  !insertmacro Log "removed the firewall rule (netsh: $0)"
!macroend

!macro UnpackHelper
  InitPluginsDir
  File "/oname=${HELPER}" "${FILES}\setuphelper.exe"
!macroend

; Sections -------------------------------------------------------------------------------------

Section "-Prepare"
  SetShellVarContext all
  !insertmacro UnpackHelper
  !insertmacro CloseRunning echocaster $RestartCaster
  !insertmacro CloseRunning echopoint $RestartPoint
  StrCpy $HadCaster 0
  StrCpy $HadPoint 0
  ${If} ${FileExists} "$INSTDIR\echocaster.exe"
    StrCpy $HadCaster 1
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\echopoint.exe"
    StrCpy $HadPoint 1
  ${EndIf}
  ; Versions up to 1.0.0 put their entries straight into the Start menu.
  Delete "$SMPROGRAMS\echocaster.lnk"
  Delete "$SMPROGRAMS\echopoint.lnk"
SectionEnd

Section "$(RoleOperates)" SecCaster
  !insertmacro InstallProgram echocaster "$(CasterDescription)"
SectionEnd

Section "$(RoleFollows)" SecPoint
  !insertmacro InstallProgram echopoint "$(PointDescription)"
  ${If} $HadPoint == 1
    !insertmacro RemoveFirewallRule
  ${EndIf}
  nsExec::ExecToLog '${NETSH} add rule ${FIREWALL_RULE} profile=any enable=yes'
  Pop $0
  ${If} $0 == 0
    !insertmacro Log "added the firewall rule for echopoint, local subnet only"
  ${Else}
    !insertmacro Log "the firewall rule could not be added (netsh: $0), exit code ${EXIT_FIREWALL}"
    MessageBox MB_ICONEXCLAMATION "$(NoFirewallRule)" /SD IDOK
    SetErrorLevel ${EXIT_FIREWALL}
  ${EndIf}
SectionEnd

; echoprobe, where the build has it, comes with either role. echoprobe hall hears the echopoints'
; answers on a port the system picks: its rule admits UDP to echoprobe.exe alone, on any port, from
; the local subnet only. The hall's entry is named with a plain hyphen: a name outside ASCII cannot
; be a file name where the system's locale lacks it (Wine without the user's locale).
!define PROBE_RULE 'name="echoprobe" dir=in action=allow program="$INSTDIR\echoprobe.exe" protocol=UDP remoteip=localsubnet'
!define PROBE_RULE_DELETE 'name="echoprobe" dir=in program="$INSTDIR\echoprobe.exe" protocol=UDP'

!if /FileExists "${FILES}\echoprobe.exe"
Section "-Probe"
  SetOutPath "$INSTDIR"
  File "${FILES}\echoprobe.exe"
  CreateDirectory "${MENU}"
  CreateShortCut "${MENU}\echoprobe.lnk" "$INSTDIR\echoprobe.exe" "status --pause" "" "" SW_SHOWNORMAL "" \
      "$(ProbeDescription)"
  CreateShortCut "${MENU}\$(HallShortcut).lnk" "$INSTDIR\echoprobe.exe" "hall --watch" "" "" SW_SHOWNORMAL "" \
      "$(HallDescription)"
  nsExec::ExecToLog '${NETSH} delete rule ${PROBE_RULE_DELETE}'
  Pop $0
  nsExec::ExecToLog '${NETSH} add rule ${PROBE_RULE} profile=any enable=yes'
  Pop $0
  ${If} $0 == 0
    !insertmacro Log "added the firewall rule for echoprobe, local subnet only"
  ${Else}
    !insertmacro Log "the firewall rule for echoprobe could not be added (netsh: $0), exit code ${EXIT_FIREWALL}"
    SetErrorLevel ${EXIT_FIREWALL}
  ${EndIf}
SectionEnd
!endif

Section "-Finish"
  ; A role no longer chosen goes, as at uninstall.
  ${IfNot} ${SectionIsSelected} ${SecCaster}
  ${AndIf} $HadCaster == 1
    !insertmacro RemoveProgram echocaster
    !insertmacro Log "removed echocaster: role no longer chosen"
  ${EndIf}
  ${IfNot} ${SectionIsSelected} ${SecPoint}
  ${AndIf} $HadPoint == 1
    !insertmacro RemoveFirewallRule
    !insertmacro RemoveProgram echopoint
    !insertmacro Log "removed echopoint: role no longer chosen"
  ${EndIf}
  WriteUninstaller "$INSTDIR\uninstall.exe"
  Call WriteAppsEntry
  ${If} ${SectionIsSelected} ${SecCaster}
    !insertmacro Log "installed echocaster into $INSTDIR"
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecPoint}
    !insertmacro Log "installed echopoint into $INSTDIR"
  ${EndIf}
  ${If} ${Silent}
    Call StartChosen
  ${EndIf}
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
  Delete "${MENU}\echoprobe*.lnk"  ; its entries in either language
  nsExec::ExecToLog '${NETSH} delete rule ${PROBE_RULE_DELETE}'
  Pop $0
  RMDir "${MENU}"
  Delete /REBOOTOK "$INSTDIR\echoprobe.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; Run in place (_?=), the uninstaller cannot delete itself: then it and the folder stay.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    !insertmacro Log "removed everything but $INSTDIR\uninstall.exe, which runs"
  ${Else}
    !insertmacro Log "removed everything from $INSTDIR"
  ${EndIf}
SectionEnd

; The Apps entry: the product's name, version, publisher, the installed program's icon, the size.
Function WriteAppsEntry
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  ${If} ${SectionIsSelected} ${SecCaster}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\echocaster.exe",0'
  ${Else}
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\echopoint.exe",0'
  ${EndIf}
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
FunctionEnd

; Starts, in the user's session, each chosen program that is new on this PC or was running.
Function StartChosen
  ${If} ${SectionIsSelected} ${SecCaster}
  ${AndIf} "$HadCaster$RestartCaster" != "10"
    !insertmacro StartProgram echocaster
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecPoint}
  ${AndIf} "$HadPoint$RestartPoint" != "10"
    !insertmacro StartProgram echopoint
  ${EndIf}
FunctionEnd

; Callbacks ------------------------------------------------------------------------------------

; /? shows the usage; then: an administrator, no downgrade unless the user agrees, and the role
; from /ROLE=, else the installed one (a silent first install needs /ROLE=).
Function .onInit
  SetShellVarContext all
  !insertmacro ChooseLanguage
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/?" $2
  ${IfNot} ${Errors}
    Push "$(Usage)"
    Call PrintUsage
    SetErrorLevel 0
    Quit
  ${EndIf}
  ${If} $1 == ""
    !insertmacro Log "started"
  ${Else}
    !insertmacro Log "started with: $1"
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    !insertmacro Refuse ${EXIT_NOT_ADMIN} "not run as an administrator" "$(NotAdmin)"
    Quit
  ${EndIf}
  ReadRegStr $3 HKLM "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $3 != ""
    ${VersionCompare} $3 "${VERSION}" $4
    ${If} $4 == 1
      ${If} ${Silent}
        !insertmacro Refuse ${EXIT_NEWER_INSTALLED} "version $3 is installed, newer than ${VERSION}" "$(Newer)"
        Quit
      ${EndIf}
      MessageBox MB_ICONQUESTION|MB_YESNO|MB_DEFBUTTON2 "$(AskDowngrade)" IDYES downgrade
      !insertmacro Log "refused, exit code ${EXIT_NEWER_INSTALLED}: version $3 is installed, newer than ${VERSION}; the user kept it"
      SetErrorLevel ${EXIT_NEWER_INSTALLED}
      Quit
      downgrade:
      !insertmacro Log "replaces the newer version $3, as the user chose"
    ${EndIf}
  ${EndIf}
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
      ${If} ${Silent}
        !insertmacro Refuse ${EXIT_NO_ROLE} "no role given: a first silent install needs /ROLE=operates, /ROLE=follows or /ROLE=both" "$(NoRole)"
        Quit
      ${EndIf}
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
      !insertmacro Refuse ${EXIT_UNKNOWN_ROLE} "unknown role /ROLE=$2: give /ROLE=operates, /ROLE=follows or /ROLE=both" "$(NoRole)"
      Quit
  ${EndSwitch}
FunctionEnd

Function RoleChosen
  ${IfNot} ${SectionIsSelected} ${SecCaster}
  ${AndIfNot} ${SectionIsSelected} ${SecPoint}
    MessageBox MB_ICONEXCLAMATION "$(ChooseRole)"
    Abort
  ${EndIf}
FunctionEnd

Function OnCancel
  !insertmacro Log "cancelled by the user, exit code 1"
FunctionEnd

Function .onInstSuccess
  GetErrorLevel $0
  ${If} $0 == -1
    StrCpy $0 0
  ${EndIf}
  !insertmacro Log "finished, exit code $0"
FunctionEnd

Function .onInstFailed
  GetErrorLevel $0
  !insertmacro Log "stopped, exit code $0"
FunctionEnd

Function un.onInit
  SetShellVarContext all
  !insertmacro ChooseLanguage
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/?" $2
  ${IfNot} ${Errors}
    Push "$(UnUsage)"
    Call un.PrintUsage
    SetErrorLevel 0
    Quit
  ${EndIf}
  ${If} $1 == ""
    !insertmacro Log "started"
  ${Else}
    !insertmacro Log "started with: $1"
  ${EndIf}
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    !insertmacro Refuse ${EXIT_NOT_ADMIN} "not run as an administrator" "$(NotAdmin)"
    Quit
  ${EndIf}
FunctionEnd

Function un.OnCancel
  !insertmacro Log "cancelled by the user, exit code 1"
FunctionEnd

Function un.onUninstSuccess
  !insertmacro Log "finished, exit code 0"
FunctionEnd

Function un.onUninstFailed
  GetErrorLevel $0
  !insertmacro Log "stopped, exit code $0"
FunctionEnd
