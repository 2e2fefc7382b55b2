lirra_add_test(widgets_tests
    widgets/DrawingTest.cpp
    widgets/LookAndFeelTest.cpp
    widgets/TextWidgetsTest.cpp
    widgets/WidgetTesting.h)
