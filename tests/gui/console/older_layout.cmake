# Writes the main window's layout with the resource-file version 132 instead of 133 (a resource
# file of another release), for the version check of the console.
file(READ ${IN} text)
string(REPLACE "<string>133</string>" "<string>132</string>" text "${text}")
file(WRITE ${OUT} "${text}")
