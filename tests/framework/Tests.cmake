lirra_add_test(parameter_tests
    framework/ParameterTextTest.cpp)

lirra_add_test(processor_tests
    framework/HostProgramReportTest.cpp
    framework/ProcessorTest.cpp
    framework/XmlTextTest.cpp
    framework/FileReadingTest.cpp)
# The fake host is written against the VST3 interfaces (headers only).
set_source_files_properties(framework/HostProgramReportTest.cpp PROPERTIES  # a system folder: its warnings are not ours
    COMPILE_OPTIONS "-isystem;${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

# Replaces the allocation functions, so it has an executable of its own.
lirra_add_test(audio_thread_tests
    framework/AudioThreadAllocationTest.cpp)

# Hosts the built VST3 bundle.
lirra_add_test(vst3_host_tests
    framework/Vst3HostTest.cpp)
add_dependencies(vst3_host_tests LirraPlugin_VST3)
target_compile_definitions(vst3_host_tests PRIVATE
    "LIRRA_VST3_BINARY_DIR=\"$<TARGET_FILE_DIR:LirraPlugin_VST3>\"")

# A long random host session against the real processor; counts allocations.
lirra_add_test(soak_tests
    framework/SoakTest.cpp)
target_link_libraries(soak_tests PRIVATE lirra_allocation_counter)

# The host's saves and restores against the message thread's state changes; run
# under ThreadSanitizer by scripts/sanitize.sh thread.
lirra_add_test(state_thread_tests
    framework/StateThreadTest.cpp)
