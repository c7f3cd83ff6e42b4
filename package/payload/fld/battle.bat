@echo off
rem Preparation of the battle texts: copies the translated texts into the
rem folder of prepared files and notes that the stage has run.
if not exist gotowe mkdir gotowe
copy /y battle\*.txt gotowe\ > nul
echo battle >> etapy.log
echo battle ok > battle.ok
