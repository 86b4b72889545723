// Every test program's main. An exception that reaches a test function, its
// init() or its cleanup() (the program's own errors are exceptions: a
// vt::RtError) fails that function, with what the exception says, and the
// program goes on with the next one; QtTest on its own would end the whole
// program there, and every function after it would never run.
//
// tests/CMakeLists.txt puts this header in front of every test program's
// source, so that QTEST_MAIN and QTEST_GUILESS_MAIN there are these; a test
// program with a main of its own runs its test object as Guarded<TestX>.
//
// How: QtTest calls each test function through the test object's
// metaObject(). Guarded<T> answers with a copy of T's meta-object whose one
// entry point into T's methods catches what they throw and reports it as a
// failure of the function (and data row) under way.
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QTest>

#include <exception>

#include "platform/errors.h"

namespace vttest {

// What an exception says: a run-time error its number and description.
inline QByteArray exceptionText(const std::exception_ptr &e)
{
    try {
        std::rethrow_exception(e);
    } catch (const vt::RtError &err) {
        QByteArray text = QByteArrayLiteral("vt::RtError: ") + err.what();
        if (!err.source.isEmpty())
            text += " (source " + err.source.toUtf8() + ')';
        return text;
    } catch (const std::exception &err) {
        return QByteArrayLiteral("std::exception: ") + err.what();
    } catch (...) {
        return QByteArrayLiteral("an exception of unknown type");
    }
}

template <class T>
class Guarded final : public T {
public:
    const QMetaObject *metaObject() const override { return &guardedMeta(); }

private:
    using Call = QMetaObject::Data::StaticMetacallFunction;

    static Call &original()
    {
        static Call call = nullptr;
        return call;
    }
    static void call(QObject *o, QMetaObject::Call c, int id, void **args)
    {
        try {
            original()(o, c, id, args);
        } catch (...) {
            // Outside a test function there is nothing to fail: as before.
            if (!QTest::currentTestFunction())
                throw;
            const QByteArray text = "An exception reached the test: " + exceptionText(std::current_exception());
            QTest::qFail(text.constData(), nullptr, 0);
        }
    }
    static const QMetaObject &guardedMeta()
    {
        static const QMetaObject meta = [] {
            QMetaObject m = T::staticMetaObject;
            original() = m.d.static_metacall;
            m.d.static_metacall = &Guarded::call;
            return m;
        }();
        return meta;
    }
};

// Runs the test object as QTest::qExec does. With no test function named on
// the command line, VT_TEST_LEAVE_OUT (function names, comma-separated)
// leaves those functions out: ctest runs the longest functions of a test
// program as entries of their own, side by side, and the rest as one more.
inline int exec(QObject *test, int argc, char **argv)
{
    const QByteArray leaveOut = qgetenv("VT_TEST_LEAVE_OUT");
    if (leaveOut.isEmpty() || argc > 1)
        return QTest::qExec(test, argc, argv);
    const QList<QByteArray> left = leaveOut.split(',');
    QList<QByteArray> names;
    const QMetaObject *meta = test->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        const QByteArray name = m.name();
        // What QtTest itself takes for a test function.
        if (m.methodType() != QMetaMethod::Slot || m.access() != QMetaMethod::Private || m.parameterCount() != 0
            || m.returnType() != QMetaType::Void || name.endsWith("_data") || name == "initTestCase"
            || name == "cleanupTestCase" || name == "init" || name == "cleanup" || left.contains(name))
            continue;
        names.append(name);
    }
    if (names.isEmpty())
        return 0;
    QList<char *> args{argv[0]};
    for (QByteArray &name : names)
        args.append(name.data());
    return QTest::qExec(test, int(args.size()), args.data());
}

} // namespace vttest

// QtTest's own mains, with the test object guarded and run through exec().
#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                 \
    int main(int argc, char *argv[])                                        \
    {                                                                       \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                             \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__                                                         \
        TestObject tc;                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                          \
        return vttest::exec(&tc, argc, argv);                               \
    }
#undef QTEST_MAIN
#define QTEST_MAIN(TestObject) QTEST_MAIN_WRAPPER(vttest::Guarded<TestObject>, QTEST_MAIN_SETUP())
#undef QTEST_GUILESS_MAIN
#define QTEST_GUILESS_MAIN(TestObject) \
    QTEST_MAIN_WRAPPER(vttest::Guarded<TestObject>, QTEST_QAPP_SETUP(QCoreApplication))
#undef QTEST_APPLESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) QTEST_MAIN_WRAPPER(vttest::Guarded<TestObject>)
