# Window tests: headless, every answer scripted through the platform seam.
vokarel_test(tst_dictview SOURCES view/tst_dictview.cpp LIBS vokarel_gui)
vokarel_test(tst_sortedlist SOURCES widgets/tst_sortedlist.cpp LIBS vokarel_gui)
target_compile_definitions(tst_sortedlist PRIVATE
  FREEDICT_INDEX="/usr/share/dictd/freedict-eng-ces.index"
  FREEDICT_SCRIPT="${CMAKE_SOURCE_DIR}/bench/freedict-vocabulary.sh")
vokarel_test(tst_filecommands SOURCES view/tst_filecommands.cpp LIBS vokarel_gui)
vokarel_test(tst_mainframe SOURCES app/tst_mainframe.cpp LIBS vokarel_gui)
vokarel_test(tst_program SOURCES app/tst_program.cpp LIBS vokarel_core)
target_compile_definitions(tst_program PRIVATE VOKAREL_EXE="$<TARGET_FILE:vokarel>"
                                               VOKAREL_START="${CMAKE_BINARY_DIR}/vokarel-start")
add_dependencies(tst_program vokarel sample)
vokarel_test(tst_topicsdlg SOURCES view/tst_topicsdlg.cpp LIBS vokarel_gui)
vokarel_test(tst_app SOURCES app/tst_app.cpp LIBS vokarel_gui)
vokarel_test(tst_drilldialogs SOURCES view/drill/tst_drilldialogs.cpp LIBS vokarel_gui)

# Pictures of the windows for people to look at: "make screenshots".
add_executable(screenshots app/screenshots.cpp)
target_link_libraries(screenshots PRIVATE vokarel_gui Qt6::Test)
target_include_directories(screenshots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_custom_target(run_screenshots
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:screenshots> ${CMAKE_BINARY_DIR}/screenshots
  DEPENDS screenshots
  COMMENT "Writing screenshots to ${CMAKE_BINARY_DIR}/screenshots")

# An install under scratch prefixes: desktop metadata, file type, icons,
# manuals and the starter. Each test installs this build itself.
foreach(name tst_install tst_starter)
  vokarel_test(${name} SOURCES install/${name}.cpp LIBS vokarel_gui)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/install)
  target_compile_definitions(${name} PRIVATE CMAKE_COMMAND="${CMAKE_COMMAND}" BUILD_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(${name} vokarel vokarel-tool sample icons manpages)
endforeach()
# Whole-program runs on a private X desktop: "make e2e".
include(e2e/e2e.cmake)
