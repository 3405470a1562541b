# The helper program that the write-safety test starts as separate processes.
add_executable(pdb_writer_helper ${CMAKE_CURRENT_SOURCE_DIR}/pdb_writer_helper.cpp)
target_link_libraries(pdb_writer_helper PRIVATE qm_pdb_engine)
if(TARGET test_engine_write)
  add_dependencies(test_engine_write pdb_writer_helper)
  target_compile_definitions(test_engine_write PRIVATE QM_WRITER_HELPER="$<TARGET_FILE:pdb_writer_helper>")
endif()
if(TARGET test_engine_format)
  target_compile_definitions(test_engine_format PRIVATE QM_SAMPLES_DIR="${CMAKE_SOURCE_DIR}/samples")
endif()
# The kill test starts the same helper and writes a copy of the large sample (built with ALL).
if(TARGET test_kill_write)
  add_dependencies(test_kill_write pdb_writer_helper)
  target_compile_definitions(test_kill_write PRIVATE QM_WRITER_HELPER="$<TARGET_FILE:pdb_writer_helper>"
    QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
endif()
