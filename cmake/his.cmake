# One static library per source folder, one test executable per test folder.

set(HIS_PCH_HEADERS <QString> <QStringList> <QVariant> <QHash> <QList> <QDateTime> <memory> <functional> <vector>)

# his_library(<name> [DEPS <targets>...] [RESOURCES <qrc>...])
# Sources are every .cpp/.h of the calling folder.
function(his_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;RESOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${ARG_RESOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE ${HIS_PCH_HEADERS})
endfunction()

# his_test(<name> [DB] [ENGINE] [DEPS <targets>...])
# One executable per folder; with DB it runs twice, on SQLite and on PostgreSQL. An ENGINE test
# links no window library, and a check fails when one of its dependencies brings one in.
function(his_test name)
  cmake_parse_arguments(ARG "DB;ENGINE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(exe test_${name})
  add_executable(${exe} ${sources})
  if(ARG_ENGINE)
    target_link_libraries(${exe} PRIVATE his_testmain_engine ${ARG_DEPS})
    add_test(NAME ${name}.no_widgets
             COMMAND sh -c "! ldd \"$1\" | grep -q 'libQt6Widgets\\|libQt6Gui'" sh $<TARGET_FILE:${exe}>)
  else()
    target_link_libraries(${exe} PRIVATE his_testsupport ${ARG_DEPS})
  endif()
  target_precompile_headers(${exe} PRIVATE ${HIS_PCH_HEADERS} <gtest/gtest.h>)
  if(ARG_DB)
    add_test(NAME ${name}.sqlite COMMAND ${exe})
    set_tests_properties(${name}.sqlite PROPERTIES ENVIRONMENT "HIS_TEST_BACKEND=sqlite")
    add_test(NAME ${name}.postgres COMMAND ${exe})
    set_tests_properties(${name}.postgres PROPERTIES ENVIRONMENT "HIS_TEST_BACKEND=postgres"
                         SKIP_RETURN_CODE 77)
  else()
    add_test(NAME ${name} COMMAND ${exe})
  endif()
endfunction()
