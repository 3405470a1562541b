# bench_explorer_open: opening the 65,535-record sample in an explorer window, headless,
# from the open flow's start to the filled grid and status bar; reports the peak memory.
add_executable(bench_explorer_open ${CMAKE_CURRENT_SOURCE_DIR}/bench_explorer_open.cpp)
target_link_libraries(bench_explorer_open PRIVATE qm_explorer qm_fixtures benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_explorer_open large_sample)
endif()
target_compile_definitions(bench_explorer_open PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
