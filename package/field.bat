@echo off
rem Last stage (CD edition): puts the field texts into the game's data
rem folder and notes that the translation is installed.
if not exist ..\DATA mkdir ..\DATA
copy /y field.loc ..\DATA\field.loc > nul
echo field ok > field.ok
