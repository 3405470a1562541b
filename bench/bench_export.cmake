# bench_export: exporting the 65,535-record sample to both formats, beside sqlite3 exporting
# the same table (loaded from our tab-delimited export) with .mode csv.
add_executable(bench_export ${CMAKE_CURRENT_SOURCE_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE qm_export benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_export large_sample)
endif()
target_compile_definitions(bench_export PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
