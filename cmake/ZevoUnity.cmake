# Unity builds: the sources of a target compile in batches, each batch one translation unit, so
# the Qt, test-framework and project headers are read and their inline code generated once per
# batch instead of once per file. The tool's code and its tests (everything under sarnel/ and
# fuzz/) build this way in the main build, which takes its cold build to well under half the time.
#
# Batches no longer show that each file includes what it uses. The sanitizer build compiles the
# tool's code file by file without precompiled headers, so it still shows that; it makes no
# batches. The engine's code, cheap to compile and checked file by file here, makes none either.
#
# Names a file keeps to itself (a constant or helper in an unnamed namespace, a file-wide using
# directive) can clash with those of another file of its batch; such a file is listed in
# ZEVO_UNITY_ALONE (paths from the source root) and compiles on its own.
option(ZEVO_UNITY "Compile the sources of a target in batches" ON)
set(ZEVO_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

set(ZEVO_UNITY_ALONE
    examples/generator/ProjectBuilder.cpp
    sarnel/bench/ObjectCopyBenchmark.cpp
    sarnel/bench/deck/MultibandEqDragBenchmark.cpp
    sarnel/bench/eventeditor/TrackAreaBenchmark.cpp
    sarnel/bench/eventeditor/TrackPainterBenchmark.cpp
    sarnel/bench/migration/UpgradeFrom0107Benchmark.cpp
    sarnel/src/Browser/TagBrowserController.cpp
    sarnel/src/Commands/ColourCommands.cpp
    sarnel/src/Commands/TrackCommands.cpp
    sarnel/src/CrashHandlers.cpp
    sarnel/src/Model/Sound.cpp
    sarnel/src/Model/WorkspacePlugins.cpp
    sarnel/src/ModuleStartOffsetSecondsToPercentagePolicy.cpp
    sarnel/src/MorvikEventEnvelopeToAutomationCurvePolicy.cpp
    sarnel/src/Profiler/ProfilerSessionRecording.cpp
    sarnel/src/ProjectSaveLocation.cpp
    sarnel/src/Scripting/ManagedRelationshipScriptPrototype.cpp
    sarnel/src/SourceControl/Perforce/PerforceSyncFilesOperation.cpp
    sarnel/src/SourceControl/SourceControlFileOperator.cpp
    sarnel/tests/app/ProjectCommandLineTest.cpp
    sarnel/tests/controlsurfaces/ControlSurfaceDefaultBindingsTest.cpp
    sarnel/tests/controlsurfaces/TouchOscControlSurfaceDeviceTest.cpp
    sarnel/tests/framework/QIODeviceStreamTest.cpp
    sarnel/tests/migration/DevPreviewPolicyTest.cpp
    sarnel/tests/migration/MixerInputFoldInTest.cpp
    sarnel/tests/migration/ObjectFileOperationsTest.cpp
    sarnel/tests/migration/PlatformsFromBanksTest.cpp
    sarnel/tests/migration/UpgradeFrom0108Test.cpp
    sarnel/tests/model/DescriptorFixtures.cpp
    sarnel/tests/model/Runtime/RuntimeMarkerAudioTest.cpp
    sarnel/tests/model/Runtime/RuntimeMixerAudioTest.cpp
    sarnel/tests/profiler/ProfilerStreamTest.cpp
    sarnel/tests/sourcecontrol/SourceControlWorkTest.cpp
    sarnel/tests/sourcecontrol/SubmitChangeListGeneratorTest.cpp
    sarnel/tests/sourcecontrol/tfs/TfsSyncFilesOperationTest.cpp
    sarnel/tests/workspace/WorkspaceWindowEventMapTest.cpp
)

function(zevo_apply_unity)
    if(NOT ZEVO_UNITY OR ZEVO_SANITIZE)
        return()
    endif()
    _zevo_targets_in(${PROJECT_SOURCE_DIR} targets)
    set(count 0)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
        if(NOT relative MATCHES "^(sarnel|fuzz)(/|$)")
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEVO_UNITY_BATCH})
        # gcc takes the sources of a batch for headers and warns of every test fixture in an unnamed namespace.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        get_target_property(sources ${target} SOURCES)
        foreach(source ${sources})
            get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
            file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
            if(path IN_LIST ZEVO_UNITY_ALONE)
                set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
        math(EXPR count "${count} + 1")
    endforeach()
    message(STATUS "Unity builds: ${count} targets in batches of ${ZEVO_UNITY_BATCH}")
endfunction()
