# bench_commands: the explorer's record commands on the generated 65,535-record sample,
# run headless in a shown explorer window.
add_executable(bench_commands ${CMAKE_CURRENT_SOURCE_DIR}/bench_commands.cpp)
target_link_libraries(bench_commands PRIVATE qm_explorer qm_fixtures benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_commands large_sample)
endif()
target_compile_definitions(bench_commands PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
