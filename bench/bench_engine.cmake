# bench_engine: the engine on the generated 65,535-record sample.
add_executable(bench_engine ${CMAKE_CURRENT_SOURCE_DIR}/bench_engine.cpp)
target_link_libraries(bench_engine PRIVATE qm_pdb_engine benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_engine large_sample)
endif()
target_compile_definitions(bench_engine PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
