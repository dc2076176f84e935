# From a project to sound: the command line builds the bundled example's banks and a game runtime
# plays them through the public interface. Runs the host executable, which loads the Vorbis
# encoder library from beside itself.
zevo_add_gtest(sarnel_example_play_tests QT GROUP sarnel_app_tests
    SOURCES ${SARNEL_TESTS}/app/ExampleBanksPlayTest.cpp ${SARNEL_TESTS}/app/ExampleRender.h
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources zevo_runtime)
if(TARGET sarnel_example_play_tests)
    add_dependencies(sarnel_example_play_tests zevosarnel vqzvorbis64)
    foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
        if(TARGET ${_plugin})
            add_dependencies(sarnel_example_play_tests ${_plugin})
        endif()
    endforeach()
endif()

# The sample-bank library loads the Vorbis encoder from beside the executable: building the tool
# builds it too.
foreach(host zevosarnel zevosarnel-gui)
    add_dependencies(${host} vqzvorbis64)
endforeach()
