@echo off
rem Makes the simulated OpenXR runtime beside this script the active OpenXR runtime
rem of @VIEW@-bit applications on this PC: the ActiveRuntime value of
rem HKLM\SOFTWARE\Khronos\OpenXR\1 in the @VIEW@-bit registry view (for 32-bit
rem applications on 64-bit Windows that is HKLM\SOFTWARE\WOW6432Node\Khronos\OpenXR\1).
rem Run it as administrator; unregister-openxr.cmd undoes it. A development PC only.
reg add "HKLM\SOFTWARE\Khronos\OpenXR\1" /v ActiveRuntime /t REG_SZ /d "%~dp0zarnik_simxr.json" /f /reg:@VIEW@
if errorlevel 1 (
  echo Not registered: run this script as administrator.
  exit /b 1
)
echo The simulated OpenXR runtime %~dp0zarnik_simxr.json is the active OpenXR runtime of @VIEW@-bit applications.
