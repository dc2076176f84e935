# 3D of voices and groups, occlusion geometry and virtual voices (sources of zevo_lowlevel and their tests).
if(TARGET zevo_lowlevel)
    target_sources(zevo_lowlevel PRIVATE
        ${LOWLEVEL_SRC}/zevo_channelcontroli_3d.cpp
        ${LOWLEVEL_SRC}/zevo_channeli_virtual.cpp
        ${LOWLEVEL_SRC}/zevo_geometry_tree.cpp
        ${LOWLEVEL_SRC}/zevo_geometry_object.cpp
        ${LOWLEVEL_SRC}/zevo_geometry_mgr.cpp
        ${LOWLEVEL_SRC}/zevo_systemi_geometry.cpp
        ${LOWLEVEL_SRC}/zevo_systemi_object3d.cpp
        ${LOWLEVEL_SRC}/zevo_dsp_objectpan.cpp
        ${LOWLEVEL_SRC}/zevo_reverbi.cpp
    )

    set(ZEVO_SPATIAL_TESTS ${LOWLEVEL_TESTS}/spatial)
    set(_zevo_spatial_test_sources "")
    foreach(_src spatial_test_support.cpp geometry_tree_test.cpp geometry_object_test.cpp channel3d_test.cpp
            doppler_e2e_test.cpp occlusion_test.cpp virtual_voices_test.cpp reverb3d_test.cpp
            objectpan_test.cpp render3d_test.cpp)
        if(EXISTS ${ZEVO_SPATIAL_TESTS}/${_src})
            list(APPEND _zevo_spatial_test_sources ${ZEVO_SPATIAL_TESTS}/${_src})
        endif()
    endforeach()
    if(_zevo_spatial_test_sources)
        zevo_add_gtest(zevo_spatial_tests
            SOURCES ${_zevo_spatial_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
            LIBS zevo_lowlevel)
        if(TARGET zevo_spatial_tests)
            target_compile_options(zevo_spatial_tests PRIVATE -fno-rtti)
            if(ZEVO_SANITIZE)
                target_compile_options(zevo_spatial_tests PRIVATE -fno-sanitize=vptr)
            endif()
            target_include_directories(zevo_spatial_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_SPATIAL_TESTS}
                ${LOWLEVEL_TESTS}/voices)
        endif()
    endif()

    if(EXISTS ${LOWLEVEL_BENCH}/spatial/spatial_bench.cpp AND COMMAND zevo_add_bench)
        zevo_add_bench(zevo_spatial_bench SOURCES ${LOWLEVEL_BENCH}/spatial/spatial_bench.cpp LIBS zevo_lowlevel)
        if(TARGET zevo_spatial_bench)
            target_compile_options(zevo_spatial_bench PRIVATE -fno-rtti)
        endif()
    endif()
endif()
