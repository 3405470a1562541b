# bench_pdbtool: quillmark-pdb check and info on the 65,535-record sample against the engine's
# open of the same file, in this process and as child processes.
add_executable(bench_pdbtool ${CMAKE_CURRENT_SOURCE_DIR}/bench_pdbtool.cpp)
target_link_libraries(bench_pdbtool PRIVATE qm_pdbtool benchmark::benchmark)
add_dependencies(bench_pdbtool quillmark-pdb large_sample)
target_compile_definitions(bench_pdbtool PRIVATE
  QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>"
  QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
