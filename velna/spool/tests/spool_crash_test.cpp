// An engine killed at any moment while it captures a job and prints it. After a restart a
// capture whose end the program was told of is printed whole, once; a capture the kill cut
// off before its end is never printed, and is kept; nothing a finished print recorded is
// printed again. What a print the kill cut off had put in the printer's file is taken back before
// it prints again: the file holds each job once.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "spool_fixture.h"

namespace velna::spool::testing {
namespace {

constexpr int chunks = 20;

std::string chunk(int i) { return "chunk " + std::to_string(i) + " of the report\r\n"; }

class spool_crash : public spool_test {
protected:
    // In a child: the chunks printed on WS1's LPT1, one acknowledgement byte each, the end of
    // the capture (the job queued) acknowledged with an 'e', then waits until it is printed and
    // says so with a 'd'. Killed after delay from its start; how many chunks it had
    // acknowledged, or -1 when not killed. ended says whether the end was acknowledged.
    int killed_after(std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr,
                     bool* ended = nullptr) {
        int pipe_fd[2];
        if (pipe(pipe_fd) != 0) return -2;
        pid_t child = fork();
        if (child == 0) {
            close(pipe_fd[0]);
            std::string error;
            auto e = engine::open(cfg, error);
            if (!e || write(pipe_fd[1], "r", 1) != 1) _exit(2);
            std::uint64_t id = 0;
            if (e->capture_open(ws1, id) != 0) _exit(2);
            for (int i = 0; i < chunks; ++i) {
                if (e->capture_write(id, to_bytes(chunk(i))) != 0) _exit(2);
                if (write(pipe_fd[1], "c", 1) != 1) _exit(2);
            }
            if (e->capture_end(id) != 0 || write(pipe_fd[1], "e", 1) != 1) _exit(2);
            while (!e->queue(1).empty()) usleep(1000);
            if (write(pipe_fd[1], "d", 1) != 1) _exit(2);
            for (;;) pause();
        }
        close(pipe_fd[1]);
        char c = 0;
        int acks = 0;
        bool done = false, end = false;
        auto t0 = std::chrono::steady_clock::now();
        if (read(pipe_fd[0], &c, 1) == 1) {
            t0 = std::chrono::steady_clock::now();
            if (ran) {
                while (!done && read(pipe_fd[0], &c, 1) == 1) {
                    acks += c == 'c';
                    end = end || c == 'e';
                    done = c == 'd';
                }
            } else {
                timespec wait{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
                pollfd none{-1, 0, 0};
                ppoll(&none, 1, &wait, nullptr);
            }
        }
        if (ran) *ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        fcntl(pipe_fd[0], F_SETFL, O_NONBLOCK);
        while (read(pipe_fd[0], &c, 1) == 1) {
            acks += c == 'c';
            end = end || c == 'e';
            done = done || c == 'd';
        }
        close(pipe_fd[0]);
        if (ended) *ended = end;
        return done ? -1 : acks;
    }
};

TEST_F(spool_crash, a_killed_capture_is_printed_whole_once_after_its_end_and_never_before) {
    std::string whole;
    for (int i = 0; i < chunks; ++i) whole += chunk(i);
    whole += "\x0C";
    std::chrono::microseconds run{};
    ASSERT_EQ(killed_after({}, &run), -1) << "an unkilled run prints its job";
    ASSERT_EQ(printed(), whole);

    std::mt19937 rng(16);
    std::uniform_int_distribution<long> at(0, run.count());
    int killed = 0, cut_captures = 0, cut_prints = 0;
    for (int i = 0; i < 24; ++i) {
        std::filesystem::remove_all(tree.path("spool"));
        tree.write_file("lpt1.out", "");
        bool ended = false;
        const int acks = killed_after(std::chrono::microseconds(at(rng)), nullptr, &ended);
        if (acks < 0) continue;  // printed before the kill came
        ++killed;
        start();
        ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); })) << "kill " << i;
        const auto kept = files(ws1);
        eng->stop();
        eng.reset();
        const std::string out = printed();
        if (out.empty()) {
            EXPECT_FALSE(ended) << "kill " << i << ": a print whose end was confirmed is lost";
            // Cut off before its end: kept, never printed.
            if (acks > 0) {
                EXPECT_EQ(kept.size(), 1u) << "kill " << i << ": the cut capture is not kept";
            }
            cut_captures += acks > 0;
            continue;
        }
        // Only ever the whole job, once: a copy the kill cut off at the printer is taken back.
        EXPECT_EQ(out, whole) << "kill " << i << " after " << acks << ":\n" << out;
        // Printed and recorded: a further restart prints nothing.
        start();
        EXPECT_TRUE(eng->queue(1).empty());
        eng->stop();
        eng.reset();
        EXPECT_EQ(printed(), out) << "kill " << i << ": printed again";
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("cut_captures", cut_captures);
    cut_prints = static_cast<int>(log_with("taken back from").size());
    RecordProperty("cut_prints", cut_prints);
}

// Two captures into an initiated file, then its terminate: each capture either is in the file
// whole or is kept as a file of its own (cut off before its end), whatever moment the kill
// comes; one whose end was confirmed is in it.
class initiated_crash : public spool_test {
protected:
    static constexpr int captures = 2;
    static std::string capture_text(int k) {
        std::string out;
        for (int i = 0; i < chunks; ++i) out += "capture " + std::to_string(k) + " " + chunk(i);
        return out;
    }
    // The acknowledgements of a child that is killed after delay ('i' initiated, 'a'+k a chunk
    // of capture k, 'A'+k its end, 't' terminated, 'd' printed); all of them when never killed.
    std::string killed_after(std::chrono::microseconds delay, std::chrono::microseconds* ran = nullptr) {
        int pipe_fd[2];
        if (pipe(pipe_fd) != 0) return "?";
        pid_t child = fork();
        if (child == 0) {
            close(pipe_fd[0]);
            auto say = [&](char c) {
                if (write(pipe_fd[1], &c, 1) != 1) _exit(2);
            };
            std::string error;
            auto e = engine::open(cfg, error);
            if (!e) _exit(2);
            say('r');
            bytes init = block_of({.code = 0, .name = "BOTH.PRN", .flags = 0x04, .days = 0xFF});
            if (e->request(ws1, init) != 0) _exit(2);
            say('i');
            for (int k = 0; k < captures; ++k) {
                std::uint64_t id = 0;
                if (e->capture_open(ws1, id) != 0) _exit(2);
                for (int i = 0; i < chunks; ++i) {
                    if (e->capture_write(id, to_bytes("capture " + std::to_string(k) + " " + chunk(i))) != 0) _exit(2);
                    say(static_cast<char>('a' + k));
                }
                if (e->capture_end(id) != 0) _exit(2);
                say(static_cast<char>('A' + k));
            }
            bytes term = block_of({.code = 2});
            if (e->request(ws1, term) != 0) _exit(2);
            say('t');
            while (!e->queue(1).empty()) usleep(1000);
            say('d');
            for (;;) pause();
        }
        close(pipe_fd[1]);
        std::string acks;
        char c = 0;
        if (read(pipe_fd[0], &c, 1) == 1) {
            auto t0 = std::chrono::steady_clock::now();
            if (ran) {
                while (acks.find('d') == std::string::npos && read(pipe_fd[0], &c, 1) == 1) acks += c;
                *ran = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
            } else {
                timespec wait{static_cast<time_t>(delay.count() / 1000000), static_cast<long>(delay.count() % 1000000) * 1000};
                pollfd none{-1, 0, 0};
                ppoll(&none, 1, &wait, nullptr);
            }
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        fcntl(pipe_fd[0], F_SETFL, O_NONBLOCK);
        while (read(pipe_fd[0], &c, 1) == 1) acks += c;
        close(pipe_fd[0]);
        return acks;
    }
};

TEST_F(initiated_crash, each_capture_is_in_the_file_whole_or_kept_whatever_moment_the_kill_comes) {
    std::string whole;
    for (int k = 0; k < captures; ++k) whole += capture_text(k);
    whole += "\x0C";
    std::chrono::microseconds run{};
    ASSERT_NE(killed_after({}, &run).find('d'), std::string::npos) << "an unkilled run prints its file";
    ASSERT_EQ(printed(), whole);

    std::mt19937 rng(7);
    std::uniform_int_distribution<long> at(0, run.count());
    int killed = 0, unconfirmed_ends_in = 0;
    for (int i = 0; i < 24; ++i) {
        std::filesystem::remove_all(tree.path("spool"));
        tree.write_file("lpt1.out", "");
        const std::string acks = killed_after(std::chrono::microseconds(at(rng)));
        if (acks.find('d') != std::string::npos) continue;  // printed before the kill came
        ++killed;
        auto acked = [&](char c) { return acks.find(c) != std::string::npos; };
        start();
        // Still initiated unless its terminate came: terminated now, with whatever went in.
        if (!acked('t')) {
            ASSERT_EQ(send({.code = 2}), 0) << "kill " << i;
        }
        ASSERT_TRUE(eventually([&] { return eng->queue(1).empty(); })) << "kill " << i;
        const auto kept = files(ws1);
        eng->stop();
        eng.reset();
        std::string out = printed();
        // The captures that went in, whole and in order, once.
        int in = -1;
        for (int n = captures; n >= 0 && in < 0; --n) {
            std::string want;
            for (int k = 0; k < n; ++k) want += capture_text(k);
            if (n > 0) want += "\x0C";
            if (out == want) in = n;
        }
        ASSERT_GE(in, 0) << "kill " << i << " after \"" << acks << "\": torn or glued:\n" << out;
        for (int k = 0; k < captures; ++k) {
            if (acked(static_cast<char>('A' + k))) {
                EXPECT_GT(in, k) << "kill " << i << ": confirmed capture " << k << " lost";
            }
        }
        // The capture in flight at the kill and not in the file is kept, unprinted.
        const bool in_flight_had_data = in < captures && acked(static_cast<char>('a' + in));
        const std::size_t files_there = kept.size() - (in > 0 ? 1u : 0u);
        if (in_flight_had_data) {
            EXPECT_EQ(files_there, 1u) << "kill " << i << ": capture " << in << " not kept";
        }
        EXPECT_LE(files_there, 1u) << "kill " << i;
        unconfirmed_ends_in += !acked('t') && in > 0 && !acked(static_cast<char>('A' + in - 1));
    }
    EXPECT_GT(killed, 0);
    RecordProperty("kills", killed);
    RecordProperty("unconfirmed_ends_in", unconfirmed_ends_in);
}

}  // namespace
}  // namespace velna::spool::testing
