target_sources(lirra_core PRIVATE
    framework/FormattedParameters.cpp
    framework/FormattedParameters.h
    framework/ProcessorBase.cpp
    framework/ProcessorBase.h
    framework/presets/PresetHost.h)
