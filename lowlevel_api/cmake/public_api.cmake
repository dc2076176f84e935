# The engine as a game builds against it: the public header folder and the engine library, linked
# without the engine's own include folders (which name its internal headers).
if(TARGET zevo_lowlevel)
    add_library(zevo_lowlevel_public INTERFACE)
    target_include_directories(zevo_lowlevel_public INTERFACE ${LOWLEVEL_INC})
    target_link_libraries(zevo_lowlevel_public INTERFACE $<LINK_ONLY:zevo_lowlevel>)

    # Each public header compiles on its own: one generated source includes it and nothing else.
    file(GLOB _zevo_public_headers CONFIGURE_DEPENDS ${LOWLEVEL_INC}/*.h)
    set(_zevo_header_checks "")
    foreach(_header ${_zevo_public_headers})
        get_filename_component(_name ${_header} NAME_WE)
        set(_check ${CMAKE_CURRENT_BINARY_DIR}/public_headers/${_name}_alone.cpp)
        file(GENERATE OUTPUT ${_check} CONTENT "#include \"${_name}.h\"\n")
        list(APPEND _zevo_header_checks ${_check})
    endforeach()

    # Compiles, links and runs a program that sees the public headers only.
    zevo_add_gtest(zevo_public_headers_tests GROUP zevo_public_headers_tests PCH NONE
        SOURCES ${LOWLEVEL_TESTS}/public/public_headers_test.cpp ${LOWLEVEL_TESTS}/public/public_values_test.cpp
                ${_zevo_header_checks}
        LIBS zevo_lowlevel_public)
endif()
