# bench_print: the 65,535-record sample printed to a PDF file by quillmark-pdb print (the PDF
# writer canvas) and by the program's QPrinter canvas, beside LibreOffice Calc turning the same
# table's CSV export into a PDF, headless (skipped with a message when soffice is absent).
if(TARGET quillmark-pdb)
  add_executable(bench_print ${CMAKE_CURRENT_SOURCE_DIR}/bench_print.cpp)
  target_link_libraries(bench_print PRIVATE qm_printing qm_moddb benchmark::benchmark)
  add_dependencies(bench_print quillmark-pdb)
  if(TARGET large_sample)
    add_dependencies(bench_print large_sample)
  endif()
  target_compile_definitions(bench_print PRIVATE
    QM_PDB_TOOL="$<TARGET_FILE:quillmark-pdb>"
    QM_LARGE_SAMPLE="${CMAKE_BINARY_DIR}/samples/large.pdb")
endif()
