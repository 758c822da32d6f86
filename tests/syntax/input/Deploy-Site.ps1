#Requires -Version 7.2 -Modules Az.Accounts
# SPDX-License-Identifier: MIT
# Deploys a static site to a storage account.  TODO: add a -WhatIf dry run.

<#
.SYNOPSIS
    Copies a built site to its storage container.
.DESCRIPTION
    Builds the site unless -SkipBuild is given, then uploads every file
    whose hash changed since the last run.
.PARAMETER Path
    Folder that holds the built site.
.PARAMETER Environment
    Target environment: dev, test or prod.
.EXAMPLE
    ./Deploy-Site.ps1 -Path ./public -Environment test
.NOTES
    FIXME: retries are not configurable yet.
#>
[CmdletBinding(SupportsShouldProcess = $true)]
param(
    [Parameter(Mandatory, Position = 0)]
    [ValidateScript({ Test-Path $_ -PathType Container })]
    [string] $Path,

    [ValidateSet('dev', 'test', 'prod')]
    [string] $Environment = 'dev',

    [int] $Retries = 3,
    [switch] $SkipBuild
)

Set-StrictMode -Version Latest
$ErrorActionPreference = 'Stop'

#region Settings
$settings = @{
    dev  = @{ Account = 'sitedev';  MaxSize = 50MB }
    test = @{ Account = 'sitetest'; MaxSize = 0x40 * 1mb }
    prod = @{ Account = "siteprod"; MaxSize = 2GB }
}
$config = $settings[$Environment]
$timeout = [timespan]::FromSeconds(1.5e2)
$mask = 0b10100101
$ratio = .75d
$limit = 100L
#endregion

class UploadResult {
    [string] $Name
    [long] $Bytes
    hidden [datetime] $When = [datetime]::UtcNow

    UploadResult([string] $name, [long] $bytes) {
        $this.Name = $name
        $this.Bytes = $bytes
    }

    [string] ToString() {
        return "{0} ({1:N0} bytes)" -f $this.Name, $this.Bytes
    }
}

enum Stage { Build = 1; Upload = 2; Done = 3 }

function Get-ChangedFile {
    [OutputType([System.IO.FileInfo[]])]
    param([string] $Root, [hashtable] $Known)

    begin { $count = 0 }
    process {
        Get-ChildItem -Path $Root -File -Recurse | Where-Object {
            $hash = (Get-FileHash -LiteralPath $_.FullName -Algorithm SHA256).Hash
            $Known[$_.FullName] -ne $hash
        } | ForEach-Object { $count++; $_ }
    }
    end { Write-Verbose "changed files: $count" }
}

function Invoke-WithRetry([scriptblock] $Action, [int] $Times = $Retries) {
    :attempt for ($i = 1; $i -le $Times; $i++) {
        try {
            & $Action
            break attempt
        }
        catch [System.Net.WebException] {
            Write-Warning "attempt $i of $Times failed: $($_.Exception.Message)"
            Start-Sleep -Seconds ([math]::Pow(2, $i))
        }
        finally {
            $global:LastAttempt = $i
        }
    }
}

if (-not $SkipBuild) {
    npm run build 2>&1 | Out-Null
    if ($LASTEXITCODE -ne 0) { throw "build failed with code $LASTEXITCODE" }
}
elseif ($env:CI -eq 'true') {
    Write-Host 'CI run: using the existing build'
}
else {
    Write-Host 'Skipping the build'
}

$state = Join-Path $PSScriptRoot 'deploy-state.json'
$known = if (Test-Path $state) { Get-Content $state -Raw | ConvertFrom-Json -AsHashtable } else { @{} }
$files = @(Get-ChangedFile -Root $Path -Known $known)

switch -Wildcard ($Environment) {
    'prod' { $banner = 'PRODUCTION' }
    't*'   { $banner = 'testing' }
    default { $banner = $null }
}

$summary = @"
Deploying $($files.Count) files to $($config.Account)
Banner: ${banner}, user: $env:USERNAME, tab:`there, dollar: `$notvar
"@
$literal = @'
Nothing here expands: $files and $(Get-Date)
'@
Write-Host $summary
Write-Host 'It''s done' -ForegroundColor Green

foreach ($file in $files) {
    $relative = [System.IO.Path]::GetRelativePath($Path, $file.FullName) -replace '\\', '/'
    if ($PSCmdlet.ShouldProcess($relative, 'Upload')) {
        Invoke-WithRetry { Set-AzStorageBlobContent -File $file.FullName -Blob $relative -Force }
        [UploadResult]::new($relative, $file.Length)
    }
}

$parts = 'a,b,c' -split ',' -join ';'
$matched = 'site-v2' -cmatch '^site-v(\d+)$' -and $Matches[1] -gt 1
$splat = @{ Path = $state; Encoding = 'utf8' }
$known | ConvertTo-Json | Set-Content @splat
exit 0
