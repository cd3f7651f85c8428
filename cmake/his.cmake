# One static library per source folder, one test executable per test folder.

# Precompiled headers: four are built once and every library and test reuses one of them, chosen
# by what it links (Qt Gui or not) and whether it is a test (GoogleTest). GCC takes a header only
# when the macros it reads are defined alike: a target without Qt Gui could not use the window
# one (QT_GUI_LIB), hence two kinds. -Winvalid-pch (set by CMake) with HIS_WERROR makes a refused
# header fail the build instead of slowing it silently.
set(HIS_PCH_ENGINE_HEADERS <QString> <QStringList> <QVariant> <QHash> <QMap> <QSet> <QList> <QByteArray> <QDate>
    <QDateTime> <QDir> <QFile> <QFileInfo> <QObject> <QCoreApplication> <QRegularExpression> <QLoggingCategory>
    <algorithm> <functional> <map> <memory> <optional> <stdexcept> <vector>)
set(HIS_PCH_UI_HEADERS <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QComboBox>
    <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QTableWidget> <QHeaderView> <QKeyEvent>)
set(HIS_PCH_TEST_HEADERS <gtest/gtest.h>)

# A unity build compiles a target's sources in batches. Off by default: helpers of the same name
# in the unnamed namespaces of neighbouring files (hisDb, isEnter, test fixtures) collide in a batch.
option(HIS_UNITY_BUILD "Compile each library and test in batches of sources" ON)
set(HIS_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (0: one batch per target)")

function(_his_pch_target name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(src ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${src} CONTENT "// Builds the shared precompiled header.\n")
  add_library(${name} STATIC ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

_his_pch_target(his_pch_engine HEADERS ${HIS_PCH_ENGINE_HEADERS} LINK Qt6::Core)
_his_pch_target(his_pch_ui HEADERS ${HIS_PCH_ENGINE_HEADERS} ${HIS_PCH_UI_HEADERS} LINK Qt6::Widgets)
_his_pch_target(his_pch_engine_test HEADERS ${HIS_PCH_ENGINE_HEADERS} ${HIS_PCH_TEST_HEADERS}
                LINK Qt6::Core GTest::gtest)
_his_pch_target(his_pch_ui_test HEADERS ${HIS_PCH_ENGINE_HEADERS} ${HIS_PCH_UI_HEADERS} ${HIS_PCH_TEST_HEADERS}
                LINK Qt6::Widgets GTest::gtest)

# his_use_pch(<target> [TEST]): the target reuses the shared header of its kind, decided once
# every target is known (a library's window dependencies may be declared after it).
function(his_use_pch target)
  cmake_parse_arguments(ARG "TEST" "" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY HIS_PCH_USERS "${target}:${ARG_TEST}")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${HIS_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${HIS_UNITY_BATCH_SIZE})
endfunction()

# Whether a target links Qt Gui, directly or through its libraries.
function(_his_links_gui target out)
  set(queue ${target})
  set(seen)
  while(queue)
    list(POP_FRONT queue t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6?::(Gui|Widgets)$")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(NOT imported)
      get_target_property(libs ${t} LINK_LIBRARIES)
      if(libs)
        list(APPEND queue ${libs})
      endif()
    endif()
    get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    if(libs)
      list(APPEND queue ${libs})
    endif()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

function(_his_assign_pch)
  get_property(users GLOBAL PROPERTY HIS_PCH_USERS)
  foreach(entry ${users})
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 target)
    list(LENGTH parts n)
    set(test FALSE)
    if(n GREATER 1)
      list(GET parts 1 test)
    endif()
    _his_links_gui(${target} gui)
    set(pch his_pch_engine)
    if(gui)
      set(pch his_pch_ui)
    endif()
    if(test)
      set(pch ${pch}_test)
    endif()
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${pch})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _his_assign_pch)

# his_automoc(<target> <sources>...): moc for a target only when one of its files declares a Qt
# object. Moc's step and its (mostly empty) generated source cost a job for every target otherwise.
# The files are read when CMake configures: a Q_OBJECT added to a file of a folder that had none
# needs a fresh `cmake` run (a new file re-runs it by itself).
function(his_automoc target)
  foreach(file ${ARGN})
    file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(hits)
      set_target_properties(${target} PROPERTIES AUTOMOC ON)
      return()
    endif()
  endforeach()
endfunction()

# his_library(<name> [DEPS <targets>...] [RESOURCES <qrc>...])
# Sources are every .cpp/.h of the calling folder.
function(his_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;RESOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${ARG_RESOURCES})
  his_automoc(${name} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  his_use_pch(${name})
endfunction()

# his_test(<name> [DB] [ENGINE] [DEPS <targets>...])
# One executable per folder; with DB it runs twice, on SQLite and on PostgreSQL. An ENGINE test
# links no window library, and a check fails when one of its dependencies brings one in.
function(his_test name)
  cmake_parse_arguments(ARG "DB;ENGINE" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(exe test_${name})
  add_executable(${exe} ${sources})
  his_automoc(${exe} ${sources})
  if(ARG_ENGINE)
    target_link_libraries(${exe} PRIVATE his_testmain_engine ${ARG_DEPS})
    add_test(NAME ${name}.no_widgets
             COMMAND sh -c "! ldd \"$1\" | grep -q 'libQt6Widgets\\|libQt6Gui'" sh $<TARGET_FILE:${exe}>)
  else()
    target_link_libraries(${exe} PRIVATE his_testsupport ${ARG_DEPS})
  endif()
  his_use_pch(${exe} TEST)
  # GCC's subobject-linkage warning is meant for headers; a unity batch includes the sources, whose
  # tests derive from file-local fixtures.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  endif()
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
