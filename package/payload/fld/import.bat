@echo off
rem Preparation of the dialogue texts: copies the translated texts into the
rem folder of prepared files and notes that the stage has run.
if not exist gotowe mkdir gotowe
copy /y import\*.txt gotowe\ > nul
echo import >> etapy.log
echo import ok > import.ok
