@echo off
rem Removes the simulated OpenXR runtime beside this script from the active OpenXR
rem runtime of @VIEW@-bit applications, when it is the one registered there. Make your
rem real runtime active again from its own settings (SteamVR, the Meta PC app).
rem Run it as administrator.
set "active="
for /f "tokens=2,*" %%a in ('reg query "HKLM\SOFTWARE\Khronos\OpenXR\1" /v ActiveRuntime /reg:@VIEW@ 2^>nul') do set "active=%%b"
if /i not "%active%"=="%~dp0zarnik_simxr.json" (
  echo The active OpenXR runtime of @VIEW@-bit applications is not this kit's: left as it is.
  exit /b 1
)
reg delete "HKLM\SOFTWARE\Khronos\OpenXR\1" /v ActiveRuntime /f /reg:@VIEW@
if errorlevel 1 (
  echo Not removed: run this script as administrator.
  exit /b 1
)
echo No active OpenXR runtime of @VIEW@-bit applications now.
