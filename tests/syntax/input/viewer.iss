; SPDX-License-Identifier: MIT
; Setup script for the report viewer.  TODO: sign the installer.
#define AppName "Report Viewer"
#define AppVersion "2.1.0"
#define AppExe "viewer.exe"
#include "common.iss"

[Setup]
AppId={{8A7C2D1E-1234-4ABC-9DEF-0123456789AB}
AppName={#AppName}
AppVersion={#AppVersion}
AppPublisher=Example Ltd.
DefaultDirName={autopf}\{#AppName}
DefaultGroupName={#AppName}
OutputBaseFilename=report-viewer-{#AppVersion}-setup
Compression=lzma2
SolidCompression=yes
PrivilegesRequired=admin
WizardStyle=modern
DiskSpanning=no
MinVersion=6.1

[Languages]
Name: "english"; MessagesFile: "compiler:Default.isl"
Name: "german"; MessagesFile: "compiler:Languages\German.isl"

[Tasks]
Name: "desktopicon"; Description: "{cm:CreateDesktopIcon}"; GroupDescription: "{cm:AdditionalIcons}"; Flags: unchecked

[Files]
Source: "dist\{#AppExe}"; DestDir: "{app}"; Flags: ignoreversion
Source: "dist\*.dll"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs
Source: "README.txt"; DestDir: "{app}"; Flags: isreadme; Check: WantsReadme

[Icons]
Name: "{group}\{#AppName}"; Filename: "{app}\{#AppExe}"
Name: "{autodesktop}\{#AppName}"; Filename: "{app}\{#AppExe}"; Tasks: desktopicon

[Registry]
Root: HKLM; Subkey: "Software\Example\Viewer"; ValueType: string; ValueName: "InstallDir"; ValueData: "{app}"; Flags: uninsdeletekey
Root: HKCU; Subkey: "Software\Example\Viewer"; ValueType: dword; ValueName: "Runs"; ValueData: 0

[Run]
Filename: "{app}\{#AppExe}"; Description: "Launch ""{#AppName}"""; Flags: nowait postinstall skipifsilent

[UninstallDelete]
Type: filesandordirs; Name: "{localappdata}\Example\Viewer"

[Code]
// Pascal Script: checks and custom pages.
var
  OptionsPage: TInputQueryWizardPage;
  Counter: Integer;
  Ratio: Double;

{ Block comment in braces.
  FIXME: localise the page captions. }

(* Another comment form *)

function WantsReadme: Boolean;
begin
  Result := (Counter > 0) and not WizardSilent;
end;

procedure InitializeWizard;
begin
  OptionsPage := CreateInputQueryPage(wpSelectTasks,
    'Options', 'Choose the data folder', '');
  OptionsPage.Add('Data folder:', False);
  OptionsPage.Values[0] := ExpandConstant('{userdocs}\Reports');
end;

function InitializeSetup(): Boolean;
var
  Version: Cardinal;
  Name: String;
begin
  Result := True;
  Counter := $10 + 2;
  Ratio := 0.5 * 1.5e2;
  Name := 'It''s ready' + #13#10;
  if not RegQueryDWordValue(HKLM, 'SOFTWARE\Microsoft\NET Framework Setup\NDP\v4\Full', 'Release', Version) then
  begin
    MsgBox('Please install .NET first.', mbError, MB_OK);
    Result := False;
    exit;
  end;
  try
    Log(Format('Found release %d', [Version]));
  except
    Log('no release');
  end;
  while Counter < 10 do
    Counter := Counter + 1;
end;

[Messages]
WelcomeLabel1=Welcome to the [name] setup
