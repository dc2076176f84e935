# The sandbox (part of sarnel_app): a second runtime that plays the built banks in a scene.
target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Sandbox/SandboxGraphicsView.cpp
    ${SARNEL_SRC}/Sandbox/SandboxGraphicsView.h
    ${SARNEL_SRC}/Sandbox/SandboxNodes.cpp
    ${SARNEL_SRC}/Sandbox/SandboxNodes.h
    ${SARNEL_SRC}/Sandbox/SandboxTransportBar.cpp
    ${SARNEL_SRC}/Sandbox/SandboxTransportBar.h
    ${SARNEL_SRC}/Sandbox/SandboxWidget.cpp
    ${SARNEL_SRC}/Sandbox/SandboxWidget.h)

# Every sandbox serves live update on port 3669: its tests run one at a time.
set(_sandbox_tests ${SARNEL_TESTS}/sandbox)
zevo_add_gtest(sarnel_sandbox_tests QT
    SOURCES
        ${_sandbox_tests}/SandboxTest.cpp
        ${SARNEL_TESTS}/model/Runtime/RuntimeEventTestSupport.h
        ${SARNEL_TESTS}/model/Runtime/RuntimeEditRecorder.h
    LIBS sarnel_app sarnel_audio sarnel_model sarnel_persistence sarnel_schema_resources zevo_vqzbank Qt5::Test)
if(TARGET sarnel_sandbox_tests)
    target_include_directories(sarnel_sandbox_tests PRIVATE ${SARNEL_TESTS}/app ${SARNEL_TESTS}/audio
        ${SARNEL_TESTS}/model ${SARNEL_TESTS}/editor)
    set_property(TARGET sarnel_sandbox_tests PROPERTY ZEVO_TEST_RESOURCE_LOCK sandbox_live_update_port)
    add_dependencies(sarnel_sandbox_tests vqzvorbis64)
endif()
zevo_test_paths(sarnel_sandbox_tests SCREENSHOT_FOLDER ${CMAKE_BINARY_DIR})
