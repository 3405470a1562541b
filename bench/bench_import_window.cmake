# bench_import_window: the import window's work on the 65,535-record sample's comma-delimited
# export, beside quillmark-pdb import and sqlite3 .import --csv of the same file, each a child
# process, in the same iteration.
if(TARGET quillmark-pdb)
  add_executable(import_window_path ${CMAKE_CURRENT_SOURCE_DIR}/import_window_path.cpp)
  target_link_libraries(import_window_path PRIVATE qm_import)
  add_executable(bench_import_window ${CMAKE_CURRENT_SOURCE_DIR}/bench_import_window.cpp)
  target_link_libraries(bench_import_window PRIVATE benchmark::benchmark Qt6::Core)
  add_dependencies(bench_import_window quillmark-pdb import_window_path)
  if(TARGET large_sample)
    add_dependencies(bench_import_window large_sample)
  endif()
  target_compile_definitions(bench_import_window PRIVATE
    QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>"
    QM_WINDOW_PATH="$<TARGET_FILE:import_window_path>"
    QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
endif()
