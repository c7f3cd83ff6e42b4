@echo off
rem Preparation of the dialogue texts: copies the translated texts into the
rem folder of prepared files and notes that the stage has run, in a log of
rem its own: the two stages may run at the same time.
if not exist gotowe mkdir gotowe
copy /y import\*.txt gotowe\ > nul
echo import >> import.log
echo import ok > import.ok
