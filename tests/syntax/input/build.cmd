@echo off
:: SPDX-License-Identifier: MIT
rem Build and package script for Windows.  TODO: sign the installer.
REM Usage: build.cmd [debug|release] [target]
setlocal EnableExtensions EnableDelayedExpansion

set "ROOT=%~dp0"
set "CONFIG=%~1"
if "%CONFIG%"=="" set CONFIG=release
set TARGET=%2
if not defined TARGET set "TARGET=all"
set BUILD_DIR=%ROOT%build\%CONFIG%
set /a JOBS=%NUMBER_OF_PROCESSORS% * 2 + 1
set /a MASK=0x1F ^& 017
set /a "COUNT+=1, LIMIT=JOBS<<1"
set LOG=%TEMP%\build-%DATE:~-4%%DATE:~3,2%.log
set NAME=%~n0
@if "%VERBOSE%"=="" @echo off
@SET PATHEXT=%PATHEXT:;.JS;=;%

title Building %TARGET% (%CONFIG%)
echo Building %TARGET% in "%BUILD_DIR%" with %JOBS% jobs
echo.

if /i "%CONFIG%" neq "debug" if /i "%CONFIG%" neq "release" (
    echo Unknown configuration: %CONFIG% 1>&2
    exit /b 2
)

if not exist "%BUILD_DIR%" (
    mkdir "%BUILD_DIR%" || goto :fail
) else (
    echo Reusing %BUILD_DIR%
)

call :configure
if errorlevel 1 goto fail

pushd "%BUILD_DIR%"
cmake --build . --config %CONFIG% --parallel %JOBS% > "%LOG%" 2>&1
if %ERRORLEVEL% neq 0 (
    popd
    goto :fail
)
popd

rem Collect every produced binary.
set FILES=
for /r "%BUILD_DIR%" %%f in (*.exe *.dll) do (
    set "FILES=!FILES! %%~nxf"
    set /a COUNT+=1
)
echo Found !COUNT! binaries:!FILES!

for /f "tokens=1,2 delims==" %%a in ('type "%ROOT%version.txt"') do (
    if /i "%%a"=="version" set VERSION=%%b
)
for /f "usebackq delims=" %%l in (`git rev-parse --short HEAD`) do set REV=%%l
for /l %%i in (1,1,3) do echo pass %%i
for /d %%d in ("%ROOT%plugins\*") do echo plugin: %%~nd

set PKG=%NAME%-%VERSION:.=_%-!REV!.zip
if exist "%ROOT%dist\%PKG%" del /q "%ROOT%dist\%PKG%"
xcopy /e /i /y "%BUILD_DIR%\bin" "%ROOT%dist\bin" >nul
echo Packaging %PKG% ^(100%% done^) ^& cleaning up
copy /b header.bin + body.bin "%ROOT%dist\combined.bin" >nul 2>nul
dir /b "%ROOT%dist" | findstr /i /r "\.zip$" && echo archive ready
set /p ANSWER=Upload now? [y/n] 
if /i "!ANSWER!"=="y" call upload.cmd "%ROOT%dist\%PKG%" ^
    --retries 3
timeout /t 2 /nobreak >nul
goto :eof

:configure
rem Generate the project files once.
if exist "%BUILD_DIR%\CMakeCache.txt" exit /b 0
cmake -S "%ROOT%." -B "%BUILD_DIR%" -DCMAKE_BUILD_TYPE=%CONFIG%
exit /b %ERRORLEVEL%

:fail
echo Build failed, see %LOG% >&2
endlocal
exit /b 1
