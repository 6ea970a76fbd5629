# Writes the import library of the 32-bit Windows module from the exports that the linker lists. A host that
# includes the header asks for each C function by its __stdcall symbol, which the module exports under
# another name ("name = symbol" in the list), so the library maps the one to the other ("symbol == name").
# The linker's own import library would need that mapping in the definition file, and then orders the
# module's name table by symbol, which a loader's binary search cannot use.
#
# cmake -DDLLTOOL=<dlltool> -DEXPORTS=<def the linker wrote> -DMODULE=<dll name> -DLIBRARY=<.dll.a> -P ...

cmake_minimum_required(VERSION 3.21)

file(READ ${EXPORTS} table)
string(REGEX REPLACE "([^ \n]+) += +([^ \n]+)( +@[0-9]+)" "\\2\\3 == \\1" table "${table}")
set(imports ${EXPORTS}.imports)
file(WRITE ${imports} "${table}")
execute_process(COMMAND ${DLLTOOL} --input-def ${imports} --dllname ${MODULE} --output-lib ${LIBRARY}
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${DLLTOOL} could not write ${LIBRARY}")
endif()
