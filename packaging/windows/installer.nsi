; The Windows installer: the VST3 bundle into the folder every Windows host scans, the licence, a
; short readme and the uninstaller beside each other under Program Files, and an entry in "Apps &
; features". Built by scripts/package.sh with Debian's makensis, which defines VERSION, BUNDLE (the
; built .vst3 folder), LICENSE_FILE, README_FILE and OUTFILE.
Unicode true
Target amd64-unicode
ManifestSupportedOS all

!include "MUI2.nsh"
!include "x64.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Quorin47 Channel"
!define COMPANY "Brint"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define BUNDLE_FOLDER "${VST3_FOLDER}\${PRODUCT}.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
!ifdef SIGN_COMMAND
    ; The uninstaller the installer writes is signed as it is made (%1 is its file).
    !uninstfinalize '${SIGN_COMMAND} "%1"'
!endif
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey "CompanyName" "${COMPANY}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}.0"
VIAddVersionKey "FileVersion" "${VERSION}.0"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "Copyright (c) ${COMPANY}. Licensed under the GNU AGPL v3."

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_OK|MB_ICONSTOP "${PRODUCT} is a 64-bit plug-in and needs 64-bit Windows." /SD IDOK
        SetErrorLevel 3
        Quit
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Install"
    ; Before anything changes: can the plug-in folder be written?
    StrCpy $1 "0"
    ${IfNot} ${FileExists} "${VST3_FOLDER}\*.*"
        StrCpy $1 "1"
    ${EndIf}
    ClearErrors
    CreateDirectory "${VST3_FOLDER}"
    FileOpen $0 "${VST3_FOLDER}\quorin47-setup.probe" w
    ${If} ${Errors}
        ${If} $1 == "1"
            RMDir "${VST3_FOLDER}"
        ${EndIf}
        MessageBox MB_OK|MB_ICONSTOP "Setup cannot write to ${VST3_FOLDER}. Nothing was installed." /SD IDOK
        SetErrorLevel 2
        Quit
    ${EndIf}
    FileClose $0
    Delete "${VST3_FOLDER}\quorin47-setup.probe"

    ; An earlier or the same version is replaced as a whole.
    RMDir /r "${BUNDLE_FOLDER}"
    SetOutPath "${BUNDLE_FOLDER}"
    File /r "${BUNDLE}\*"

    SetOutPath "$INSTDIR"
    File "/oname=LICENSE.txt" "${LICENSE_FILE}"
    File "/oname=README.txt" "${README_FILE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    ${GetSize} "${BUNDLE_FOLDER}" "/S=0K" $2 $3 $4
    ${GetSize} "$INSTDIR" "/S=0K" $5 $3 $4
    IntOp $2 $2 + $5
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ; Kept across upgrades: whether the plug-in folder is ours to remove when it is empty again.
    ReadRegDWORD $6 HKLM "${UNINSTALL_KEY}" "CreatedVst3Folder"
    ${If} $1 == "1"
    ${OrIf} $6 == 1
        WriteRegDWORD HKLM "${UNINSTALL_KEY}" "CreatedVst3Folder" 1
    ${EndIf}
SectionEnd

Section "Uninstall"
    RMDir /r "${BUNDLE_FOLDER}"
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "CreatedVst3Folder"
    ${If} $0 == 1
        RMDir "${VST3_FOLDER}" ; only when empty: other plug-ins stay
    ${EndIf}
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    RMDir "$PROGRAMFILES64\${COMPANY}" ; only when empty: nothing else of the company's is in it
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
