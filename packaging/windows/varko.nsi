; The Varko terminal's Windows installer (64-bit).
;   makensis -DVERSION=1.0.17 -DSTAGE=<folder with varko.exe and its DLLs> -DOUTFILE=<setup.exe> varko.nsi
; Silent install: varko-setup.exe /S [/APIKEY=<the station's API key>] [/D=<install folder>]
; The API key lands in %PROGRAMDATA%\varko\api-key, where the terminal looks for it; an
; install without a key keeps the one already there.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "nsDialogs.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "x64.nsh"
!include "StrFunc.nsh"
${StrStr}

!ifndef VERSION
  !error "VERSION is required"
!endif
!ifndef STAGE
  !error "STAGE is required"
!endif
!ifndef OUTFILE
  !define OUTFILE "varko-setup-${VERSION}.exe"
!endif

!define PRODUCT "Varko"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Varko"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Instalador de la terminal ${PRODUCT}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

Var ApiKey
Var ApiKeyField

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_DIRECTORY
Page custom ApiKeyPage ApiKeyPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Esta terminal requiere Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  Call ReadApiKeyOption
FunctionEnd

; /APIKEY=<key> or /APIKEY="<key>". Read by hand: the option parser of FileFunc ends a value at
; the next "/", and a Base64 key holds "/" characters.
Function ReadApiKeyOption
  StrCpy $ApiKey ""
  ${GetParameters} $R0
  ${StrStr} $R1 $R0 "/APIKEY="
  StrCmp $R1 "" done
  StrCpy $R1 $R1 "" 8
  StrCpy $R2 $R1 1
  StrCmp $R2 '"' 0 +2
    StrCpy $R1 $R1 "" 1
  StrCpy $R4 0
  next:
    StrCpy $R2 $R1 1 $R4
    StrCmp $R2 "" found
    StrCmp $R2 " " found
    StrCmp $R2 '"' found
    IntOp $R4 $R4 + 1
    Goto next
  found:
  StrCpy $ApiKey $R1 $R4
  done:
FunctionEnd

Function ApiKeyPage
  !insertmacro MUI_HEADER_TEXT "API key de la estación" "La clave que el servidor de la estación entregó a esta instalación."
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "Escriba o pegue la API key de la estación. Déjela vacía para conservar la que ya está instalada (o para indicarla después en %PROGRAMDATA%\varko\api-key)."
  Pop $0
  ${NSD_CreatePassword} 0 44u 100% 13u "$ApiKey"
  Pop $ApiKeyField
  ${NSD_SetFocus} $ApiKeyField
  nsDialogs::Show
FunctionEnd

Function ApiKeyPageLeave
  ${NSD_GetText} $ApiKeyField $ApiKey
  StrLen $0 $ApiKey
  ${If} $0 != 0
  ${AndIf} $0 != 88
    MessageBox MB_ICONEXCLAMATION "La API key de la estación tiene 88 caracteres; la escrita tiene $0."
    Abort
  ${EndIf}
FunctionEnd

Section "Varko" SecMain
  SectionIn RO
  SetOutPath "$INSTDIR"
  ; Files of an older version that this one no longer ships must not stay behind.
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  File /r "${STAGE}\*.*"

  ${If} $ApiKey != ""
    CreateDirectory "$APPDATA\varko"
    ClearErrors
    FileOpen $0 "$APPDATA\varko\api-key" w
    ${If} ${Errors}
      MessageBox MB_ICONEXCLAMATION "No se pudo guardar la API key en $APPDATA\varko\api-key." /SD IDOK
    ${Else}
      FileWrite $0 "$ApiKey"
      FileClose $0
    ${EndIf}
  ${EndIf}

  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\varko.exe" "" "$INSTDIR\varko.exe" 0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\varko.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

; The API key and each user's preferences and logs stay: a reinstall goes on where this one was.
Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\tls"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\varko.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
