# qz_unite(<target> <sources>...)
# With QZ_UNITY, the sources are compiled QZ_UNITY_TAILLE at a time, each
# group as one translation unit: a Qt or test-framework header is read, and
# the code of an inline function made, once per group instead of once per
# file. Groups follow the order of the file names: a file left out changes
# only its own group. A file whose names clash with a
# neighbour's (names in an unnamed namespace, file-level using-directives)
# is listed in cmake/QzHorsUnite.cmake and compiled on its own.
include(${CMAKE_CURRENT_LIST_DIR}/QzHorsUnite.cmake)
function(qz_unite cible)
  if(NOT QZ_UNITY)
    return()
  endif()
  set(srcs ${ARGN})
  list(SORT srcs)
  set_target_properties(${cible} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A class of an unnamed namespace used by a test's class (TEST_F on a
  # local fixture) is fine in its own file; the compiler only warns because
  # the file is no longer the one it compiles.
  target_compile_options(${cible} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(rang 0)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH relatif ${PROJECT_SOURCE_DIR} ${src})
    math(EXPR groupe "${rang} / ${QZ_UNITY_TAILLE}")
    math(EXPR rang "${rang} + 1")
    if(NOT relatif IN_LIST QZ_HORS_UNITE)
      set_source_files_properties(${src} PROPERTIES UNITY_GROUP "${cible}_${groupe}")
    endif()
  endforeach()
endfunction()

# qz_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...]
#            [INCLURE <regex>] [EXCLURE <regex>])
# One static library per source folder, made of every .cpp in the folder
# (and its subfolders). Headers are included as "<folder>/<File>.h" from the
# project root. DEPS are passed on to the libraries above; PRIVATE_DEPS are
# linked, but their headers stay inside this library. A folder split in two
# libraries (the windowed part of a layer, in a subfolder of its own, apart
# from the rest) gives each its files by folder: INCLURE keeps only the
# files whose path matches, EXCLURE
# leaves out those that match (sources and headers alike, so that each
# library runs moc on its own headers).
function(qz_library name)
  cmake_parse_arguments(ARG "" "INCLURE;EXCLURE" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Program entry points live in a main/ subfolder and are not library code.
  list(FILTER srcs EXCLUDE REGEX "/main/[^/]*\\.cpp$")
  file(GLOB_RECURSE hdrs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(ARG_INCLURE)
    list(FILTER srcs INCLUDE REGEX "${ARG_INCLURE}")
    list(FILTER hdrs INCLUDE REGEX "${ARG_INCLURE}")
  endif()
  if(ARG_EXCLURE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLURE}")
    list(FILTER hdrs EXCLUDE REGEX "${ARG_EXCLURE}")
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs} ${hdrs})
    qz_unite(${name} ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_PRIVATE_DEPS)
      target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# The tests' own code is compiled without optimisation in the sanitizer
# build: the code under test keeps its -O1, and a test source, mostly the
# test framework's macros, compiles in half the time. It carries
# AddressSanitizer but not UndefinedBehaviorSanitizer, whose checks on the
# framework's code cost about 40% of a test source's compile time: the
# libraries under test keep both. An inline or template function of a
# library header that a test also instantiates may then be linked from the
# test's unchecked copy; the library's own sources still check theirs.
function(qz_code_de_test cible)
  if(QZ_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${cible} PRIVATE -O0)
  endif()
  if(QZ_SANITIZE)
    target_compile_options(${cible} PRIVATE -fno-sanitize=undefined)
  endif()
endfunction()

# qz_test(<name> [DEPS <targets>...])
# One test program per folder of tests/, made of every .cpp in it, run by
# CTest suite by suite (cmake/QzSuites.cmake). Tests run headless (offscreen
# Qt platform) and with the UNIX event dispatcher, as the program does.
function(qz_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  qz_unite(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} qz_test_main GTest::gtest GTest::gmock)
  # CTest starts each program once per suite: a program linked at a fixed
  # address skips the relocation of its sanitizer build at every start
  # (about a quarter of an empty start of the largest test program).
  target_link_options(${name} PRIVATE -no-pie)
  qz_code_de_test(${name})
  # QT_NO_GLIB is set by the test main, the source and build folders are
  # compiled into the test support. Widget tests see one 1920x1080 screen
  # at 96 dpi. QZ_DELAI, the time limit of a whole suite, only guards
  # against a hang that no wait of a test guards (each has its own,
  # qztest::DelaiGardeMs): the route suites take up to ten minutes on a
  # machine busy with builds and other suites.
  set(fichier ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  file(GENERATE OUTPUT ${fichier} CONTENT
"set(QZ_PROGRAMME \"$<TARGET_FILE:${name}>\")
set(QZ_NOM \"${name}\")
set(QZ_ENV \"QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/ecran-hors-ecran.json\")
set(QZ_DELAI 1800)
set(CMAKE_COMMAND \"${CMAKE_COMMAND}\")
include(\"${PROJECT_SOURCE_DIR}/cmake/QzSuites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${fichier})
endfunction()
