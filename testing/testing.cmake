# The test environment registers this build tree's board control library.
target_link_libraries(korva_testing PUBLIC korva_automation)
if(TARGET Korvalab)
  target_compile_definitions(korva_testing PRIVATE KORVA_CONTROL_LIBRARY="$<TARGET_FILE:Korvalab>")
  add_dependencies(korva_testing Korvalab)
endif()
