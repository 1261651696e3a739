; The setup for one PC of the hall. The user picks the PC's role; the setup installs the role's
; program(s) for every user of the PC, starts them at logon and at its end (as the logged-on user,
; or not at all), lets echopoint's datagrams from the local subnet through the firewall, and on an
; upgrade ends the running copies with WM_CLOSE and starts them again. Nothing changes before
; every check passed; a program that does not end leaves those ended started again. Every run
; appends what it did to the log (LOG below).
;
; Built by the CMake target "installer" (tools/installer), which defines:
;   PRODUCT  the name of its folders and registry key        PRODUCT_NAME  the product's name
;   VERSION  its version, x.y.z                              PUBLISHER  its publisher
;   FILES    the folder holding echocaster.exe, echopoint.exe, setuphelper.exe (and echoprobe.exe)
;   OUTFILE  the setup to write
;   PORT     the texts' UDP port, as the programs have it (transport/MulticastEndpoint.h)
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
!ifndef PORT
  !error "PORT is not defined: the build passes it"
!endif
!define HELPER "$PLUGINSDIR\setuphelper.exe"
!define MENU "$SMPROGRAMS\${PRODUCT}"
; What echopoint reads at its start: the network (or adapter) it listens on, from /LISTEN=.
!define SETTINGS_KEY "Software\${PRODUCT}"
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

Name "${PRODUCT_NAME}"
Caption "$(SetupCaption)"
UninstallCaption "$(UninstallCaption)"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText " "
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT_NAME} ${VERSION} Setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

Var RestartCaster  ; 1: the run ended echocaster
Var RestartPoint
Var Program  ; the program a text names
Var Started  ; setuphelper's answer to the last start
Var HadCaster
Var HadPoint
Var Programs  ; the programs of the role, named for the pages: "echopoint", "echocaster and echopoint"
Var CasterLine  ; the finish page's line for each program and for the firewall rule
Var PointLine
Var FirewallLine
Var FinishText
Var Listen  ; /LISTEN='s value, when given
Var ListenGiven

!define MUI_CUSTOMFUNCTION_ABORT OnCancel
!define MUI_CUSTOMFUNCTION_UNABORT un.OnCancel
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_PAGE_HEADER_TEXT "$(RoleHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(RoleSubheader)"
!define MUI_COMPONENTSPAGE_TEXT_TOP "$(RoleTop)"
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "$(RoleList)"
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE RoleChosen
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_PAGE_HEADER_TEXT "$(InstallingHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(PleaseWait)"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$(InstalledHeader)"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT " "
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$(StoppedHeader)"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$(StoppedSubheader)"
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TITLE "$(InstalledHeader)"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!define MUI_PAGE_CUSTOMFUNCTION_PRE ComposeFinishText
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_TEXT "$(UnConfirmHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(UnConfirmSubheader)"
!define MUI_UNCONFIRMPAGE_TEXT_TOP "$(UnConfirmTop)"
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_TEXT "$(UnRemovingHeader)"
!define MUI_PAGE_HEADER_SUBTEXT "$(PleaseWait)"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "$(UnRemovedHeader)"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT " "
!undef MUI_INSTFILESPAGE_ABORTHEADER_TEXT MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT  ; MUI leaves them defined
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "$(UnStoppedHeader)"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "$(StoppedSubheader)"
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

;  Where the text under it on the stack first holds NEEDLE (on top): its index, or -1.
!macro IndexOfFunction PREFIX
  Function ${PREFIX}IndexOf
    Exch $R0  ; the needle
    Exch
    Exch $R1  ; the text
    Push $R2
    Push $R3
    Push $R4
    StrLen $R2 $R0
    StrCpy $R3 0
    ${Do}
      StrCpy $R4 $R1 $R2 $R3
      ${If} $R4 == ""
        StrCpy $R0 -1
        ${Break}
      ${ElseIf} $R4 == $R0
        StrCpy $R0 $R3
        ${Break}
      ${EndIf}
      IntOp $R3 $R3 + 1
    ${Loop}
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
  FunctionEnd
!macroend
!insertmacro IndexOfFunction ""
!insertmacro IndexOfFunction "un."

!macro IndexOf TEXT NEEDLE RESULT
  Push `${TEXT}`
  Push `${NEEDLE}`
  !ifdef __UNINSTALL__
    Call un.IndexOf
  !else
    Call IndexOf
  !endif
  Pop ${RESULT}
!macroend

; RESULT becomes 1 when TEXT holds NEEDLE, else 0.
!macro Contains TEXT NEEDLE RESULT
  !insertmacro IndexOf "${TEXT}" "${NEEDLE}" ${RESULT}
  IntOp ${RESULT} ${RESULT} + 1
  IntOp ${RESULT} ${RESULT} !
  IntOp ${RESULT} ${RESULT} !
!macroend

; A program's output as one line for the log: line breaks become blanks, trailing blanks go.
!macro OneLine VAR
  ${WordReplace} ${VAR} "$\r" " " "+" ${VAR}
  ${WordReplace} ${VAR} "$\n" " " "+" ${VAR}
  ${WordReplace} ${VAR} "  " " " "+" ${VAR}
  ${Do}
    StrCpy $R0 ${VAR} 1 -1
    ${IfThen} $R0 != " " ${|} ${ExitDo} ${|}
    StrCpy ${VAR} ${VAR} -1
  ${Loop}
!macroend

; Ends the running copies of both programs, or none: setuphelper looks for a copy in another
; session before it asks any to end. RestartCaster and RestartPoint become 1 for a program that
; ran and ended. A refusal stops the run (Abort); the failure callback starts again what ended.
!macro EndPrograms
  StrCpy $RestartCaster 0
  StrCpy $RestartPoint 0
  nsExec::ExecToStack '"${HELPER}" close echocaster.exe echopoint.exe'
  Pop $0
  Pop $1
  !insertmacro OneLine $1
  !insertmacro Contains $1 "echocaster.exe: ended" $RestartCaster
  !insertmacro Contains $1 "echopoint.exe: ended" $RestartPoint
  ${If} $RestartCaster == 1
    !insertmacro Log "ended the running echocaster"
  ${EndIf}
  ${If} $RestartPoint == 1
    !insertmacro Log "ended the running echopoint"
  ${EndIf}
  ${If} $0 == 2
  ${OrIf} $0 == 3
    StrCpy $Program echocaster
    !insertmacro Contains $1 "echopoint.exe: did not end" $2
    !insertmacro Contains $1 "echopoint.exe: runs in another session" $3
    ${If} "$2$3" != "00"
      StrCpy $Program echopoint
    ${EndIf}
  ${EndIf}
  ${If} $0 == 2
    !insertmacro Refuse ${EXIT_STILL_RUNNING} "$Program did not end within 20 s" "$(StillRunning)"
    Abort
  ${ElseIf} $0 == 3
    !insertmacro Refuse ${EXIT_OTHER_SESSION} "$Program runs in another user's session; nothing was ended" "$(OtherSession)"
    Abort
  ${ElseIf} $0 != 0
    !insertmacro Refuse 2 "could not look for the running programs (setuphelper: $0 $1)" "$(CannotEnd)"
    Abort
  ${EndIf}
!macroend

; Starts NAME for the user at the desktop (installer/StartForUser.h); $Started becomes
; setuphelper's answer: 0 to 2 started, 3 not started, another an error.
!macro StartProgram NAME AGAIN
  nsExec::ExecToStack '"${HELPER}" start "$INSTDIR\${NAME}.exe"'
  Pop $Started
  Pop $1
  !insertmacro OneLine $1
  ${If} $1 != ""
    StrCpy $1 " ($1)"
  ${EndIf}
  ${Switch} $Started
    ${Case} 0
      !insertmacro Log "started ${NAME}${AGAIN} in the user's session, through the desktop's shell"
      ${Break}
    ${Case} 1
      !insertmacro Log "started ${NAME}${AGAIN} in the session of the user logged on at the console, with that user's rights"
      ${Break}
    ${Case} 2
      !insertmacro Log "started ${NAME}${AGAIN} with the setup's own rights, which are not elevated"
      ${Break}
    ${Case} 3
      !insertmacro Log "did not start ${NAME}${AGAIN}: no user's desktop within reach (run as SYSTEM with nobody logged on at the console, or by another account than the logged-on user's); it starts at the next logon$1"
      ${Break}
    ${Default}
      !insertmacro Log "could not start ${NAME}${AGAIN} (setuphelper: $Started$1); it starts at the next logon"
  ${EndSwitch}
!macroend

; After a stop: each program the run had ended starts again where it is still installed.
!macro StartEndedAgain
  ${If} $RestartCaster == 1
  ${AndIf} ${FileExists} "$INSTDIR\echocaster.exe"
    !insertmacro StartProgram echocaster " again"
  ${EndIf}
  ${If} $RestartPoint == 1
  ${AndIf} ${FileExists} "$INSTDIR\echopoint.exe"
    !insertmacro StartProgram echopoint " again"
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
  !insertmacro EndPrograms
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
  Call AddFirewallRule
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
  nsExec::ExecToStack '${NETSH} add rule ${PROBE_RULE} profile=any enable=yes'
  Pop $0
  Pop $1
  ${If} $0 == 0
    !insertmacro Log "added the firewall rule for echoprobe, local subnet only"
  ${Else}
    !insertmacro OneLine $1
    !insertmacro Log "the firewall rule for echoprobe could not be added (netsh: $0: $1), exit code ${EXIT_FIREWALL}"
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
  Call WriteListenSetting
  ${If} ${SectionIsSelected} ${SecCaster}
    !insertmacro Log "installed echocaster into $INSTDIR"
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecPoint}
    !insertmacro Log "installed echopoint into $INSTDIR"
  ${EndIf}
  Call StartChosen
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro UnpackHelper
  !insertmacro EndPrograms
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
  !insertmacro Log "removed the firewall rule for echoprobe (netsh: $0)"
  RMDir "${MENU}"
  Delete /REBOOTOK "$INSTDIR\echoprobe.exe"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  ; Run in place (_?=), the uninstaller cannot delete itself: then it and the folder stay.
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    !insertmacro Log "removed everything but $INSTDIR\uninstall.exe, which runs"
  ${Else}
    !insertmacro Log "removed everything from $INSTDIR"
  ${EndIf}
SectionEnd

; /LISTEN='s value from the parameters in $1: up to the next option, quoted or not
; ("/LISTEN=Ethernet 2", /LISTEN="Ethernet 2"). GetOptions would end it at its first "/".
Function ReadListenOption
  StrCpy $2 " $1"
  !insertmacro IndexOf $2 ' /LISTEN=' $3
  !insertmacro IndexOf $2 ' "/LISTEN=' $4
  ${If} $3 >= 0
    IntOp $3 $3 + 9
  ${ElseIf} $4 >= 0
    IntOp $3 $4 + 10
  ${Else}
    Return
  ${EndIf}
  StrCpy $ListenGiven 1
  StrCpy $Listen $2 "" $3
  !insertmacro IndexOf $Listen ' /' $3
  !insertmacro IndexOf $Listen ' "/' $4
  ${If} $4 >= 0
  ${AndIf} $4 < $3
  ${OrIf} $3 < 0
    StrCpy $3 $4
  ${EndIf}
  ${If} $3 >= 0
    StrCpy $Listen $Listen $3
  ${EndIf}
  !insertmacro OneLine $Listen
  ${WordReplace} $Listen '"' "" "+" $Listen
FunctionEnd

; /LISTEN=NETWORK names the network echopoint listens on (or an adapter's name), read at its
; start; /LISTEN= with nothing removes it; without /LISTEN= it stays as it is.
Function WriteListenSetting
  ${IfNot} $ListenGiven == 1
    Return
  ${EndIf}
  ${If} $Listen == ""
    DeleteRegValue HKLM "${SETTINGS_KEY}" "Listen"
    !insertmacro Log "echopoint listens as without a network named (/LISTEN= empty)"
  ${Else}
    WriteRegStr HKLM "${SETTINGS_KEY}" "Listen" "$Listen"
    !insertmacro Log "echopoint listens on the network named: $Listen"
  ${EndIf}
FunctionEnd

; The Apps entry: the product's name, version, publisher, the installed program's icon, the size.
Function WriteAppsEntry
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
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

; Adds echopoint's rule; on a refusal the log has netsh's answer, the user a box with what to do,
; and the finish page a line.
Function AddFirewallRule
  nsExec::ExecToStack '${NETSH} add rule ${FIREWALL_RULE} profile=any enable=yes'
  Pop $0
  Pop $1
  ${If} $0 == 0
    !insertmacro Log "added the firewall rule for echopoint, local subnet only"
    Return
  ${EndIf}
  !insertmacro OneLine $1
  !insertmacro Log "the firewall rule could not be added (netsh: $0: $1), exit code ${EXIT_FIREWALL}"
  MessageBox MB_ICONEXCLAMATION "$(NoFirewallRule)" /SD IDOK
  StrCpy $FirewallLine "$(FirewallMissing)"
  SetErrorLevel ${EXIT_FIREWALL}
FunctionEnd

; Starts NAME when its SECTION was chosen and it is new on this PC or was running; LINE becomes
; the finish page's line for it.
!macro StartIfChosen NAME SECTION HAD RESTART LINE
  StrCpy ${LINE} ""
  ${If} ${SectionIsSelected} ${SECTION}
    StrCpy $Program ${NAME}
    ${If} "${HAD}${RESTART}" == "10"
      !insertmacro Log "did not start ${NAME}: it was not running before the setup; it starts at the next logon"
      StrCpy ${LINE} "$(NotRunningBefore)"
    ${Else}
      !insertmacro StartProgram ${NAME} ""
      ${If} $Started == 3
        StrCpy ${LINE} "$(NotReached)"
      ${ElseIf} $Started == 0
      ${OrIf} $Started == 1
      ${OrIf} $Started == 2
        StrCpy ${LINE} "$(Runs)"
      ${Else}
        StrCpy ${LINE} "$(StartFailed)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
!macroend

Function StartChosen
  !insertmacro StartIfChosen echocaster ${SecCaster} $HadCaster $RestartCaster $CasterLine
  !insertmacro StartIfChosen echopoint ${SecPoint} $HadPoint $RestartPoint $PointLine
FunctionEnd

; What was installed and started, where the icons, the Start-menu folder and the log are.
Function ComposeFinishText
  StrCpy $FinishText "$(FinishFolder)"
  ${If} $CasterLine != ""
    StrCpy $FinishText "$FinishText$\r$\n$\r$\n$CasterLine"
  ${EndIf}
  ${If} $PointLine != ""
    StrCpy $FinishText "$FinishText$\r$\n$\r$\n$PointLine"
  ${EndIf}
  ${If} $FirewallLine != ""
    StrCpy $FinishText "$FinishText$\r$\n$\r$\n$FirewallLine"
  ${EndIf}
  StrCpy $FinishText "$FinishText$\r$\n$\r$\n$(FinishStartMenu)$\r$\n$\r$\n$(FinishLog)"
FunctionEnd

; $Programs for the pages: CASTER and POINT are 1 for a program of the role.
!macro NamePrograms CASTER POINT
  ${If} "${CASTER}${POINT}" == "11"
    StrCpy $Programs "echocaster $(And) echopoint"
  ${ElseIf} ${CASTER} == 1
    StrCpy $Programs echocaster
  ${Else}
    StrCpy $Programs echopoint
  ${EndIf}
!macroend

Function NameChosenPrograms
  StrCpy $0 0
  StrCpy $1 0
  ${If} ${SectionIsSelected} ${SecCaster}
    StrCpy $0 1
  ${EndIf}
  ${If} ${SectionIsSelected} ${SecPoint}
    StrCpy $1 1
  ${EndIf}
  !insertmacro NamePrograms $0 $1
FunctionEnd

; Folder ---------------------------------------------------------------------------------------

; NSIS takes /D= only last on the line and unquoted, and a /D= it cannot use it drops for the
; default folder without a word. So the folder is read here from the command line as given: last
; on the line, unquoted or quoted as PowerShell's argument lists give it (/D="C:\Hall Tools\echo"
; or "/D=C:\Hall Tools\echo"); a quoted one is also taken off the parameters in $1. Any other
; /D= stops the run, naming it.
Function ReadFolder  ; the folder in $8 until it is checked: $INSTDIR drops what a path cannot hold
  System::Call 'kernel32::GetCommandLineW() t .r2'
  !insertmacro IndexOf $2 ' /D=' $3
  !insertmacro IndexOf $2 ' "/D=' $4
  ${If} $3 >= 0
    IntOp $3 $3 + 4
    StrCpy $8 $2 "" $3
    !insertmacro OneLine $8
    StrCpy $5 $8 1
    ${If} $5 == '"'  ; /D="FOLDER": the quotes must close the line
      StrCpy $5 $8 1 -1
      StrCpy $8 $8 "" 1
      ${If} $5 != '"'
        StrCpy $8 '"$8'
        Goto notlast
      ${EndIf}
      StrCpy $8 $8 -1
    ${EndIf}
  ${ElseIf} $4 >= 0  ; "/D=FOLDER": nothing may follow it
    IntOp $4 $4 + 5
    StrCpy $5 $2 "" $4
    !insertmacro IndexOf $5 '"' $6
    StrCpy $8 $5 $6
    IntOp $6 $6 + 1
    StrCpy $7 $5 "" $6
    !insertmacro OneLine $7
    ${If} $7 != ""
    ${OrIf} $6 == 0
      Goto notlast
    ${EndIf}
    !insertmacro IndexOf $1 '"/D=' $3
    StrCpy $1 $1 $3
  ${Else}
    Return
  ${EndIf}
  ; Windows' paths hold neither: the rest of an option or a quote after /D='s folder.
  !insertmacro IndexOf $8 "/" $3
  !insertmacro IndexOf $8 '"' $4
  ${If} "$3$4" != "-1-1"
    Goto notlast
  ${EndIf}
  StrCpy $2 $8 2 1
  StrCpy $3 $8 2
  StrCpy $INSTDIR $8
  ${If} $2 != ":\"
  ${AndIf} $3 != "\\"
    !insertmacro Refuse 2 "the folder /D=$8 is not a full path such as /D=C:\Hall\${PRODUCT}" "$(FolderNotFull)"
    Quit
  ${EndIf}
  Return
  notlast:
  !insertmacro Refuse 2 "the folder /D=$8: /D= must come last on the line" "$(FolderNotLast)"
  Quit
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
  Call ReadFolder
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
  Call ReadListenOption
  Call NameChosenPrograms
FunctionEnd

Function RoleChosen
  ${IfNot} ${SectionIsSelected} ${SecCaster}
  ${AndIfNot} ${SectionIsSelected} ${SecPoint}
    MessageBox MB_ICONEXCLAMATION "$(ChooseRole)"
    Abort
  ${EndIf}
  Call NameChosenPrograms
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
  !insertmacro StartEndedAgain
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
  StrCpy $0 0
  StrCpy $1 0
  ${If} ${FileExists} "$INSTDIR\echocaster.exe"
    StrCpy $0 1
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\echopoint.exe"
    StrCpy $1 1
  ${EndIf}
  !insertmacro NamePrograms $0 $1
FunctionEnd

Function un.OnCancel
  !insertmacro Log "cancelled by the user, exit code 1"
FunctionEnd

Function un.onUninstSuccess
  !insertmacro Log "finished, exit code 0"
FunctionEnd

Function un.onUninstFailed
  !insertmacro StartEndedAgain
  GetErrorLevel $0
  !insertmacro Log "stopped, exit code $0"
FunctionEnd
