lirra_add_test(parameter_tests
    framework/ParameterTextTest.cpp)

lirra_add_test(processor_tests
    framework/ProcessorTest.cpp)
