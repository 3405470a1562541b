# bench_export: exporting the 65,535-record sample to both formats beside the floor, and
# quillmark-pdb export beside sqlite3 exporting the same table with .mode csv.
add_executable(bench_export ${CMAKE_CURRENT_SOURCE_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE qm_textexport qm_fixtures benchmark::benchmark)
if(TARGET large_sample)
  add_dependencies(bench_export large_sample)
endif()
add_dependencies(bench_export quillmark-pdb)
target_compile_definitions(bench_export PRIVATE QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb"
  QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>")
