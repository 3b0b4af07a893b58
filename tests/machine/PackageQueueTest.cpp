/*
 * Checks that the machine control's packet queue keeps the order of packets and every byte of
 * them. The tests fill the queue through single or vector calls that add at the back or insert at
 * the front, then compare what GetQueue returns with the expected packets. They all use the one
 * control object, so the fixture empties its queue around each test.
 */
#include "PacketBytes.h"

#include <common/ZEMRMachineControl.h>

#include <gtest/gtest.h>

namespace {

// A packet told apart from others by its length and first byte.
Package Marked(int mark) {
    // Value initialisation zeroes the remaining bytes, so two packets with the same mark are alike
    // throughout. Marks must lie in 0 to 255 to survive the cast.
    Package pack{};
    pack.Length = 1;
    pack.Data[0] = static_cast<unsigned char>(mark);
    return pack;
}

std::vector<int> Marks(const std::vector<Package>& queue) {
    std::vector<int> marks;
    marks.reserve(queue.size());
    for (const Package& pack : queue) {
        marks.push_back(pack.Data[0]);
    }
    return marks;
}

class PackageQueue : public ::testing::Test {
protected:
    // The control object outlives the fixture, so packets queued elsewhere must go before a test
    // counts on an empty queue.
    void SetUp() override { control->ClearQueue(); }
    void TearDown() override { control->ClearQueue(); }

    ZEMRMachineControl* control = ZEMRMachineControl::GetMachineControl();
};

TEST_F(PackageQueue, InsertGoesToTheFrontAndAddToTheBack) {
    control->AddOperationPackage(Marked(1));
    control->AddOperationPackage(Marked(2));
    control->InsertOperationPackage(Marked(3));
    control->AddOperationPackage(Marked(4));
    control->InsertOperationPackage(Marked(5));

    // Single inserts come out in reverse: 3 goes ahead of 1 and 2, then 5 goes ahead of 3.
    EXPECT_EQ(Marks(control->GetQueue()), (std::vector<int>{5, 3, 1, 2, 4}));
}

TEST_F(PackageQueue, InsertedVectorGoesToTheFrontInItsOwnOrder) {
    control->AddOperationPackage(Marked(1));

    // The vector moves to the front as one block. Inserting its packets one by one would give 9,
    // 8, 7 instead.
    control->InsertOperationPackage(std::vector<Package>{Marked(7), Marked(8), Marked(9)});
    control->InsertOperationPackage(std::vector<Package>{});

    EXPECT_EQ(Marks(control->GetQueue()), (std::vector<int>{7, 8, 9, 1}));
}

TEST_F(PackageQueue, AddedVectorGoesToTheBackInItsOwnOrder) {
    control->AddOperationPackage(Marked(1));
    control->InsertOperationPackage(Marked(2));

    control->AddOperationPackage(std::vector<Package>{Marked(7), Marked(8), Marked(9)});
    control->AddOperationPackage(std::vector<Package>{});

    EXPECT_EQ(Marks(control->GetQueue()), (std::vector<int>{2, 1, 7, 8, 9}));
}

TEST_F(PackageQueue, KeepsEveryByteOfAPacket) {
    const Package pack = FilledPackage(0xC3);

    control->AddOperationPackage(pack);

    const std::vector<Package> queue = control->GetQueue();
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_TRUE(SameBytes(queue.front(), pack));
}

// Packets of every shape the queue may keep more compactly than 72 bytes, or
// not: each comes back byte for byte, in order, across many added batches.
TEST_F(PackageQueue, KeepsEveryByteOfPacketsOfEveryShape) {
    struct Shape {
        const char* name;
        int length;
        int strayByte; // index of a nonzero byte past Length, or -1
        std::int32_t extra;
    };
    // The last two lengths lie outside the 64 data bytes, so the queue has to return such a Length
    // unchanged too. The stray byte at index 10 with Length 10 is the first one past the valid
    // bytes.
    const Shape shapes[] = {
        {"empty", 0, -1, 0},
        {"move", 25, -1, 0},
        {"full", 64, -1, 0},
        {"byte past Length", 25, 63, 0},
        {"byte just past Length", 10, 10, 0},
        {"Extra set", 25, -1, -7},
        {"Length negative", -1, -1, 0},
        {"Length past Data", 65, -1, 0},
    };
    std::vector<Package> batch;
    for (const Shape& shape : shapes) {
        Package pack{};
        pack.Length = shape.length;
        // The second bound keeps the fill inside Data for Length 65; for Length -1 nothing is
        // written.
        for (int i = 0; i < shape.length && i < 64; ++i) {
            pack.Data[i] = static_cast<unsigned char>(0x40 + i);
        }
        if (shape.strayByte >= 0) {
            pack.Data[shape.strayByte] = 0x5A;
        }
        pack.Extra = shape.extra;
        batch.push_back(pack);
    }
    // Enough of them to fill several of the queue's blocks.
    constexpr int kBatches = 20000;
    for (int i = 0; i < kBatches; ++i) {
        // A byte that differs from batch to batch reveals swapped or repeated batches. It wraps at
        // 256, so batch 256 looks like batch 0 again.
        batch[1].Data[3] = static_cast<unsigned char>(i);
        control->AddOperationPackage(batch);
    }
    control->AddOperationPackage(batch[0]);
    control->InsertOperationPackage(batch[3]);

    const std::vector<Package> queue = control->GetQueue();
    // 20000 batches of 8 shapes plus one packet at each end make 160002.
    ASSERT_EQ(queue.size(), kBatches * std::size(shapes) + 2);
    EXPECT_TRUE(SameBytes(queue.front(), batch[3]));
    EXPECT_TRUE(SameBytes(queue.back(), batch[0]));
    for (int i = 0; i < kBatches; ++i) {
        // The template still holds the byte of the last batch, so it is set again for each batch
        // compared.
        batch[1].Data[3] = static_cast<unsigned char>(i);
        for (std::size_t s = 0; s < std::size(shapes); ++s) {
            // The 1 skips the inserted packet: shape 1 of batch 2 is at 1 + 2 * 8 + 1 = 18.
            const Package& got = queue[1 + static_cast<std::size_t>(i) * std::size(shapes) + s];
            ASSERT_TRUE(SameBytes(got, batch[s])) << shapes[s].name << " in batch " << i;
        }
    }
}

TEST_F(PackageQueue, ClearEmptiesIt) {
    control->AddOperationPackage(Marked(1));
    control->InsertOperationPackage(Marked(2));

    control->ClearQueue();

    EXPECT_TRUE(control->GetQueue().empty());
}

} // namespace
