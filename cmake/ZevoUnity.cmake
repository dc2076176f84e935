# Unity builds: the sources of a target compile in batches, each batch one translation unit, so
# the Qt, test-framework and project headers are read and their inline code generated once per
# batch instead of once per file. The tool's code and its tests (everything under sarnel/ and
# fuzz/) build this way in the main build, which takes its cold build to well under half the time.
#
# The engine's tests (the test executables and their members under lowlevel_api/, sarnel_api/ and
# vqzbank_api/) build in batches as well; the engine's own libraries, cheap to compile and checked
# file by file here, make none.
#
# Batches no longer show that each file includes what it uses. The sanitizer build compiles the
# tool's code and the engine's tests file by file without precompiled headers, so it still shows
# that; it makes no batches.
#
# Names a file keeps to itself (a constant or helper in an unnamed namespace, a file-wide using
# directive) can clash with those of another file of its batch; such a file is listed in
# ZEVO_UNITY_ALONE (paths from the source root) and compiles on its own. scripts/unity-check.py
# finds the clashes a compile reports, scripts/unity-names.py those it may not (a call taking
# another file's overload, a using directive or macro reaching the later files of a batch).
option(ZEVO_UNITY "Compile the sources of a target in batches" ON)
set(ZEVO_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

set(ZEVO_UNITY_ALONE
    examples/generator/ProjectBuilder.cpp
    fuzz/replay_memory.cpp
    lowlevel_api/tests/channels/channel_mix_e2e_test.cpp
    lowlevel_api/tests/codecs/zevo_codec_wav_header_test.cpp
    lowlevel_api/tests/codecs/zevo_codec_zadpcm_test.cpp
    lowlevel_api/tests/codecs/zevo_mpeg_scalar_reference.cpp
    lowlevel_api/tests/effects/convolutionreverb_test.cpp
    lowlevel_api/tests/effects/parameq_normalize_test.cpp
    lowlevel_api/tests/effects/resonant_filters_test.cpp
    lowlevel_api/tests/effects/sfxreverb_test.cpp
    lowlevel_api/tests/effects/simple_filters_test.cpp
    lowlevel_api/tests/effects/three_eq_test.cpp
    lowlevel_api/tests/engine_profile/profile_stats_test.cpp
    lowlevel_api/tests/graph/transceiver_test.cpp
    lowlevel_api/tests/io/zevo_sound_create_test.cpp
    lowlevel_api/tests/io/zevo_sound_sync_test.cpp
    lowlevel_api/tests/kernels/kernel_interleave_test.cpp
    lowlevel_api/tests/kernels/kernel_interpolate_test.cpp
    lowlevel_api/tests/tracker/tracker_s3m_test.cpp
    lowlevel_api/tests/update/update_pace_test.cpp
    lowlevel_api/tests/voices/graph_edits_while_mixing_test.cpp
    lowlevel_api/tests/zevo_test_support.cpp
    sarnel/bench/ObjectCopyBenchmark.cpp
    sarnel/bench/deck/MultibandEqDragBenchmark.cpp
    sarnel/bench/eventeditor/TrackAreaBenchmark.cpp
    sarnel/bench/eventeditor/TrackPainterBenchmark.cpp
    sarnel/bench/migration/UpgradeFrom0107Benchmark.cpp
    sarnel/src/Browser/TagBrowserController.cpp
    sarnel/src/Commands/ColourCommands.cpp
    sarnel/src/Commands/TrackCommands.cpp
    sarnel/src/ControlSurfaces/ControlSurfaceDefaultBindings.cpp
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
    sarnel_api/tests/manager/zevo_handle_timeline_slots_test.cpp
    sarnel_api/tests/manager/zevo_runtime_manager_create_test.cpp
    sarnel_api/tests/zevo_asynccommandprinter_test.cpp
    sarnel_api/tests/zevo_chunks_effect_test.cpp
    sarnel_api/tests/zevo_chunks_event_test.cpp
    sarnel_api/tests/zevo_chunks_instrument_test.cpp
    sarnel_api/tests/zevo_chunks_mixer_test.cpp
    sarnel_api/tests/zevo_chunks_modulator_test.cpp
    sarnel_api/tests/zevo_chunks_parameter_test.cpp
    sarnel_api/tests/zevo_chunks_strings_test.cpp
    sarnel_api/tests/zevo_chunks_timeline_test.cpp
    sarnel_api/tests/zevo_monitoring_records_test.cpp
    sarnel_api/tests/zevo_playback_instrument_edits_test.cpp
    sarnel_api/tests/zevo_playback_snapshot_test.cpp
    sarnel_api/tests/zevo_sarnel_end_to_end_test.cpp
    vqzbank_api/tests/bank_vorbis_test.cpp
    vqzbank_api/tests/bank_writer_test.cpp
    vqzbank_api/tests/bank_zadpcm_test.cpp
)

# Test targets that make no batches: the public header checks show that each public header compiles alone.
set(ZEVO_UNITY_TARGETS_ALONE zevo_public_headers_tests)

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
        if(relative MATCHES "^(sarnel|fuzz)(/|$)")
            set(engine_tests OFF)
        elseif(relative MATCHES "^(lowlevel_api|sarnel_api|vqzbank_api)(/|$)" AND type MATCHES "^(OBJECT_LIBRARY|EXECUTABLE)$")
            # Of the engine's folders, the test code only: what links the test framework and not the benchmark one.
            get_target_property(links ${target} LINK_LIBRARIES)
            if(NOT links OR NOT "GTest::gtest" IN_LIST links OR "benchmark::benchmark" IN_LIST links)
                continue()
            endif()
            set(engine_tests ON)
        else()
            continue()
        endif()
        if(target IN_LIST ZEVO_UNITY_TARGETS_ALONE)
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEVO_UNITY_BATCH})
        # gcc takes the sources of a batch for headers and warns of every test fixture in an unnamed namespace.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        if(engine_tests)
            _zevo_unity_group_by_usings(${target} ${dir})
        else()
            get_target_property(sources ${target} SOURCES)
            foreach(source ${sources})
                get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
                file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${path})
                if(path IN_LIST ZEVO_UNITY_ALONE)
                    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
                endif()
            endforeach()
        endif()
        math(EXPR count "${count} + 1")
    endforeach()
    message(STATUS "Unity builds: ${count} targets in batches of ${ZEVO_UNITY_BATCH}")
endfunction()

# The engine's tests batch only sources whose using directives and using declarations of functions at namespace
# scope (the lines that start with "using"; a type name brought in takes no call) are the same, so that none
# reaches a later source of its batch that lacks it: each such set of sources, in the target's order, makes
# batches of ZEVO_UNITY_BATCH. A source of ZEVO_UNITY_ALONE,
# a generated one or one of another language has no batch and compiles on its own.
function(_zevo_unity_group_by_usings target dir)
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    get_target_property(sources ${target} SOURCES)
    set(keys "")
    foreach(source ${sources})
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        string(FIND "${path}" "${CMAKE_BINARY_DIR}/" generated)
        if(NOT path MATCHES "\\.cpp$" OR relative IN_LIST ZEVO_UNITY_ALONE OR generated EQUAL 0 OR NOT EXISTS ${path})
            continue()
        endif()
        file(STRINGS ${path} usings REGEX "^using (namespace .*|.*::[a-z_][A-Za-z0-9_]*);")
        list(SORT usings)
        string(MD5 key "${usings}")
        string(SUBSTRING ${key} 0 12 key)
        if(NOT key IN_LIST keys)
            list(APPEND keys ${key})
            set(taken_${key} 0)
        endif()
        math(EXPR batch "${taken_${key}} / ${ZEVO_UNITY_BATCH}")
        math(EXPR taken_${key} "${taken_${key}} + 1")
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${key}_${batch})
    endforeach()
endfunction()
