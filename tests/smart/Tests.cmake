# Test executables of this area: lirra_add_test(name sources...)

lirra_add_test(smart_correction_tests
    smart/SmartCorrectionMergeTest.cpp
    smart/SmartCorrectionXmlTest.cpp
    smart/CorrectionHandoffTest.cpp
    smart/ProcessorCorrectionTest.cpp)

lirra_add_test(analysis_tests
    smart/AnalysisBandsTest.cpp
    smart/FrameAnalyserTest.cpp
    smart/RealFftTest.cpp
    smart/VocalMeasurementsTest.cpp)

lirra_add_test(learn_tests
    smart/LearnEngineTest.cpp
    smart/LearnEngineProcessorTest.cpp
    smart/LearnLoudnessTest.cpp)

lirra_add_test(recommendation_tests
    smart/RecommendationRulesTest.cpp
    smart/ApplyRecommendationTest.cpp
    smart/LoudnessProposalTest.cpp
    smart/ReferenceProfileTest.cpp)
