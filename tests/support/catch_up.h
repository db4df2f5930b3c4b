#pragma once
// Before a test asserts that something did NOT happen: lets everything already
// set in motion run out, instead of sleeping and hoping it was long enough.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

#include <memory>

namespace venbrook::test {

// Runs the posted events and the timers already due, then makes a round trip
// to the window system (on X: every request sent has been handled and its
// events read), and handles what came back. Three rounds, so that what one
// round's events set off has been handled by the next. Returns false when the
// zero-time probe timer never ran, which would mean the event loop is stuck.
inline bool catchUp()
{
    for (int round = 0; round < 3; ++round) {
        const auto probed = std::make_shared<bool>(false);
        QTimer::singleShot(0, qApp, [probed] { *probed = true; });
        QCoreApplication::sendPostedEvents();
        QGuiApplication::sync();
        if (!QTest::qWaitFor([probed] { return *probed; }, 5000))
            return false;
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

} // namespace venbrook::test
