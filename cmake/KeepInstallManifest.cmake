# For the check scripts: an install into a scratch folder (cmake --install,
# cpack) rewrites install_manifest.txt in the build tree. Running the install
# through this puts back the manifest of a real install, if there is one, so
# that it still lists the files of that install.
#   run_keeping_install_manifest(<build dir> <rc var> <out var> <err var> COMMAND ...)
function(run_keeping_install_manifest build_dir rc_var out_var err_var)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "" "COMMAND")
  set(manifest ${build_dir}/install_manifest.txt)
  set(had_manifest FALSE)
  if(EXISTS ${manifest})
    file(READ ${manifest} saved_manifest)
    set(had_manifest TRUE)
  endif()
  execute_process(COMMAND ${arg_COMMAND} WORKING_DIRECTORY ${build_dir}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(had_manifest)
    file(WRITE ${manifest} "${saved_manifest}")
  else()
    file(REMOVE ${manifest})
  endif()
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()
