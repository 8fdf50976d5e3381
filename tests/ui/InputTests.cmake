# The design input window (input_tests; input_comma_tests under a locale
# whose decimal separator is a comma) and the error boundary with the
# application's title (errorbox_tests). Included from CMakeLists.txt, whose
# combline_ui_test() gives them the label ui and the offscreen platform;
# each pins the locale it assumes.
combline_ui_test(input_tests SOURCES InputTests.cpp WindowTestSupport.h)
set_property(TEST input_tests APPEND PROPERTY ENVIRONMENT LC_ALL=C.UTF-8)

# de_DE: Qt's own locale data gives the comma; the glibc locale (generated
# by scripts/install-deps) makes QApplication's setlocale() take effect,
# so a number passed through strtold or printf would show it.
combline_ui_test(input_comma_tests SOURCES InputCommaTests.cpp WindowTestSupport.h)
set_property(TEST input_comma_tests APPEND PROPERTY ENVIRONMENT LC_ALL=de_DE.UTF-8)

combline_ui_test(errorbox_tests SOURCES ErrorBoxTests.cpp WindowTestSupport.h)
set_property(TEST errorbox_tests APPEND PROPERTY ENVIRONMENT LC_ALL=C.UTF-8)
