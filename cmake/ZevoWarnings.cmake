# Warnings on and clean for our own targets.
function(zevo_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# Engine, runtime and sample-bank library code: no exceptions, no RTTI.
function(zevo_engine_flags target)
    zevo_warnings(${target})
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti>)
endfunction()
