# The real program, started as a process on a private X desktop, driven by
# keys (xdotool) and read back through AT-SPI as a screen reader reads it.
# Where the desktop tools are missing the tests say so and count as skipped.

# pyatspi is a Debian package: it belongs to Debian's interpreter, which a
# python3 earlier on the PATH (pyenv, a venv) does not see.
find_program(VOKAREL_E2E_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT VOKAREL_E2E_PYTHON)
  find_program(VOKAREL_E2E_PYTHON python3)
endif()

foreach(scenario editor testing learning accessibility)
  if(VOKAREL_E2E_PYTHON)
    add_test(NAME e2e_${scenario}
             COMMAND ${VOKAREL_E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/run.py ${scenario}
                     --exe $<TARGET_FILE:vokarel> --tool $<TARGET_FILE:vokarel-tool>
                     --out ${CMAKE_CURRENT_BINARY_DIR}/e2e)
  else()
    add_test(NAME e2e_${scenario} COMMAND sh -c "echo 'SKIP: no python3'; exit 77")
  endif()
  # The scenario gives up on its own after 240 s and cleans up; the timeout
  # is only for a harness that hangs anyway.
  set_tests_properties(e2e_${scenario} PROPERTIES LABELS e2e TIMEOUT 300 SKIP_RETURN_CODE 77)
endforeach()
