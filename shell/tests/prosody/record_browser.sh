#!/bin/sh
# The browser of the client's end-to-end tests: Wine's winebrowser runs it
# with the address the client asked the shell to open (the tests name it in
# the prefix's HKCU\Software\Wine\WineBrowser "Browsers"). It only appends the
# address to opened.txt beside itself, where the test reads it.
printf '%s\n' "$1" >>"$(dirname "$0")/opened.txt"
