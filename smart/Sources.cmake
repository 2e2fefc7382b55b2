target_sources(lirra_core PRIVATE
    smart/SmartBand.h
    smart/Analysis.h
    smart/FrameAnalyser.cpp
    smart/FrameAnalyser.h
    smart/FrameFeatures.h
    smart/FrameMarks.cpp
    smart/FrameMarks.h
    smart/Resonance.h
    smart/ResonanceSearch.cpp
    smart/ResonanceSearch.h
    smart/SemitoneBands.cpp
    smart/SemitoneBands.h
    smart/VocalMeasurements.cpp
    smart/VocalMeasurements.h
    smart/SmartCorrection.h
    smart/SmartCorrection.cpp
    smart/CorrectionReport.h
    smart/CorrectionHandoff.h
    smart/CorrectionHandoff.cpp
    smart/SmartCorrectionXml.h
    smart/SmartCorrectionXml.cpp
    smart/LearnStatus.h
    smart/LearnResult.h
    smart/LearnEngine.h
    smart/LearnEngine.cpp
    smart/Smart.h)

# The plug-in formats link lirra_core after the shared-code archive that holds
# their JUCE; the Learn analyser's FFT (juce_dsp) is found in a second pass.
target_link_libraries(lirra_core INTERFACE
    "$<$<IN_LIST:$<TARGET_PROPERTY:NAME>,LirraPlugin_VST3;LirraPlugin_Standalone>:$<TARGET_FILE:LirraPlugin>>")
