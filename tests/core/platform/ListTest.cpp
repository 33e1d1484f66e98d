/*
 * Checks a list's capacity limits, its adding and packing, and its sort. Two of the tests hold
 * unique_ptr items, which can't be copied, so adding, packing and sorting have to move them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/List.h"

namespace {

TEST(TList, CapacityLimitsAndExactMessage)
{
    TList<int*> list;
    list.SetCapacity(0);
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 10);

    struct Case {
        std::int64_t count;
        const char* message;
    };
    // One below zero, one above MaxListSize (134217727 + 1), and the lowest 32-bit value, whose
    // sign and digits must reach both the message and Count().
    const Case refused[] = {
        {-1, "List capacity out of bounds (-1)"},
        {134217728, "List capacity out of bounds (134217728)"},
        {-2147483648LL, "List capacity out of bounds (-2147483648)"},
    };
    for (const auto& c : refused) {
        try {
            list.SetCapacity(c.count);
            ADD_FAILURE() << "accepted " << c.count;
        } catch (const EListError& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.Count(), c.count);
        }
    }
    EXPECT_EQ(list.Capacity(), 10); // a refusal changes nothing
    EXPECT_EQ(TList<int*>::MaxListSize, 134217727);
}

TEST(TList, AddItemPackAndCapacityBelowCount)
{
    TList<std::unique_ptr<int>> list;
    // Multiples of three from 0 to 18 go in as null: 7 of the 20, so Pack must leave 13.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(list.Add(i % 3 == 0 ? nullptr : std::make_unique<int>(i)), i);
    EXPECT_EQ(list.Count(), 20);
    EXPECT_GE(list.Capacity(), 20);
    EXPECT_EQ(*list.Item(1), 1);
    EXPECT_THROW(list.Item(20), std::out_of_range);
    // One less than the 20 items held, nulls included, is refused.
    EXPECT_THROW(list.SetCapacity(19), EListError);

    list.Pack();
    ASSERT_EQ(list.Count(), 13);
    int previous = -1;
    for (const auto& item : list) {
        ASSERT_NE(item, nullptr);
        EXPECT_GT(*item, previous); // order kept
        previous = *item;
    }
    list.SetCapacity(list.Count());
    EXPECT_EQ(list.Capacity(), 13);
}

TEST(TList, SortWithThreeWayComparison)
{
    TList<std::unique_ptr<int>> list;
    for (int v : {5, -3, 9, 0, 5, 2}) list.Add(std::make_unique<int>(v));
    // The two 5s compare as 0 and must both survive.
    list.Sort([](const auto& a, const auto& b) { return *a < *b ? -1 : (*a > *b ? 1 : 0); });
    const int expected[] = {-3, 0, 2, 5, 5, 9};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(*list[i], expected[i]);
}

} // namespace
