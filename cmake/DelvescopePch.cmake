# Precompiled headers for a build without a compiler cache (a newcomer's first build): the Qt,
# standard and GoogleTest headers nearly every source includes are parsed once, in one header
# for the libraries and one for the tests, instead of once per source. With a compiler
# launcher (ccache) they are off by default: ccache does not cache a source that uses one.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(delvescope_pch_default OFF)
else()
  set(delvescope_pch_default ON)
endif()
option(DELVESCOPE_PCH "Precompile the headers every source includes" ${delvescope_pch_default})

# Makes the precompiled `HEADERS` in target `FROM` and gives them to every static library and
# executable of `TARGETS`. Only headers every one of them may see belong in it (the libraries'
# get Qt Core's, so that a library without widgets still cannot reach a widget).
#
#   delvescope_precompile_headers(FROM <target> HEADERS <headers...> TARGETS <targets...>)
function(delvescope_precompile_headers)
  cmake_parse_arguments(ARG "" "FROM" "HEADERS;TARGETS" ${ARGN})
  if(NOT DELVESCOPE_PCH)
    return()
  endif()
  target_precompile_headers(${ARG_FROM} PRIVATE ${ARG_HEADERS})
  foreach(target IN LISTS ARG_TARGETS)
    get_target_property(type ${target} TYPE)
    if(target STREQUAL ARG_FROM OR NOT (type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE"))
      continue()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${ARG_FROM})
  endforeach()
endfunction()

set(DELVESCOPE_PCH_CORE
  <algorithm> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QHash> <QList> <QMap> <QObject> <QString> <QStringList> <QVariant>)
