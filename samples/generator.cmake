# The sample maker, on the file format library: the large table at build time, and (with
# --small) the committed small ones.
add_executable(qm_make_large_sample ${CMAKE_CURRENT_SOURCE_DIR}/make_large_sample.cpp)
target_link_libraries(qm_make_large_sample PRIVATE qm_pdb_format)
