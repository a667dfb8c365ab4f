# The printer at a real printer's pace, on a real terminal (tmux): printer commands that do not
# take the report, and a FIFO read slowly. Included by this folder's CMakeLists.txt where tmux is.
foreach(case true sleep head exit3 cancel)
  add_test(NAME e2e_zep_printer_command_${case}
           COMMAND ${e2e}/printer_commands.sh ${case} $<TARGET_FILE:zep> ${CMAKE_SOURCE_DIR}/demo)
  set_tests_properties(e2e_zep_printer_command_${case} PROPERTIES TIMEOUT 120)
endforeach()
foreach(case percent esc_drain esc_final timeout_final)
  add_test(NAME e2e_zep_printer_pace_${case}
           COMMAND ${e2e}/printer_pace.sh ${case} $<TARGET_FILE:zep> $<TARGET_FILE:robust_files>)
  set_tests_properties(e2e_zep_printer_pace_${case} PROPERTIES TIMEOUT 120)
endforeach()
