/*
 * Checks two services with process-wide or cross-thread effect: the message box handler and the
 * mutex. A handler stays installed until it is replaced, so both message box tests end with the
 * default back in place. The mutex test runs a second thread against an owner that has locked
 * twice.
 */
#include <platform/CMutex.h>
#include <platform/MessageBox.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MessageBox, InstalledHandlerGetsTextAndFlagsAndAnswers) {
    CString seen;
    unsigned seenType = 0;
    unsigned seenHelp = 0;
    platform::SetMessageBoxHandler([&](const CString& text, unsigned type, unsigned help) {
        seen = text;
        seenType = type;
        seenHelp = help;
        return 7;
    });
    const int answer = AfxMessageBox(CString(u"Hello"), 4, 9);
    // The lambda holds references to this test's locals, so it must be gone before they are.
    platform::SetMessageBoxHandler({});

    EXPECT_EQ(answer, 7);
    EXPECT_TRUE(seen == u"Hello");
    EXPECT_EQ(seenType, 4u);
    EXPECT_EQ(seenHelp, 9u);
}

TEST(MessageBox, EmptyHandlerRestoresDefaultThatAnswersOk) {
    platform::SetMessageBoxHandler([](const CString&, unsigned, unsigned) { return 5; });
    platform::SetMessageBoxHandler({});
    testing::internal::CaptureStderr();
    const int answer = AfxMessageBox(CString(u"caf\u00E9"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 1);
    EXPECT_NE(printed.find("caf\xC3\xA9"), std::string::npos);
}

TEST(CMutex, OwnerMayLockAgainAndOthersWait) {
    CMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    int counter = 0;
    std::thread other([&] {
        mutex.Lock();
        ++counter;
        mutex.Unlock();
    });
    mutex.Unlock();
    // Still owned once: the other thread cannot have entered.
    EXPECT_EQ(counter, 0);
    // Two locks need two unlocks; without this one the join below would wait forever.
    mutex.Unlock();
    other.join();
    EXPECT_EQ(counter, 1);
}

} // namespace
