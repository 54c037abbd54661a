# Writes the Kelto service definition as the plain generated code sees it: standard maps, and a
# namespace of its own.
file(READ ${IN} text)
string(REGEX REPLACE "cpp_type \"[^\"]*\" " "" text "${text}")
string(REGEX REPLACE "cpp_include \"[^\"]*\"" "" text "${text}")
string(REPLACE "namespace cpp backend.kelto" "namespace cpp plain.kelto" text "${text}")
file(WRITE ${OUT} "${text}")
