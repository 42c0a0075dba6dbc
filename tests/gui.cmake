# Window tests: headless, every answer scripted through the platform seam.
vokarel_test(tst_screenshot SOURCES app/tst_screenshot.cpp LIBS vokarel_gui)
target_compile_definitions(tst_screenshot PRIVATE SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots")
vokarel_test(tst_dictview SOURCES view/tst_dictview.cpp LIBS vokarel_gui)
vokarel_test(tst_filecommands SOURCES view/tst_filecommands.cpp LIBS vokarel_gui)
vokarel_test(tst_mainframe SOURCES app/tst_mainframe.cpp LIBS vokarel_gui)
vokarel_test(tst_program SOURCES app/tst_program.cpp LIBS vokarel_core)
target_compile_definitions(tst_program PRIVATE VOKAREL_EXE="$<TARGET_FILE:vokarel>"
                                               VOKAREL_START="${CMAKE_BINARY_DIR}/vokarel-start")
add_dependencies(tst_program vokarel sample)
vokarel_test(tst_topicsdlg SOURCES topics/tst_topicsdlg.cpp LIBS vokarel_gui)
vokarel_test(tst_app SOURCES app/tst_app.cpp LIBS vokarel_gui)
