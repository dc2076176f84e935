# Unity builds: the sources of a target compile in batches, each batch one translation unit, so
# the Qt, test-framework and project headers are read and their inline code generated once per
# batch instead of once per file. The tool's code and its tests (everything under sarnel/ and
# fuzz/) build this way in the main build, which takes its cold build to well under half the time.
#
# The engine's tests (the test executables and their members under lowlevel_api/, sarnel_api/ and
# vqzbank_api/) and its two large libraries (ZEVO_UNITY_ENGINE_LIBRARIES) build in batches as well,
# in groups of sources with the same using lines (see _zevo_unity_batches): the libraries' batches
# take a cold build's job time for them from about 310 s to 220 s. Many effect and codec sources
# name their descriptions and helpers alike in unnamed namespaces; those compile on their own.
#
# The batch files are our own (written below, not CMake's): each includes its sources by their path
# relative to the batch, so that the batches of two clones are the same file and the compiler
# cache (cmake/ZevoBuildSpeed.cmake) serves a new clone what another clone compiled. CMake's own
# batches name their sources by absolute path, which every clone's cache key holds. A batched
# source stays in its target (Qt's moc still reads it) and is marked HEADER_FILE_ONLY.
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
    lowlevel_api/platforms/linux/src/zevo_os_misc.cpp
    lowlevel_api/platforms/linux/src/zevo_os_wave.cpp
    lowlevel_api/platforms/linux/src/zevo_output_winmm.cpp
    lowlevel_api/src/zevo_async.cpp
    lowlevel_api/src/zevo_codec_aiff.cpp
    lowlevel_api/src/zevo_codec_asf.cpp
    lowlevel_api/src/zevo_codec_dls.cpp
    lowlevel_api/src/zevo_codec_flac.cpp
    lowlevel_api/src/zevo_codec_it.cpp
    lowlevel_api/src/zevo_codec_midi.cpp
    lowlevel_api/src/zevo_codec_midi_voice.cpp
    lowlevel_api/src/zevo_codec_mpeg.cpp
    lowlevel_api/src/zevo_codec_oggvorbis.cpp
    lowlevel_api/src/zevo_codec_playlist.cpp
    lowlevel_api/src/zevo_codec_s3m.cpp
    lowlevel_api/src/zevo_codec_tag.cpp
    lowlevel_api/src/zevo_codec_user.cpp
    lowlevel_api/src/zevo_codec_vorbis.cpp
    lowlevel_api/src/zevo_codec_vqz5.cpp
    lowlevel_api/src/zevo_codec_wav.cpp
    lowlevel_api/src/zevo_codec_xm.cpp
    lowlevel_api/src/zevo_dsp_channelmix.cpp
    lowlevel_api/src/zevo_dsp_chorus.cpp
    lowlevel_api/src/zevo_dsp_codecpool.cpp
    lowlevel_api/src/zevo_dsp_compressor.cpp
    lowlevel_api/src/zevo_dsp_connectioni_mix.cpp
    lowlevel_api/src/zevo_dsp_delay.cpp
    lowlevel_api/src/zevo_dsp_distortion.cpp
    lowlevel_api/src/zevo_dsp_echo.cpp
    lowlevel_api/src/zevo_dsp_envelopefollower.cpp
    lowlevel_api/src/zevo_dsp_fader.cpp
    lowlevel_api/src/zevo_dsp_fft.cpp
    lowlevel_api/src/zevo_dsp_flange.cpp
    lowlevel_api/src/zevo_dsp_highpass.cpp
    lowlevel_api/src/zevo_dsp_highpass_simple.cpp
    lowlevel_api/src/zevo_dsp_itecho.cpp
    lowlevel_api/src/zevo_dsp_limiter.cpp
    lowlevel_api/src/zevo_dsp_loudness_meter.cpp
    lowlevel_api/src/zevo_dsp_lowpass.cpp
    lowlevel_api/src/zevo_dsp_lowpass2.cpp
    lowlevel_api/src/zevo_dsp_modline.cpp
    lowlevel_api/src/zevo_dsp_multiband_eq.cpp
    lowlevel_api/src/zevo_dsp_normalize.cpp
    lowlevel_api/src/zevo_dsp_oscillator.cpp
    lowlevel_api/src/zevo_dsp_pan.cpp
    lowlevel_api/src/zevo_dsp_parameq.cpp
    lowlevel_api/src/zevo_dsp_pitchshift.cpp
    lowlevel_api/src/zevo_dsp_porthead.cpp
    lowlevel_api/src/zevo_dsp_resampler.cpp
    lowlevel_api/src/zevo_dsp_send.cpp
    lowlevel_api/src/zevo_dsp_sfxreverb.cpp
    lowlevel_api/src/zevo_dsp_three_eq.cpp
    lowlevel_api/src/zevo_dsp_transceiver.cpp
    lowlevel_api/src/zevo_dsp_tremolo.cpp
    lowlevel_api/src/zevo_dsp_wavetable.cpp
    lowlevel_api/src/zevo_dspi_connect.cpp
    lowlevel_api/src/zevo_output_ringbuffer.cpp
    lowlevel_api/src/zevo_pan.cpp
    lowlevel_api/src/zevo_sample_software.cpp
    lowlevel_api/src/zevo_vorbis_stream.cpp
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
    sarnel_api/src/manager/zevo_liveupdate_packets.cpp
    sarnel_api/src/manager/zevo_runtime_manager_formats.cpp
    sarnel_api/src/zevo_asynccommand_bus.cpp
    sarnel_api/src/zevo_asynccommand_event.cpp
    sarnel_api/src/zevo_asynccommand_loads.cpp
    sarnel_api/src/zevo_asynccommand_system.cpp
    sarnel_api/src/zevo_asynccommandprinter.cpp
    sarnel_api/src/zevo_asyncmanager.cpp
    sarnel_api/src/zevo_handle_property_accessors.cpp
    sarnel_api/src/zevo_handle_routing.cpp
    sarnel_api/src/zevo_playback_attributes.cpp
    sarnel_api/src/zevo_playback_effect_routing.cpp
    sarnel_api/src/zevo_playback_event_3d.cpp
    sarnel_api/src/zevo_playback_event_mixing.cpp
    sarnel_api/src/zevo_playback_instrument.cpp
    sarnel_api/src/zevo_playback_listeners.cpp
    sarnel_api/src/zevo_playback_parameter.cpp
    sarnel_api/src/zevo_playback_playlist.cpp
    sarnel_api/src/zevo_playback_property.cpp
    sarnel_api/src/zevo_playback_vca.cpp
    sarnel_api/src/zevo_sarnel_replay.cpp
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

# The engine's libraries that compile in batches: the others are a few files each.
set(ZEVO_UNITY_ENGINE_LIBRARIES zevo_lowlevel zevo_runtime)

# Test targets that make no batches: the public header checks show that each public header compiles alone.
set(ZEVO_UNITY_TARGETS_ALONE zevo_public_headers_tests)

function(zevo_apply_unity)
    if(NOT ZEVO_UNITY OR ZEVO_SANITIZE)
        return()
    endif()
    _zevo_targets_in(${PROJECT_SOURCE_DIR} targets)
    set(batched "")
    set(unbatched_sources "")
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${dir})
        set(mode "")
        if(relative MATCHES "^(sarnel|fuzz)(/|$)")
            set(mode BATCH)
        elseif(relative MATCHES "^(lowlevel_api|sarnel_api|vqzbank_api)(/|$)")
            # Of the engine's folders, the test code (what links the test framework and not the benchmark one) and
            # the libraries that neither does.
            get_target_property(links ${target} LINK_LIBRARIES)
            if(NOT links)
                set(links "")
            endif()
            if("GTest::gtest" IN_LIST links AND NOT "benchmark::benchmark" IN_LIST links
               AND type MATCHES "^(OBJECT_LIBRARY|EXECUTABLE)$")
                set(mode GROUP)
            elseif(target IN_LIST ZEVO_UNITY_ENGINE_LIBRARIES)
                set(mode GROUP)
            endif()
        endif()
        if(target IN_LIST ZEVO_UNITY_TARGETS_ALONE)
            set(mode "")
        endif()
        if(mode)
            list(APPEND batched ${target})
            set(mode_${target} ${mode})
        else()
            # A source's properties belong to its folder, shared by the folder's targets: a source that a target
            # without batches compiles stays out of the batches of its folder's other targets.
            get_target_property(binary_dir ${target} BINARY_DIR)
            get_target_property(sources ${target} SOURCES)
            foreach(source ${sources})
                if(NOT source MATCHES "\\$<")
                    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
                    list(APPEND unbatched_sources "${binary_dir}|${path}")
                endif()
            endforeach()
        endif()
    endforeach()
    set(count 0)
    foreach(target ${batched})
        _zevo_unity_batches(${target} ${mode_${target}})
        # gcc takes the sources of a batch for headers and warns of every test fixture in an unnamed namespace.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
        math(EXPR count "${count} + 1")
    endforeach()
    message(STATUS "Unity builds: ${count} targets in batches of ${ZEVO_UNITY_BATCH}")
endfunction()

# Writes the batches of a target and puts them in its sources in place of what they include. Mode BATCH: the target's
# sources in their order make batches of ZEVO_UNITY_BATCH. Mode GROUP (the engine's tests and libraries): only sources
# whose using directives and using declarations of functions at namespace scope (the lines that start with "using"; a
# type name brought in takes no call) are the same share a batch, so that none reaches a later source of its batch
# that lacks it: each such set of sources, in the target's order, makes batches of ZEVO_UNITY_BATCH. A source of
# ZEVO_UNITY_ALONE, a generated one, one of another language or with compile settings of its own has no batch and
# compiles on its own. A source listed twice is batched once, as CMake compiles it once.
function(_zevo_unity_batches target mode)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_target_property(sources ${target} SOURCES)
    set(unity_dir ${binary_dir}/CMakeFiles/${target}.dir/Unity)
    get_property(marked GLOBAL PROPERTY ZEVO_UNITY_MARKED)
    set(keys "")
    set(names "")
    set(included "")
    foreach(source ${sources})
        if(source MATCHES "\\$<")
            continue()
        endif()
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
        string(FIND "${path}" "${CMAKE_BINARY_DIR}/" generated)
        if(NOT path MATCHES "\\.cpp$" OR relative IN_LIST ZEVO_UNITY_ALONE OR generated EQUAL 0 OR NOT EXISTS ${path}
           OR "${binary_dir}|${path}" IN_LIST unbatched_sources OR path IN_LIST included)
            continue()
        endif()
        set(own "")
        foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION
                         SKIP_PRECOMPILE_HEADERS)
            get_source_file_property(value ${path} TARGET_DIRECTORY ${target} ${property})
            if(value)
                set(own ON)
            endif()
        endforeach()
        # A source already marked by another target of its folder is batched here too; one marked by others is a header.
        get_source_file_property(header ${path} TARGET_DIRECTORY ${target} HEADER_FILE_ONLY)
        if(own OR (header AND NOT "${binary_dir}|${path}" IN_LIST marked))
            continue()
        endif()
        if(mode STREQUAL "GROUP")
            file(STRINGS ${path} usings REGEX "^using (namespace .*|.*::[a-z_][A-Za-z0-9_]*);")
            list(SORT usings)
            string(MD5 key "${usings}")
            string(SUBSTRING ${key} 0 12 key)
            set(prefix "${key}_")
        else()
            set(key all)
            set(prefix "")
        endif()
        if(NOT key IN_LIST keys)
            list(APPEND keys ${key})
            set(taken_${key} 0)
        endif()
        math(EXPR batch "${taken_${key}} / ${ZEVO_UNITY_BATCH}")
        math(EXPR taken_${key} "${taken_${key}} + 1")
        set(name unity_${prefix}${batch}_cxx.cxx)
        if(NOT name IN_LIST names)
            list(APPEND names ${name})
            set(content_${name} "// Generated by cmake/ZevoUnity.cmake: a batch of ${target}, its sources by paths relative to this file.\n")
        endif()
        file(RELATIVE_PATH include ${unity_dir} ${path})
        string(APPEND content_${name} "\n#include \"${include}\"\n")
        list(APPEND included ${path})
        list(APPEND marked "${binary_dir}|${path}")
    endforeach()
    set_property(GLOBAL PROPERTY ZEVO_UNITY_MARKED ${marked})
    if(NOT included)
        return()
    endif()
    set(batches "")
    foreach(name ${names})
        # Written only when its content changed, so that a new configure compiles nothing again.
        file(WRITE ${unity_dir}/${name}.new "${content_${name}}")
        file(COPY_FILE ${unity_dir}/${name}.new ${unity_dir}/${name} ONLY_IF_DIFFERENT)
        file(REMOVE ${unity_dir}/${name}.new)
        list(APPEND batches ${unity_dir}/${name})
    endforeach()
    set_source_files_properties(${included} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batches})
endfunction()
