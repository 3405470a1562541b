# outputs_digest: hashes of every output the program shows or writes for given files and a
# locale, to prove that a change for speed changes no byte (run it before and after).
add_executable(outputs_digest ${CMAKE_CURRENT_SOURCE_DIR}/outputs_digest.cpp)
target_link_libraries(outputs_digest PRIVATE qm_explorer qm_export)
if(TARGET quillmark-pdb)
  add_dependencies(outputs_digest quillmark-pdb)
  target_compile_definitions(outputs_digest PRIVATE QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>")
endif()
