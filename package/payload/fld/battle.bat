@echo off
rem Preparation of the battle texts: copies the translated texts into the
rem folder of prepared files and notes that the stage has run, in a log of
rem its own: the two stages may run at the same time.
if not exist gotowe mkdir gotowe
copy /y battle\*.txt gotowe\ > nul
echo battle >> battle.log
echo battle ok > battle.ok
