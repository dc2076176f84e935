# Scripting (part of sarnel_app): the script environments with their prelude, the script objects
# and the script console server.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/BankRepacker.cpp
    ${SARNEL_SRC}/BankRepacker.h
    ${SARNEL_SRC}/BankSoundInfo.cpp
    ${SARNEL_SRC}/BankSoundInfo.h
    ${SARNEL_SRC}/BankWriteVQZAudio.cpp
    ${SARNEL_SRC}/BankWriteVQZAudio.h
    ${SARNEL_SRC}/Scripting/InternalScriptable.cpp
    ${SARNEL_SRC}/Scripting/InternalScriptable.h
    ${SARNEL_SRC}/Scripting/ManagedObjectScriptPrototype.cpp
    ${SARNEL_SRC}/Scripting/ManagedObjectScriptPrototype.h
    ${SARNEL_SRC}/Scripting/ManagedPropertyScriptPrototype.cpp
    ${SARNEL_SRC}/Scripting/ManagedPropertyScriptPrototype.h
    ${SARNEL_SRC}/Scripting/ManagedRelationshipScriptPrototype.cpp
    ${SARNEL_SRC}/Scripting/ManagedRelationshipScriptPrototype.h
    ${SARNEL_SRC}/Scripting/ObjectModelScriptTypes.cpp
    ${SARNEL_SRC}/Scripting/ObjectModelScriptTypes.h
    ${SARNEL_SRC}/Scripting/PluginsScriptable.cpp
    ${SARNEL_SRC}/Scripting/PluginsScriptable.h
    ${SARNEL_SRC}/Scripting/ProjectScriptable.cpp
    ${SARNEL_SRC}/Scripting/ProjectScriptable.h
    ${SARNEL_SRC}/Scripting/RemoteScriptSystem.cpp
    ${SARNEL_SRC}/Scripting/RemoteScriptSystem.h
    ${SARNEL_SRC}/Scripting/ScriptConversions.cpp
    ${SARNEL_SRC}/Scripting/ScriptConversions.h
    ${SARNEL_SRC}/Scripting/ScriptEngineLocker.cpp
    ${SARNEL_SRC}/Scripting/ScriptEngineLocker.h
    ${SARNEL_SRC}/Scripting/Scriptable.cpp
    ${SARNEL_SRC}/Scripting/Scriptable.h
    ${SARNEL_SRC}/Scripting/ScriptableClass.cpp
    ${SARNEL_SRC}/Scripting/ScriptableClass.h
    ${SARNEL_SRC}/Scripting/ScriptWidget.cpp
    ${SARNEL_SRC}/Scripting/SourceControlScriptable.cpp
    ${SARNEL_SRC}/Scripting/SourceControlScriptable.h
    ${SARNEL_SRC}/Scripting/ScriptWidget.h
    ${SARNEL_SRC}/Scripting/SystemScriptable.cpp
    ${SARNEL_SRC}/Scripting/SystemScriptable.h
    ${SARNEL_SRC}/Scripting/UserInterfaceScriptable.cpp
    ${SARNEL_SRC}/Scripting/UserInterfaceScriptable.h
    ${SARNEL_SRC}/Scripting/WebAssetChannel.cpp
    ${SARNEL_SRC}/Scripting/WebAssetChannel.h
    ${SARNEL_SRC}/Scripting/WindowScriptable.cpp
    ${SARNEL_SRC}/Scripting/WindowScriptable.h
    ${SARNEL_RESOURCES}/Scripts/Scripts.qrc)
# The web asset bridge: a channel over a secure WebSocket, its certificate pair made with OpenSSL.
find_package(Qt5 5.15 REQUIRED COMPONENTS WebChannel WebSockets WebEngineWidgets)
find_package(OpenSSL REQUIRED)
target_link_libraries(sarnel_app PRIVATE Qt5::WebChannel Qt5::WebSockets OpenSSL::Crypto)
# The browser tab of the web asset service, apart so that only what shows it loads the web engine.
add_library(sarnel_webasset_view STATIC
    ${SARNEL_SRC}/Scripting/WebAssetView.cpp
    ${SARNEL_SRC}/Scripting/WebAssetView.h)
target_link_libraries(sarnel_webasset_view PUBLIC sarnel_app Qt5::WebEngineWidgets)
zevo_warnings(sarnel_webasset_view)

set(_scripting_tests ${SARNEL_TESTS}/scripting)
zevo_add_gtest(sarnel_scripting_tests QT
    SOURCES
        ${_scripting_tests}/InternalScriptableTest.cpp
        ${_scripting_tests}/ManagedObjectScriptTest.cpp
        ${_scripting_tests}/MenuBarScriptableTest.cpp
        ${_scripting_tests}/PluginsScriptableTest.cpp
        ${_scripting_tests}/ProjectScriptableTest.cpp
        ${_scripting_tests}/RemoteScriptSystemTest.cpp
        ${_scripting_tests}/ScriptEditRoundTripTest.cpp
        ${_scripting_tests}/ScriptPreludeTest.cpp
        ${_scripting_tests}/ScriptServerTest.cpp
        ${_scripting_tests}/ScriptSystemTest.cpp
        ${_scripting_tests}/ScriptTestSupport.h
        ${_scripting_tests}/SourceControlScriptableTest.cpp
        ${_scripting_tests}/SystemScriptableTest.cpp
        ${_scripting_tests}/UserInterfaceScriptableTest.cpp
        ${_scripting_tests}/WebAssetBridgeTest.cpp
        ${_scripting_tests}/WindowScriptableTest.cpp
    LIBS sarnel_example_writer sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Network Qt5::WebSockets
        Qt5::WebChannel Qt5::Test)
if(TARGET sarnel_scripting_tests)
    target_include_directories(sarnel_scripting_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/workspace)
    # The edits' round trip runs on a copy of the example, whose plug-ins come from the engine tests' libraries.
    foreach(_plugin zevo_test_plugins_7 zevo_test_plugins_10)
        if(TARGET ${_plugin})
            add_dependencies(sarnel_scripting_tests ${_plugin})
        endif()
    endforeach()
endif()
zevo_test_paths(sarnel_scripting_tests EXAMPLE_PROJECT_PATH ${PROJECT_SOURCE_DIR}/examples/Example
    PLUGIN_LIBRARIES ${CMAKE_BINARY_DIR}/tests/plugin_libraries)
# The source-control provider's threading test stands alone, so that a ThreadSanitizer build
# needs no more than this target.
zevo_add_gtest(sarnel_scripting_thread_tests QT
    GROUP sarnel_scripting_thread_tests
    SOURCES
        ${_scripting_tests}/ScriptTestSupport.h
        ${_scripting_tests}/SourceControlScriptableThreadTest.cpp
    LIBS sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_scripting_thread_tests)
    target_include_directories(sarnel_scripting_thread_tests PRIVATE ${SARNEL_TESTS}/app)
endif()
zevo_add_gtest(sarnel_webasset_view_tests QT
    GROUP sarnel_webasset_view_tests
    SOURCES ${_scripting_tests}/WebAssetViewTest.cpp
    LIBS sarnel_webasset_view sarnel_app Qt5::Test)
# Windows asked for screenshots are written into the build folder.
zevo_test_paths(sarnel_scripting_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})

zevo_add_bench(sarnel_scripting_bench QT
    SOURCES ${SARNEL_BENCH}/scripting/ScriptWrapperBenchmark.cpp
    LIBS sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources)
if(TARGET sarnel_scripting_bench)
    target_include_directories(sarnel_scripting_bench PRIVATE ${SARNEL_TESTS}/app)
endif()
