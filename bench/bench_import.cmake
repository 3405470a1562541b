# bench_import: quillmark-pdb importing the 65,535-record sample's comma-delimited export,
# beside sqlite3 importing the same file with .import --csv.
if(TARGET quillmark-pdb)
  add_executable(bench_import ${CMAKE_CURRENT_SOURCE_DIR}/bench_import.cpp)
  target_link_libraries(bench_import PRIVATE benchmark::benchmark Qt6::Core)
  add_dependencies(bench_import quillmark-pdb)
  if(TARGET large_sample)
    add_dependencies(bench_import large_sample)
  endif()
  target_compile_definitions(bench_import PRIVATE
    QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>"
    QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
endif()
