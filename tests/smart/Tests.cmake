# Test executables of this area: lirra_add_test(name sources...)

lirra_add_test(smart_correction_tests
    smart/SmartCorrectionMergeTest.cpp
    smart/SmartCorrectionXmlTest.cpp
    smart/CorrectionHandoffTest.cpp
    smart/ProcessorCorrectionTest.cpp)
