lirra_add_test(parameter_tests
    pluginframework/ParameterTextTest.cpp)

lirra_add_test(processor_tests
    pluginframework/HostProgramReportTest.cpp
    pluginframework/ProcessorTest.cpp
    pluginframework/XmlTextTest.cpp
    pluginframework/FileReadingTest.cpp)
# The fake host is written against the VST3 interfaces (headers only).
set_source_files_properties(pluginframework/HostProgramReportTest.cpp PROPERTIES  # a system folder: its warnings are not ours
    COMPILE_OPTIONS "-isystem;${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

# Replaces the allocation functions, so it has an executable of its own.
lirra_add_test(audio_thread_tests
    pluginframework/AudioThreadAllocationTest.cpp)

# Hosts the built VST3 bundle.
lirra_add_test(vst3_host_tests
    pluginframework/Vst3HostTest.cpp)
add_dependencies(vst3_host_tests LirraPlugin_VST3)
target_compile_definitions(vst3_host_tests PRIVATE
    "LIRRA_VST3_BINARY_DIR=\"$<TARGET_FILE_DIR:LirraPlugin_VST3>\"")

# A long random host session against the real processor; counts allocations.
lirra_add_test(soak_tests
    pluginframework/SoakTest.cpp)
target_link_libraries(soak_tests PRIVATE lirra_allocation_counter)

# The host's saves and restores against the message thread's state changes; run
# under ThreadSanitizer by scripts/sanitize.sh thread.
lirra_add_test(state_thread_tests
    pluginframework/StateThreadTest.cpp)
