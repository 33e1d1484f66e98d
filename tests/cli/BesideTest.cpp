// Work beside the caller (cli::TBeside): pieces done one at a time, in order, on a thread of
// their own; what a piece throws comes out of the next Wait; nothing is left running.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Beside.h"

namespace {

TEST(Beside, DoesEachPieceInOrderOnAThreadOfItsOwn)
{
    std::vector<int> done;
    std::vector<std::thread::id> threads;
    cli::TBeside beside;
    for (int piece = 1; piece <= 5; ++piece)
        beside.Run([&done, &threads, piece] { // the piece before is done: no lock needed
            done.push_back(piece);
            threads.push_back(std::this_thread::get_id());
        });
    beside.Wait();
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(threads.size(), 5u);
    for (const auto& thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
        EXPECT_EQ(thread, threads.front()); // one thread for all of them
    }
    beside.Wait(); // nothing more to wait for
}

TEST(Beside, GivesWhatAPieceThrewAtTheNextWaitOnce)
{
    cli::TBeside beside;
    bool after = false;
    beside.Run([] { throw std::runtime_error("refused"); });
    beside.Run([&after] { after = true; }); // the next piece is done all the same
    try {
        beside.Wait();
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "refused");
    }
    EXPECT_TRUE(after);
    EXPECT_NO_THROW(beside.Wait());
}

TEST(Beside, EndsOnlyOnceThePieceInHandIsDone)
{
    std::atomic<bool> go{false};
    bool done = false;
    {
        cli::TBeside beside;
        beside.Run([&go, &done] {
            while (!go.load()) std::this_thread::yield();
            done = true;
        });
        go = true;
    } // without Wait
    EXPECT_TRUE(done);
    cli::TBeside unused; // a thread is started only for a piece
}

} // namespace
