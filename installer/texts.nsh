; The setup's own texts, English and German (the wizard's standard texts come with NSIS).
; Included by echocaster.nsi after its languages and variables; $Program names a program, $Programs
; those of the role, $3 the installed version.

LangString SetupCaption ${LANG_ENGLISH} "${PRODUCT_NAME} ${VERSION} Setup"
LangString SetupCaption ${LANG_GERMAN} "${PRODUCT_NAME} ${VERSION} Installation"
LangString UninstallCaption ${LANG_ENGLISH} "${PRODUCT_NAME} ${VERSION} Uninstall"
LangString UninstallCaption ${LANG_GERMAN} "${PRODUCT_NAME} ${VERSION} Deinstallation"
LangString And ${LANG_ENGLISH} "and"
LangString And ${LANG_GERMAN} "und"

LangString RoleHeader ${LANG_ENGLISH} "Role of this PC"
LangString RoleHeader ${LANG_GERMAN} "Rolle dieses PCs"
LangString RoleSubheader ${LANG_ENGLISH} "Choose what this PC does in the hall."
LangString RoleSubheader ${LANG_GERMAN} "Wählen Sie, was dieser PC im Saal tut."
LangString RoleTop ${LANG_ENGLISH} "On the PC where Cantivo is operated: echocaster. On every other PC: echopoint, which lets Cantivo there follow; it gets a Windows Firewall rule for the local subnet. A PC can have both. The chosen programs start now and at every logon."
LangString RoleTop ${LANG_GERMAN} "Auf den PC, an dem Cantivo bedient wird: echocaster. Auf jeden anderen PC: echopoint, mit dem Cantivo dort folgt; es erhält eine Regel der Windows-Firewall für das lokale Subnetz. Ein PC kann beides haben. Die gewählten Programme starten jetzt und bei jeder Anmeldung."
LangString RoleList ${LANG_ENGLISH} "Role of this PC:"
LangString RoleList ${LANG_GERMAN} "Rolle dieses PCs:"
LangString RoleOperates ${LANG_ENGLISH} "Operates Cantivo: echocaster"
LangString RoleOperates ${LANG_GERMAN} "Bedient Cantivo: echocaster"
LangString RoleFollows ${LANG_ENGLISH} "Follows: echopoint"
LangString RoleFollows ${LANG_GERMAN} "Folgt: echopoint"
LangString ChooseRole ${LANG_ENGLISH} "Choose at least one role for this PC."
LangString ChooseRole ${LANG_GERMAN} "Wählen Sie mindestens eine Rolle für diesen PC."

LangString InstallingHeader ${LANG_ENGLISH} "Installing $Programs"
LangString InstallingHeader ${LANG_GERMAN} "Installation von $Programs"
LangString PleaseWait ${LANG_ENGLISH} "Please wait."
LangString PleaseWait ${LANG_GERMAN} "Bitte warten."
LangString InstalledHeader ${LANG_ENGLISH} "Installed: $Programs"
LangString InstalledHeader ${LANG_GERMAN} "Installiert: $Programs"
LangString StoppedHeader ${LANG_ENGLISH} "Setup stopped"
LangString StoppedHeader ${LANG_GERMAN} "Installation abgebrochen"
LangString StoppedSubheader ${LANG_ENGLISH} "Why: above and in the log ${LOG}"
LangString StoppedSubheader ${LANG_GERMAN} "Warum: oben und im Protokoll ${LOG}"

LangString FinishFolder ${LANG_ENGLISH} "Folder: $INSTDIR"
LangString FinishFolder ${LANG_GERMAN} "Ordner: $INSTDIR"
LangString Runs ${LANG_ENGLISH} "$Program runs now and starts at every logon. Its icon is in the notification area at the bottom right of the screen (perhaps behind the arrow ^)."
LangString Runs ${LANG_GERMAN} "$Program läuft jetzt und startet bei jeder Anmeldung. Sein Symbol ist im Infobereich unten rechts auf dem Bildschirm (vielleicht hinter dem Pfeil ^)."
LangString NotReached ${LANG_ENGLISH} "$Program starts at the next logon: the setup could not reach the desktop of the logged-on user."
LangString NotReached ${LANG_GERMAN} "$Program startet bei der nächsten Anmeldung: Die Installation erreichte den Desktop des angemeldeten Benutzers nicht."
LangString StartFailed ${LANG_ENGLISH} "$Program could not be started (the log says why); it starts at the next logon."
LangString StartFailed ${LANG_GERMAN} "$Program konnte nicht gestartet werden (das Protokoll sagt, warum); es startet bei der nächsten Anmeldung."
LangString NotRunningBefore ${LANG_ENGLISH} "$Program starts at the next logon: it was not running before this setup."
LangString NotRunningBefore ${LANG_GERMAN} "$Program startet bei der nächsten Anmeldung: Es lief vor dieser Installation nicht."
LangString FirewallMissing ${LANG_ENGLISH} "The firewall rule for echopoint is missing: this PC may not follow. Run the setup again; if the rule is still missing, let UDP port ${PORT} in for echopoint from the local subnet in Windows Firewall."
LangString FirewallMissing ${LANG_GERMAN} "Die Firewall-Regel für echopoint fehlt: Dieser PC folgt womöglich nicht. Starten Sie die Installation erneut; fehlt die Regel dann noch, lassen Sie in der Windows-Firewall UDP-Port ${PORT} für echopoint aus dem lokalen Subnetz zu."
LangString FinishStartMenu ${LANG_ENGLISH} "Start menu: the folder $\"${PRODUCT}$\", also with echoprobe, which shows why a PC does not follow."
LangString FinishStartMenu ${LANG_GERMAN} "Startmenü: der Ordner $\"${PRODUCT}$\", auch mit echoprobe, das zeigt, warum ein PC nicht folgt."
LangString FinishLog ${LANG_ENGLISH} "Log: ${LOG}"
LangString FinishLog ${LANG_GERMAN} "Protokoll: ${LOG}"

LangString UnConfirmHeader ${LANG_ENGLISH} "Remove $Programs"
LangString UnConfirmHeader ${LANG_GERMAN} "$Programs entfernen"
LangString UnConfirmSubheader ${LANG_ENGLISH} "From this PC, for every user."
LangString UnConfirmSubheader ${LANG_GERMAN} "Von diesem PC, für alle Benutzer."
LangString UnConfirmTop ${LANG_ENGLISH} "$Programs and echoprobe go from this PC, with their Start-menu entries, their start at logon and their firewall rule. Each user's settings and the log stay."
LangString UnConfirmTop ${LANG_GERMAN} "$Programs und echoprobe werden von diesem PC entfernt, mit ihren Einträgen im Startmenü, ihrem Start bei der Anmeldung und ihrer Firewall-Regel. Die Einstellungen der Benutzer und das Protokoll bleiben."
LangString UnRemovingHeader ${LANG_ENGLISH} "Removing $Programs"
LangString UnRemovingHeader ${LANG_GERMAN} "Entfernen von $Programs"
LangString UnRemovedHeader ${LANG_ENGLISH} "Removed: $Programs"
LangString UnRemovedHeader ${LANG_GERMAN} "Entfernt: $Programs"
LangString UnStoppedHeader ${LANG_ENGLISH} "Uninstall stopped"
LangString UnStoppedHeader ${LANG_GERMAN} "Deinstallation abgebrochen"

LangString CasterDescription ${LANG_ENGLISH} "Sends Cantivo's messages to every PC that follows"
LangString CasterDescription ${LANG_GERMAN} "Sendet die Nachrichten von Cantivo an jeden folgenden PC"
LangString PointDescription ${LANG_ENGLISH} "Lets Cantivo on this PC follow the operated one"
LangString PointDescription ${LANG_GERMAN} "Lässt Cantivo auf diesem PC dem bedienten folgen"
LangString ProbeDescription ${LANG_ENGLISH} "Shows why this PC does not follow"
LangString ProbeDescription ${LANG_GERMAN} "Zeigt, warum dieser PC nicht folgt"
LangString HallShortcut ${LANG_ENGLISH} "echoprobe - hall"
LangString HallShortcut ${LANG_GERMAN} "echoprobe - Saal"
LangString HallDescription ${LANG_ENGLISH} "Shows which PCs of the hall follow, and why one does not"
LangString HallDescription ${LANG_GERMAN} "Zeigt, welche PCs im Saal folgen, und warum einer nicht"

LangString NotAdmin ${LANG_ENGLISH} "The setup installs for every user of this PC: run it as an administrator."
LangString NotAdmin ${LANG_GERMAN} "Die Installation gilt für alle Benutzer dieses PCs: Starten Sie sie als Administrator."
LangString NoRole ${LANG_ENGLISH} "Give the role of this PC: /ROLE=operates, /ROLE=follows or /ROLE=both."
LangString NoRole ${LANG_GERMAN} "Geben Sie die Rolle dieses PCs an: /ROLE=operates, /ROLE=follows oder /ROLE=both."
LangString StillRunning ${LANG_ENGLISH} "$Program is still running. Close it and run the setup again."
LangString StillRunning ${LANG_GERMAN} "$Program läuft noch. Beenden Sie es und starten Sie die Installation erneut."
LangString OtherSession ${LANG_ENGLISH} "$Program is running in another user's session. Close it there and run the setup again."
LangString OtherSession ${LANG_GERMAN} "$Program läuft in der Sitzung eines anderen Benutzers. Beenden Sie es dort und starten Sie die Installation erneut."
LangString CannotEnd ${LANG_ENGLISH} "The setup could not look for running programs; nothing was changed. The log says why: ${LOG}"
LangString CannotEnd ${LANG_GERMAN} "Die Installation konnte nicht nach laufenden Programmen sehen; nichts wurde geändert. Das Protokoll sagt, warum: ${LOG}"
LangString FolderNotLast ${LANG_ENGLISH} "/D= must come last on the command line: /D=FOLDER, or /D=$\"FOLDER$\" with quotes."
LangString FolderNotLast ${LANG_GERMAN} "/D= muss zuletzt auf der Befehlszeile stehen: /D=ORDNER, oder /D=$\"ORDNER$\" mit Anführungszeichen."
LangString FolderNotFull ${LANG_ENGLISH} "/D= needs a full path, such as /D=C:\Hall\${PRODUCT}."
LangString FolderNotFull ${LANG_GERMAN} "/D= braucht einen vollständigen Pfad, etwa /D=C:\Hall\${PRODUCT}."
LangString Newer ${LANG_ENGLISH} "The newer version $3 is installed; it stays."
LangString Newer ${LANG_GERMAN} "Die neuere Version $3 ist installiert; sie bleibt."
LangString AskDowngrade ${LANG_ENGLISH} "The newer version $3 is installed. Replace it with the older version ${VERSION}?"
LangString AskDowngrade ${LANG_GERMAN} "Die neuere Version $3 ist installiert. Soll die ältere Version ${VERSION} sie ersetzen?"
LangString NoFirewallRule ${LANG_ENGLISH} "Windows Firewall did not take the rule that lets echopoint receive from the operated PC. echopoint is installed, but this PC may not follow.$\r$\n$\r$\nRun the setup again. If this message comes again, let UDP port ${PORT} in for echopoint.exe from the local subnet in Windows Firewall, or ask your network administrator to. The log has the details: ${LOG}"
LangString NoFirewallRule ${LANG_GERMAN} "Die Windows-Firewall hat die Regel nicht angenommen, mit der echopoint vom bedienten PC empfängt. echopoint ist installiert, aber dieser PC folgt womöglich nicht.$\r$\n$\r$\nStarten Sie die Installation erneut. Kommt diese Meldung wieder, lassen Sie in der Windows-Firewall UDP-Port ${PORT} für echopoint.exe aus dem lokalen Subnetz zu, oder bitten Sie Ihren Netzwerkadministrator darum. Einzelheiten im Protokoll: ${LOG}"

LangString Usage ${LANG_ENGLISH} "${PRODUCT_NAME} ${VERSION} setup$\r$\n\
$\r$\n  \
$EXEFILE [/S] [/ROLE=operates|follows|both] [/LISTEN=NETWORK] [/D=FOLDER]$\r$\n\
$\r$\n  \
/S          silent: no window, no questions$\r$\n  \
/ROLE=      the PC's role: operates (echocaster, where Cantivo is$\r$\n              \
operated), follows (echopoint, every other PC) or both;$\r$\n              \
without it an upgrade keeps the installed role$\r$\n  \
/LISTEN=    echopoint's network (192.168.10.0/24) or adapter's name$\r$\n  \
/D=FOLDER   the folder, last and without quotes$\r$\n              \
(default $PROGRAMFILES64\${PRODUCT})$\r$\n\
$\r$\n\
Wait for it with: start /wait $\"$\" $EXEFILE /S /ROLE=follows$\r$\n\
Exit codes: 0 installed, 1 cancelled, 2 stopped by an error, 3 installed$\r$\n\
without the firewall rule, 4 not an administrator, 5 no role given,$\r$\n\
6 unknown role, 7 a program did not end, 8 a program runs in another$\r$\n\
user's session, 9 a newer version is installed.$\r$\n\
Log: ${LOG}$\r$\n"
LangString Usage ${LANG_GERMAN} "${PRODUCT_NAME} ${VERSION} Installation$\r$\n\
$\r$\n  \
$EXEFILE [/S] [/ROLE=operates|follows|both] [/LISTEN=NETZ] [/D=ORDNER]$\r$\n\
$\r$\n  \
/S          still: kein Fenster, keine Fragen$\r$\n  \
/ROLE=      die Rolle des PCs: operates (echocaster, wo Cantivo bedient$\r$\n              \
wird), follows (echopoint, jeder andere PC) oder both; ohne$\r$\n              \
sie behält ein Update die installierte Rolle$\r$\n  \
/LISTEN=    echopoints Netz (192.168.10.0/24) oder Adaptername$\r$\n  \
/D=ORDNER   der Ordner, zuletzt und ohne Anführungszeichen$\r$\n              \
(sonst $PROGRAMFILES64\${PRODUCT})$\r$\n\
$\r$\n\
Darauf warten: start /wait $\"$\" $EXEFILE /S /ROLE=follows$\r$\n\
Exit-Codes: 0 installiert, 1 abgebrochen, 2 ein Fehler, 3 installiert ohne$\r$\n\
Firewall-Regel, 4 kein Administrator, 5 keine Rolle angegeben, 6 unbekannte$\r$\n\
Rolle, 7 ein Programm endete nicht, 8 ein Programm läuft in einer anderen$\r$\n\
Sitzung, 9 eine neuere Version ist installiert.$\r$\n\
Protokoll: ${LOG}$\r$\n"

LangString UnUsage ${LANG_ENGLISH} "${PRODUCT_NAME} ${VERSION} uninstall$\r$\n\
$\r$\n  \
uninstall.exe [/S] [_?=FOLDER]$\r$\n\
$\r$\n  \
/S          silent: no window, no questions$\r$\n  \
_?=FOLDER   run in place (the installed folder, last, without quotes):$\r$\n              \
start /wait then returns when everything is removed but$\r$\n              \
uninstall.exe and its folder$\r$\n\
$\r$\n\
Exit codes: 0 removed, 1 cancelled, 2 stopped by an error, 4 not an$\r$\n\
administrator, 7 a program did not end, 8 a program runs in another$\r$\n\
user's session.$\r$\n\
Log: ${LOG}$\r$\n"
LangString UnUsage ${LANG_GERMAN} "${PRODUCT_NAME} ${VERSION} Deinstallation$\r$\n\
$\r$\n  \
uninstall.exe [/S] [_?=ORDNER]$\r$\n\
$\r$\n  \
/S          still: kein Fenster, keine Fragen$\r$\n  \
_?=ORDNER   an Ort und Stelle (der installierte Ordner, zuletzt, ohne$\r$\n              \
Anführungszeichen): start /wait kehrt dann zurück, wenn alles$\r$\n              \
außer uninstall.exe und seinem Ordner entfernt ist$\r$\n\
$\r$\n\
Exit-Codes: 0 entfernt, 1 abgebrochen, 2 wegen eines Fehlers beendet, 4 kein$\r$\n\
Administrator, 7 ein Programm endete nicht, 8 ein Programm läuft in der$\r$\n\
Sitzung eines anderen Benutzers.$\r$\n\
Protokoll: ${LOG}$\r$\n"
