# Test executables of this area: lirra_add_test(name sources...)

lirra_add_test(analysis_tests
    learn/AnalysisBandsTest.cpp
    learn/FrameAnalyserTest.cpp
    learn/RealFftTest.cpp
    learn/VocalMeasurementsTest.cpp)

lirra_add_test(learn_tests
    learn/LearnEngineTest.cpp
    learn/LearnEngineProcessorTest.cpp
    learn/LearnLoudnessTest.cpp)

lirra_add_test(recommendation_tests
    learn/RecommendationRulesTest.cpp
    learn/ApplyRecommendationTest.cpp
    learn/LoudnessProposalTest.cpp
    learn/ReferenceProfileTest.cpp)

