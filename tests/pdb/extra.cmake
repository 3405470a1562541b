# The helper program that the write-safety test starts as separate processes.
add_executable(pdb_writer_helper ${CMAKE_CURRENT_SOURCE_DIR}/pdb_writer_helper.cpp)
target_link_libraries(pdb_writer_helper PRIVATE qm_pdb)
if(TARGET test_engine_write)
  add_dependencies(test_engine_write pdb_writer_helper)
  target_compile_definitions(test_engine_write PRIVATE QM_WRITER_HELPER="$<TARGET_FILE:pdb_writer_helper>")
endif()
