target_sources(lirra_core PRIVATE
    plugin/LirraProcessor.cpp
    plugin/LirraProcessor.h
    plugin/ParameterLayout.cpp
    plugin/ParameterLayout.h)
