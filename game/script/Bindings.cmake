# The binding table: generated at build time by tolua++ 5.1 from Bindings.pkg,
# then finished by tools/tolua/finish.lua (number conversions, type tests,
# type order, collectors of structure results).
#
# Sets TAVRIN_GAME_GENERATED_SOURCES for game/CMakeLists.txt.

find_program(TAVRIN_LUA51_INTERPRETER NAMES lua5.1 REQUIRED)

set(tavrin_bindings_pkg ${CMAKE_CURRENT_LIST_DIR}/Bindings.pkg)
set(tavrin_bindings_raw ${CMAKE_CURRENT_BINARY_DIR}/BindingsGenerated.cpp)
set(tavrin_bindings_out ${CMAKE_CURRENT_BINARY_DIR}/BindingsTable.cpp)
set(tavrin_bindings_finish ${CMAKE_SOURCE_DIR}/tools/tolua/finish.lua)

add_custom_command(
  OUTPUT ${tavrin_bindings_out}
  COMMAND ${TOLUA_GENERATOR} -n Bindings -o ${tavrin_bindings_raw} ${tavrin_bindings_pkg}
  COMMAND ${TAVRIN_LUA51_INTERPRETER} ${tavrin_bindings_finish} ${tavrin_bindings_raw} ${tavrin_bindings_out}
  DEPENDS ${tavrin_bindings_pkg} ${tavrin_bindings_finish} ${CMAKE_CURRENT_LIST_FILE}
  WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR}
  COMMENT "Generating the script binding table"
  VERBATIM)

# The generated code is the generator's: its style is not ours to warn about.
set_source_files_properties(${tavrin_bindings_out} PROPERTIES COMPILE_OPTIONS "-Wno-unused-label;-Wno-unused-variable")
set(TAVRIN_GAME_GENERATED_SOURCES ${tavrin_bindings_out})
