# The engine as a game builds against it: the public header folder and the engine library, linked
# without the engine's own include folders (which name its internal headers).
if(TARGET zevo_lowlevel)
    add_library(zevo_lowlevel_public INTERFACE)
    target_include_directories(zevo_lowlevel_public INTERFACE ${LOWLEVEL_INC})
    target_link_libraries(zevo_lowlevel_public INTERFACE $<LINK_ONLY:zevo_lowlevel>)

    # Compiles, links and runs a program that sees the public headers only.
    zevo_add_gtest(zevo_public_headers_tests
        SOURCES ${LOWLEVEL_TESTS}/public/public_headers_test.cpp
        LIBS zevo_lowlevel_public)
endif()
