target_sources(lirra_core PRIVATE
    plugin/ApplyRecommendation.cpp
    plugin/ApplyRecommendation.h
    plugin/AbSnapshots.cpp
    plugin/AbSnapshots.h
    plugin/EditHistory.cpp
    plugin/EditHistory.h
    plugin/FactoryPresets.cpp
    plugin/FactoryPresets.h
    plugin/HostProgramReport.cpp
    plugin/HostProgramReport.h
    plugin/LirraProcessor.cpp
    plugin/LirraProcessor.h
    plugin/LoudnessWorker.cpp
    plugin/LoudnessWorker.h
    plugin/ParameterLayout.cpp
    plugin/ParameterLayout.h
    plugin/PresetHooks.cpp
    plugin/PresetHooks.h
    plugin/SnapshotFromValues.h
    plugin/AppliedRender.cpp
    plugin/AppliedRender.h
    plugin/ReferenceLoader.cpp
    plugin/ReferenceLoader.h)

# The VST3 interfaces the host program report calls (headers only), from the framework's copy.
set_source_files_properties(plugin/HostProgramReport.cpp PROPERTIES  # a system folder: its warnings are not ours
    COMPILE_OPTIONS "-isystem;${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
