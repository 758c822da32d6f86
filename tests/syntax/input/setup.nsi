; SPDX-License-Identifier: MIT
; Installer for the report viewer.  TODO: add a silent mode switch.
# Hash comments work as well.

/*
  Block comment: built with makensis 3.
  FIXME: the uninstaller leaves the cache behind.
*/

Unicode true
!define PRODUCT "Report Viewer"
!define VERSION "2.1.0"
!define REGKEY "Software\Example\ReportViewer"
!include "MUI2.nsh"
!include LogicLib.nsh

Name "${PRODUCT} ${VERSION}"
OutFile "report-viewer-${VERSION}-setup.exe"
InstallDir "$PROGRAMFILES64\Example\${PRODUCT}"
InstallDirRegKey HKLM "${REGKEY}" "InstallDir"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show

Var StartMenuFolder
LangString WelcomeText ${LANG_ENGLISH} "Welcome to the setup."

Page license
Page directory
Page instfiles
UninstPage uninstConfirm

!macro WriteVersion KEY
  WriteRegStr HKLM "${KEY}" "Version" "${VERSION}"
!macroend

!ifdef DEBUG
  !warning "debug build"
!else
  SetCompress force
!endif

Section "Core files" SecCore
  SectionIn RO
  SetOutPath "$INSTDIR"
  SetOverwrite ifnewer
  File /r "dist\*.*"
  File "README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  !insertmacro WriteVersion "${REGKEY}"
  WriteRegDWORD HKLM "${REGKEY}" "Flags" 0x1F
  DetailPrint "$(WelcomeText)"
SectionEnd

SectionGroup /e "Shortcuts"
  Section "Start menu" SecStart
    SetShellVarContext all
    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\viewer.exe"
  SectionEnd
  Section /o "Desktop" SecDesktop
    CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\viewer.exe" \
      "" "$INSTDIR\viewer.exe" 0
  SectionEnd
SectionGroupEnd

Function .onInit
  ReadRegStr $0 HKLM "${REGKEY}" "InstallDir"
  StrCmp $0 "" done
  MessageBox MB_YESNO|MB_ICONQUESTION "Already installed in $\"$0$\". Reinstall?" IDYES done
  Abort
done:
  IntOp $R1 $R1 + 1
  Push $R1
FunctionEnd

Function CheckDotNet
  ClearErrors
  ReadRegDWORD $1 HKLM "SOFTWARE\Microsoft\NET Framework Setup\NDP\v4\Full" "Release"
  ${If} $1 >= 528040
    DetailPrint 'found .NET 4.8'
  ${Else}
    MessageBox MB_OK `Please install .NET 4.8 first.$\r$\nSetup will now close.`
    Quit
  ${EndIf}
  Call FinishCheck
  Return
FunctionEnd

Function FinishCheck
  Sleep 100
FunctionEnd

Section "Uninstall"
  Delete "$INSTDIR\uninstall.exe"
  RMDir /r "$INSTDIR"
  DeleteRegKey HKLM "${REGKEY}"
SectionEnd
