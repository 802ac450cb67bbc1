# Fails when the README, a page of docs/ or a CMake file names a file or
# folder of the tree that does not exist. Run by CTest:
#   cmake -DSOURCE_DIR=<tree> -P tests/support/ReferencesFichiers.cmake
# Only paths that start with a top folder of the tree are checked, after
# ${PROJECT_SOURCE_DIR}/; paths relative to another folder ("../", other
# variables), placeholders ("<folder>") and build paths are left alone.
cmake_minimum_required(VERSION 3.25)
set(dossiers platform runtime datastore localisation messaging dataclient model webservice ui shell
             tools tests cmake docs dist scripts resources fuzz bench)
file(GLOB_RECURSE textes RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/README.md" "${SOURCE_DIR}/docs/*.md"
     "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/cmake/*.cmake")
foreach(d IN LISTS dossiers)
  file(GLOB_RECURSE listes RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${d}/CMakeLists.txt")
  list(APPEND textes ${listes})
endforeach()
set(manquants "")
foreach(texte IN LISTS textes)
  file(READ "${SOURCE_DIR}/${texte}" contenu)
  string(REGEX MATCHALL "[A-Za-z0-9_.@{}$/-]+" mots "${contenu}")
  foreach(mot IN LISTS mots)
    string(REPLACE "\${PROJECT_SOURCE_DIR}/" "" mot "${mot}")
    string(REGEX REPLACE "[.]+$" "" mot "${mot}")
    if(mot MATCHES "[$]" OR mot MATCHES "(^|/)[.][.](/|$)" OR NOT mot MATCHES "^[A-Za-z]+/[A-Za-z0-9_]")
      continue()
    endif()
    string(REGEX MATCH "^[A-Za-z]+" premier "${mot}")
    if(premier IN_LIST dossiers AND NOT EXISTS "${SOURCE_DIR}/${mot}")
      list(APPEND manquants "${texte}: ${mot}")
    endif()
  endforeach()
endforeach()
if(manquants)
  list(REMOVE_DUPLICATES manquants)
  string(REPLACE ";" "\n  " manquants "${manquants}")
  message(FATAL_ERROR "Files named but missing:\n  ${manquants}")
endif()
