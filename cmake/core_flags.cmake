# The flags that keep the C++ runtime out of the core: no exceptions and no
# RTTI, as the build script compiles it for the crate.
function(telvane_core_flags target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /EHs-c- /GR-)
    target_compile_definitions(${target} PRIVATE _HAS_EXCEPTIONS=0)
  else()
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
  endif()
endfunction()
