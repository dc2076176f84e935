# The editor frame (part of sarnel_app): the editor context, the editor stack and the central
# views of the editor windows. The popup line edit joins the framework, since the tab widget
# below the editors opens it, and so do the pictures of the style table, which the framework
# registers with the table (drawn by resources/make_browser_icons.py).
target_sources(sarnel_framework PRIVATE
    ${SARNEL_SRC}/Editor/PopupLineEdit.cpp
    ${SARNEL_SRC}/Editor/PopupLineEdit.h
    ${SARNEL_RESOURCES}/AppStyleIcons.qrc)

target_sources(sarnel_app PRIVATE
    ${SARNEL_SRC}/Editor/AudioTableView.cpp
    ${SARNEL_SRC}/Editor/AudioTableView.h
    ${SARNEL_SRC}/Editor/EditorContext.cpp
    ${SARNEL_SRC}/Editor/EditorContext.h
    ${SARNEL_SRC}/Editor/EditorWidget.cpp
    ${SARNEL_SRC}/Editor/EditorWidget.h
    ${SARNEL_SRC}/Editor/EventBrowserView.cpp
    ${SARNEL_SRC}/Editor/EventBrowserView.h
    ${SARNEL_SRC}/Editor/EventsView.cpp
    ${SARNEL_SRC}/Editor/EventsView.h
    ${SARNEL_SRC}/Editor/MixerStripFilter.cpp
    ${SARNEL_SRC}/Editor/MixerStripFilter.h
    ${SARNEL_SRC}/Editor/MixerStripPropertyFlipLogic.cpp
    ${SARNEL_SRC}/Editor/MixerStripPropertyFlipLogic.h
    ${SARNEL_SRC}/Editor/MixerView.cpp
    ${SARNEL_SRC}/Editor/MixerView.h
    ${SARNEL_SRC}/Editor/ProfilerView.cpp
    ${SARNEL_SRC}/Editor/ProfilerView.h
    ${SARNEL_SRC}/Editor/RoutingBrowserView.cpp
    ${SARNEL_SRC}/Editor/RoutingBrowserView.h
    ${SARNEL_SRC}/Editor/SandboxView.cpp
    ${SARNEL_SRC}/Editor/SandboxView.h)

set(_editor_tests ${SARNEL_TESTS}/editor)
zevo_add_gtest(sarnel_editor_tests QT
    SOURCES
        ${_editor_tests}/EditorContextTest.cpp
        ${_editor_tests}/EditorViewTest.cpp
        ${_editor_tests}/PopupLineEditTest.cpp
        ${_editor_tests}/StyleTableTest.cpp
        ${_editor_tests}/TabWidgetTest.cpp
    LIBS sarnel_app sarnel_model sarnel_persistence sarnel_schema_resources Qt5::Test)
if(TARGET sarnel_editor_tests)
    target_include_directories(sarnel_editor_tests PRIVATE ${SARNEL_TESTS}/model ${SARNEL_TESTS}/app)
endif()
