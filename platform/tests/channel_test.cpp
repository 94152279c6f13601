#include "platform/channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using vexa::platform::make_channel;
using vexa::platform::RecvError;
using namespace std::chrono_literals;

TEST(Channel, DeliversInOrderThenReportsClosedWhenSendersAreGone) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_EQ(rx.try_recv().error(), RecvError::Empty);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(tx.send(i).has_value());
    {
        auto tx2 = tx.clone();
        ASSERT_TRUE(tx2.send(5).has_value());
    }
    // One sender is left: the channel is still open.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rx.recv().value(), i);
    EXPECT_EQ(rx.recv_for(1ms).error(), RecvError::Timeout);
    { auto gone = std::move(tx); }
    EXPECT_EQ(rx.recv().error(), RecvError::Closed);
    EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);
    EXPECT_EQ(rx.recv_for(1h).error(), RecvError::Closed);
}

TEST(Channel, QueuedMessagesSurviveTheClose) {
    auto [tx, rx] = make_channel<std::string>();
    ASSERT_TRUE(tx.send("a").has_value());
    tx.close();
    auto back = tx.send("b");
    ASSERT_FALSE(back.has_value());
    EXPECT_EQ(back.error(), "b");
    EXPECT_EQ(rx.try_recv().value(), "a");
    EXPECT_EQ(rx.try_recv().error(), RecvError::Closed);
}

TEST(Channel, SendFailsAndHandsTheMessageBackOnceTheReceiverIsGone) {
    auto [tx, rx] = make_channel<std::unique_ptr<int>>();
    ASSERT_TRUE(tx.send(std::make_unique<int>(1)).has_value());
    { auto gone = std::move(rx); }
    auto back = tx.send(std::make_unique<int>(7));
    ASSERT_FALSE(back.has_value());
    EXPECT_EQ(*back.error(), 7);
}

TEST(Channel, BlockingReceiveWakesForMessagesAndForTheClose) {
    auto [tx, rx] = make_channel<int>();
    std::vector<int> got;
    std::thread consumer([&rx = rx, &got] {
        for (;;) {
            auto m = rx.recv_for(10s);
            if (!m) {
                EXPECT_EQ(m.error(), RecvError::Closed);
                return;
            }
            got.push_back(*m);
        }
    });
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(tx.send(i).has_value());
    { auto gone = std::move(tx); }
    consumer.join();
    ASSERT_EQ(got.size(), 10000u);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(got[i], i);
}

}  // namespace
