# DSP graph: units, command queue, connections, graph execution and sample format conversion.
# Sources of zevo_lowlevel; tests in tests/graph, the graph benchmark in bench/graph.

target_sources(zevo_lowlevel PRIVATE
    ${LOWLEVEL_SRC}/zevo_dsp.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_buffer.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_connection.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_connectioni.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_connectioni_mix.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_convert.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_graph.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_queue.cpp
    ${LOWLEVEL_SRC}/zevo_dspi.cpp
    ${LOWLEVEL_SRC}/zevo_dspi_connect.cpp
    ${LOWLEVEL_SRC}/zevo_dspi_meter.cpp
    ${LOWLEVEL_SRC}/zevo_dspi_run.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_return.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_send.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_transceiver.cpp
    ${LOWLEVEL_SRC}/zevo_dsp_porthead.cpp)

set(ZEVO_GRAPH_TESTS ${LOWLEVEL_TESTS}/graph)
set(_zevo_graph_test_sources "")
foreach(_src graph_test_support.cpp routing_test_support.cpp connection_test.cpp convert_test.cpp unit_test.cpp queue_test.cpp
        graph_exec_test.cpp graph_stress_test.cpp send_return_test.cpp
        transceiver_test.cpp porthead_test.cpp)
    if(EXISTS ${ZEVO_GRAPH_TESTS}/${_src})
        list(APPEND _zevo_graph_test_sources ${ZEVO_GRAPH_TESTS}/${_src})
    endif()
endforeach()
if(_zevo_graph_test_sources)
    zevo_add_gtest(zevo_graph_tests SOURCES ${_zevo_graph_test_sources} ${LOWLEVEL_TESTS}/zevo_test_support.cpp
        LIBS zevo_lowlevel)
endif()
# The tests derive from engine classes, which carry no type information.
if(TARGET zevo_graph_tests)
    target_compile_options(zevo_graph_tests PRIVATE -fno-rtti)
    target_include_directories(zevo_graph_tests PRIVATE ${LOWLEVEL_TESTS} ${ZEVO_GRAPH_TESTS})
endif()

if(EXISTS ${LOWLEVEL_BENCH}/graph/graph_mix_bench.cpp)
    zevo_add_bench(zevo_graph_bench SOURCES ${LOWLEVEL_BENCH}/graph/graph_mix_bench.cpp LIBS zevo_lowlevel)
endif()
