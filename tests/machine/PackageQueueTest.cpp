#include "PacketBytes.h"

#include <common/ZEMRMachineControl.h>

#include <gtest/gtest.h>

namespace {

// A packet told apart from others by its length and first byte.
Package Marked(int mark) {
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

    EXPECT_EQ(Marks(control->GetQueue()), (std::vector<int>{5, 3, 1, 2, 4}));
}

TEST_F(PackageQueue, InsertedVectorGoesToTheFrontInItsOwnOrder) {
    control->AddOperationPackage(Marked(1));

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

TEST_F(PackageQueue, ClearEmptiesIt) {
    control->AddOperationPackage(Marked(1));
    control->InsertOperationPackage(Marked(2));

    control->ClearQueue();

    EXPECT_TRUE(control->GetQueue().empty());
}

} // namespace
