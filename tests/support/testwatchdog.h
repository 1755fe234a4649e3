#pragma once
// A test that hangs ends its program with a line naming it, long before
// CTest's limit for the whole program, so that a hang is one failed test with
// a reason rather than what ends a run. Each test, its fixture's set-up and
// tear-down included, has the same limit; every repetition of --gtest_repeat
// starts it afresh.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Seconds a test may run; the build chooses (ZUV_TEST_WATCHDOG), the
// environment's ZUV_TEST_WATCHDOG_S overrides it, 0 turns it off (a debugger).
#ifndef ZUV_TEST_WATCHDOG_S
#define ZUV_TEST_WATCHDOG_S 300
#endif

namespace ZuvTest {

class TestWatchdog : public ::testing::EmptyTestEventListener
{
public:
    explicit TestWatchdog(int seconds)
        : mLimit(seconds)
        , mThread([this] { watch(); })
    {
    }

    ~TestWatchdog() override
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mWake.notify_all();
        mThread.join();
    }

    //! The limit from the environment, else the build's; 0 for none.
    static int configuredSeconds()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("ZUV_TEST_WATCHDOG_S", &ok);
        return ok && seconds >= 0 ? seconds : ZUV_TEST_WATCHDOG_S;
    }

    void OnTestStart(const ::testing::TestInfo &info) override
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mTest = std::string(info.test_suite_name()) + '.' + info.name();
            mDeadline = std::chrono::steady_clock::now() + mLimit;
            mArmed = true;
        }
        mWake.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mArmed = false;
        }
        mWake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        while (!mStop) {
            if (!mArmed) {
                mWake.wait(lock);
                continue;
            }
            if (mWake.wait_until(lock, mDeadline) == std::cv_status::timeout && mArmed
                && std::chrono::steady_clock::now() >= mDeadline) {
                std::fprintf(stderr,
                             "\n[ WATCHDOG ] %s has not ended within %lld s: taken as hung, the program stops here "
                             "(ZUV_TEST_WATCHDOG_S sets the limit, 0 none)\n",
                             mTest.c_str(), static_cast<long long>(mLimit.count()));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const std::chrono::seconds mLimit;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::string mTest;
    std::chrono::steady_clock::time_point mDeadline;
    bool mArmed = false;
    bool mStop = false;
    std::thread mThread;
};

//! Appends the watchdog to the program's listeners unless its limit is 0; after InitGoogleTest.
inline void installTestWatchdog()
{
    const int seconds = TestWatchdog::configuredSeconds();
    if (seconds > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(seconds));
}

} // namespace ZuvTest
