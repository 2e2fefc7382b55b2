target_sources(lirra_core PRIVATE
    plugin/ApplyRecommendation.cpp
    plugin/ApplyRecommendation.h
    plugin/AbSnapshots.cpp
    plugin/AbSnapshots.h
    plugin/EditHistory.cpp
    plugin/EditHistory.h
    plugin/FactoryPresets.cpp
    plugin/FactoryPresets.h
    plugin/LirraProcessor.cpp
    plugin/LirraProcessor.h
    plugin/ParameterLayout.cpp
    plugin/ParameterLayout.h
    plugin/PresetHooks.cpp
    plugin/PresetHooks.h)
