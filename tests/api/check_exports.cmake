# Fails unless LIBRARY exports exactly the functions that HEADER declares.

execute_process(COMMAND ${NM} --dynamic --defined-only --format=just-symbols ${LIBRARY}
  OUTPUT_VARIABLE exported OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" exported "${exported}")

file(READ ${HEADER} header)
string(REGEX MATCHALL "KPAT_API [A-Za-z0-9_]+ Kpat[A-Za-z]+" declared "${header}")
list(TRANSFORM declared REPLACE "^.* " "")

set(undeclared ${exported})
list(REMOVE_ITEM undeclared ${declared})
set(missing ${declared})
list(REMOVE_ITEM missing ${exported})
if(undeclared OR missing OR NOT exported)
  message(FATAL_ERROR "Exported but not declared: ${undeclared}\nDeclared but not exported: ${missing}")
endif()
