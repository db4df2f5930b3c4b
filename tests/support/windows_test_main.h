#pragma once
// Every test program's main() on Windows, put in place of QtTest's own by the
// build (a forced include). It ends the process as soon as the test object and
// the application are gone, without the libraries' teardown: the MinGW C++
// runtime runs the main thread's thread_local destructors only after QtCore
// has unloaded, and one of them then waits forever, so a test that passed
// would never exit.

#include <QtTest/qtest.h>

namespace venbrook::test {
// Flushes the output and ends the process with status at once.
[[noreturn]] void endTestProgram(int status);
} // namespace venbrook::test

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int venbrookRunTests(int argc, char *argv[])                                            \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        venbrook::test::endTestProgram(venbrookRunTests(argc, argv));                              \
    }
