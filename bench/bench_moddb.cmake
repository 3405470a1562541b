# bench_moddb: the access layer reading the 65,535-record sample as record lines.
add_executable(bench_moddb ${CMAKE_CURRENT_SOURCE_DIR}/bench_moddb.cpp)
target_link_libraries(bench_moddb PRIVATE qm_moddb qm_fixtures benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_moddb large_sample)
endif()
target_compile_definitions(bench_moddb PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
