# One library per folder. Sources are picked up from the folder itself, so adding a
# file needs no edit here; the dependencies given are the only ones the folder may use,
# which is how the layering of the code is kept.
#
#   delvescope_library(NAME <target> DIR <folder> [DEPS <targets...>] [PRIVATE_DEPS <targets...>]
#                      [EXCLUDE <subfolders...>])
#
# DEPS are what the folder's headers use, so its dependents see them too; PRIVATE_DEPS are
# used by its sources alone, so a dependent cannot use them without asking for them itself.
function(delvescope_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.qrc")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(folder IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${ARG_DIR}/${folder}/")
  endforeach()
  add_library(${ARG_NAME} STATIC ${sources})
  if(NOT sources)
    target_sources(${ARG_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  # The library's headers are reached as "<folder>/<file>.h" through a folder of its own
  # that holds only a link to its source folder, so a library sees only the folders of the
  # libraries it depends on.
  get_filename_component(folder "${ARG_DIR}" NAME)
  set(include_root "${PROJECT_BINARY_DIR}/include/${ARG_NAME}")
  file(MAKE_DIRECTORY "${include_root}")
  file(CREATE_LINK "${ARG_DIR}" "${include_root}/${folder}" SYMBOLIC)
  target_include_directories(${ARG_NAME} PUBLIC "${include_root}")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  target_compile_definitions(${ARG_NAME} PUBLIC
    DELVESCOPE_VERSION="${PROJECT_VERSION}"
    QT_NO_KEYWORDS_FOR_GLIB)
endfunction()

# A GoogleTest executable made of every source in one tests/ folder, run by CTest as one
# test with the offscreen Qt platform.
#
#   delvescope_test(NAME <target> DIR <folder> [DEPS <targets...>])
function(delvescope_test)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  # Fuzz targets live beside the tests they belong to but build apart (clang, libFuzzer).
  list(FILTER sources EXCLUDE REGEX "/fuzz[^/]*/")
  if(NOT sources)
    return()
  endif()
  add_executable(${ARG_NAME} ${sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} delvescope_testsupport)
  # Tests run the project's own programs (the database reader, the command line).
  add_dependencies(${ARG_NAME} delvescope-mdb-import delvescope-cli delvescope-sample)
  add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
  set_tests_properties(${ARG_NAME} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;GDAL_PAM_ENABLED=NO;DELVESCOPE_BIN_DIR=${PROJECT_BINARY_DIR}/bin"
    TIMEOUT 900)
endfunction()
