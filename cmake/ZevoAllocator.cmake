# The allocator of the shipped tools. Both read, edit and tear down whole projects of a few hundred
# thousand objects in one process: with the C library's allocator the time they spent per object grew
# with the size of the project (searching and merging ever more free blocks); with jemalloc it stays
# about the same. Benchmarks that time the windowed tool link it as the tool does. Sanitizer builds keep
# the allocator their runtime brings.
function(zevo_use_tool_allocator target)
    if(ZEVO_SANITIZE)
        return()
    endif()
    find_library(ZEVO_JEMALLOC_LIBRARY NAMES jemalloc REQUIRED)
    target_link_options(${target} PRIVATE -Wl,--no-as-needed ${ZEVO_JEMALLOC_LIBRARY} -Wl,--as-needed)
endfunction()
