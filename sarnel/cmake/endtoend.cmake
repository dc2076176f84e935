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

# Values a game sets on the example's banks of both platforms (timeline positions, plug-ins), heard.
zevo_add_gtest(sarnel_example_values_tests QT GROUP sarnel_app_tests
    SOURCES ${SARNEL_TESTS}/app/ExampleGameValuesTest.cpp ${SARNEL_TESTS}/app/ExampleRender.h
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources zevo_runtime)
if(TARGET sarnel_example_values_tests)
    add_dependencies(sarnel_example_values_tests zevosarnel vqzvorbis64)
    foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
        if(TARGET ${_plugin})
            add_dependencies(sarnel_example_values_tests ${_plugin})
        endif()
    endforeach()
endif()

# Levels of a game on the example's banks: what each level allocates is freed, and every event fired and forgotten
# ends, however few channels there are.
zevo_add_gtest(sarnel_example_levels_tests QT GROUP sarnel_example_levels_tests
    SOURCES ${SARNEL_TESTS}/app/ExampleLevelsTest.cpp
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_schema_resources zevo_runtime)
if(TARGET sarnel_example_levels_tests)
    add_dependencies(sarnel_example_levels_tests zevosarnel vqzvorbis64)
    foreach(_plugin ${ZEVO_EXAMPLE_PLUGIN_TARGETS})
        if(TARGET ${_plugin})
            add_dependencies(sarnel_example_levels_tests ${_plugin})
        endif()
    endforeach()
endif()
zevo_test_paths(sarnel_example_levels_tests ZEVOSARNEL_CLI_PATH $<TARGET_FILE:zevosarnel>
    EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example PLUGIN_LIBRARIES ${ZEVO_EXAMPLE_PLUGIN_LIBRARIES})

# The sample-bank library loads the Vorbis encoder from beside the executable: building the tool
# builds it too.
foreach(host zevosarnel zevosarnel-gui)
    add_dependencies(${host} vqzvorbis64)
endforeach()

# A designer's walk through the shipped windowed tool on an X server of its own, by real X input
# (sarnel/tests/walk/walk_test.py); its screenshots go into the build folder. The gcc build walks; a sanitized
# build, which builds no plug-ins for the example, does not.
find_package(Python3 COMPONENTS Interpreter)
if(ZEVO_BUILD_TESTS AND Python3_Interpreter_FOUND AND NOT ZEVO_SANITIZE)
    add_test(NAME WalkOfTheShippedTool.EveryEventWindowAndMenu
        COMMAND Python3::Interpreter ${SARNEL_TESTS}/walk/walk_test.py ${CMAKE_BINARY_DIR}
            ${PROJECT_SOURCE_DIR}/examples/Example ${CMAKE_BINARY_DIR})
    # The tool's single-instance key and its web channel's port are the executable's own: one walk at a time. Its
    # sandbox serves live update on the port every sandbox takes, so no sandbox test runs beside it.
    # Declared last, it runs near the end of a clean clone's run, beside few other tests: started first, beside a
    # full machine, its exit's Alt+F was now and then not seen (see the walk).
    set_tests_properties(WalkOfTheShippedTool.EveryEventWindowAndMenu PROPERTIES TIMEOUT 900
        RESOURCE_LOCK "shipped_tool_gui;sandbox_live_update_port")
endif()
