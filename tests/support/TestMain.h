#pragma once

#include <QApplication>
#include <QTest>

#include "TestEnvironment.h"

// main() of a widget test: a clean environment, then QTest on the given test object.
#define QUENDRAL_TEST_MAIN(TestObject)        \
    int main(int argc, char** argv) {         \
        prepareTestEnvironment();             \
        QApplication app(argc, argv);         \
        TestObject tc;                        \
        QTEST_SET_MAIN_SOURCE_PATH            \
        return QTest::qExec(&tc, argc, argv); \
    }
