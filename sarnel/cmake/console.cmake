# The console window (part of sarnel_app): the script terminal, the validation page and the
# log page.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Console/ConsoleLineEdit.cpp
    ${SARNEL_SRC}/Console/ConsoleLineEdit.h
    ${SARNEL_SRC}/Console/ConsoleTextEdit.cpp
    ${SARNEL_SRC}/Console/ConsoleTextEdit.h
    ${SARNEL_SRC}/Console/ConsoleView.cpp
    ${SARNEL_SRC}/Console/ConsoleView.h
    ${SARNEL_SRC}/Console/ConsoleWidget.cpp
    ${SARNEL_SRC}/Console/ConsoleWidget.h
    ${SARNEL_SRC}/Console/LoggingWidget.cpp
    ${SARNEL_SRC}/Console/LoggingWidget.h
    ${SARNEL_SRC}/Console/WarningsWidget.cpp
    ${SARNEL_SRC}/Console/WarningsWidget.h)

set(_console_tests ${SARNEL_TESTS}/console)
zevo_add_gtest(sarnel_console_tests QT
    SOURCES
        ${_console_tests}/ConsoleScreenshotTest.cpp
        ${_console_tests}/ConsoleTextEditTest.cpp
        ${_console_tests}/ConsoleWidgetTest.cpp
        ${_console_tests}/LoggingWidgetTest.cpp
        ${_console_tests}/WarningsWidgetTest.cpp
    LIBS sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_console_tests)
    target_include_directories(sarnel_console_tests PRIVATE ${SARNEL_TESTS}/model ${SARNEL_TESTS}/app)
endif()
zevo_test_paths(sarnel_console_tests EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_console_bench QT
    SOURCES ${SARNEL_BENCH}/console/LoggingWidgetBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_schema_resources)
