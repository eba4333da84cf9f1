// Meetings booked while other nodes book: every attendee's day is held from the check of its
// lines to the last write, the days taken in one order, so one meeting gets everyone free and
// the others find them busy; a day held elsewhere is waited for a little, then left out.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>

#include "meeting_keys.h"

namespace vncal::testing {
namespace {

const std::vector<std::string> four = {"ALICE", "BOB", "CAROL", "DAVE"};

// The schedulers' processes wait at "recorded as shown ?" until every one of them is there,
// then all answer at once.
struct barrier {
    int ready[2] = {-1, -1};
    int go[2] = {-1, -1};
    barrier() {
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(go), 0);
    }
    ~barrier() {
        for (int fd : {ready[0], ready[1], go[0], go[1]})
            if (fd >= 0) close(fd);
    }
    // In a scheduler's process.
    void child_side() {
        close(ready[0]);
        close(go[1]);
        ready[0] = go[1] = -1;
    }
    void arrive_and_wait() {
        char c = 'r';
        if (write(ready[1], &c, 1) != 1) _exit(3);
        if (read(go[0], &c, 1) != 0) _exit(3);  // the end of go releases everyone
    }
    // In the test: true once count have arrived (then they are released), false when one of
    // them ended first or none came for a long time.
    bool release_when_all(int count) {
        close(ready[1]);
        close(go[0]);
        ready[1] = go[0] = -1;
        for (int arrived = 0; arrived < count; ++arrived) {
            pollfd p{ready[0], POLLIN, 0};
            char c = 0;
            if (poll(&p, 1, 20000) != 1 || read(ready[0], &c, 1) != 1) return false;
        }
        close(go[1]);
        go[1] = -1;
        return true;
    }
};

enum outcome { whole_meeting = 10, not_recorded = 20, anything_else = 30 };

// What the scheduler's screen says after Y: the meeting of all four, or not recorded.
int outcome_of(const node& n) {
    if (n.row_trimmed(1) == "Meeting not recorded" && n.row(0).substr(0, 7) == "  Setup")
        return not_recorded;
    if (n.row(0).substr(0, 32 + n.me.size()) != "Display of meeting scheduled by " + n.me)
        return anything_else;
    if (n.row_trimmed(1) != "") return anything_else;
    std::vector<std::string> attending;
    for (int row = 5; row < 24; ++row)
        if (n.row(row).substr(9, 27) == "scheduled to attend meeting")
            attending.push_back(n.row(row).substr(0, n.row(row).find(' ')));
    std::sort(attending.begin(), attending.end());
    if (attending != four) return anything_else;
    return whole_meeting;
}

struct MeetingRaceTest : VncalTest {
    MeetingRaceTest() {
        for (const char* user : {"DAVE", "ERIN", "FRANK"})
            std::filesystem::create_directories(tree.drive('C') / "calendar" / user);
    }

    // A node of its own, in a process of its own, that sets up the meeting of the four (named
    // in an order of its own), waits at the question for the others and answers Y; it ends
    // with the outcome on its screen.
    pid_t scheduler(const std::string& user, const std::vector<std::string>& names,
                    std::chrono::seconds advance, const cal::master_record& master,
                    std::string_view date, std::string_view time, barrier& b) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        b.child_side();
        auto n = make_node(user);
        n->advance = advance;
        n->press({key::f2});
        fill_meeting(*n, date, time, "1:00", {names[0], names[1], names[2], names[3]});
        n->press({key::esc});
        setup_field(*n, date_tab, date);  // F1 reads the date as typed, not as Esc showed it
        n->press({key::f1});
        n->then([&] { b.arrive_and_wait(); });
        n->type("y");
        int result = anything_else;
        n->then([&] {
            result = outcome_of(*n);
            if (result == anything_else) std::cerr << user << " saw:\n" << n->screen_text();
        });
        n->press({key::f4});
        n->run(master);
        _exit(result);
    }
};

TEST_F(MeetingRaceTest, ThreeSchedulersAtOnceOneWholeMeeting) {
    cal::master_record master27 = master88;
    write_master(2027, master27);
    struct clock_case {
        std::chrono::seconds advance;  // from Wednesday 15 June 1988 10:00
        const cal::master_record& master;
        std::string typed_date, file_date;
    } clocks[] = {
        {std::chrono::seconds(0), master88, "6/16", "19880616"},
        {std::chrono::seconds(1216684800), master27, "1/5", "20270105"},  // Monday 4 January 2027
    };
    const std::vector<std::string> schedulers = {"ERIN", "FRANK", "CLERK"};
    const std::vector<std::string> orders[] = {
        four, {"DAVE", "CAROL", "BOB", "ALICE"}, {"CAROL", "ALICE", "DAVE", "BOB"}};
    for (const auto& clock : clocks) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(clock.file_date + " round " + std::to_string(round));
            const std::string at = std::to_string(9 + round) + ":00";
            barrier b;
            std::vector<pid_t> pids;
            for (std::size_t i = 0; i < schedulers.size(); ++i)
                pids.push_back(scheduler(schedulers[i], orders[i], clock.advance, clock.master,
                                         clock.typed_date, at, b));
            const bool met = b.release_when_all(static_cast<int>(pids.size()));
            if (!met)
                for (pid_t pid : pids) kill(pid, SIGKILL);
            std::map<int, std::vector<std::string>> outcomes;
            for (std::size_t i = 0; i < pids.size(); ++i) {
                int status = 0;
                ASSERT_EQ(waitpid(pids[i], &status, 0), pids[i]);
                outcomes[WIFEXITED(status) ? WEXITSTATUS(status) : -1].push_back(schedulers[i]);
            }
            ASSERT_TRUE(met) << "a scheduler ended before the question";
            ASSERT_EQ(outcomes[whole_meeting].size(), 1u);
            EXPECT_EQ(outcomes[not_recorded].size(), 2u);
            // Both lines of the hour, in every attendee's day, are the winner's meeting.
            const std::string winner = outcomes[whole_meeting][0];
            for (const auto& attendee : four)
                for (int line = 3 + 2 * round; line <= 4 + 2 * round; ++line) {
                    const auto rec = record(attendee, clock.file_date, line);
                    EXPECT_EQ(rec.line_state, 'U') << attendee << " line " << line;
                    EXPECT_EQ(rec.line_kind, 'M') << attendee << " line " << line;
                    EXPECT_EQ(rec.stamp_user, cal::fixed_text<8>(winner))
                        << attendee << " line " << line;
                }
        }
    }
}

// BOB's day is held for a moment by another node, CAROL's for longer than the wait: BOB is
// waited for and booked, CAROL left out and named, "Please Wait" showing meanwhile.
TEST_F(VncalTest, BookingWaitsALittleForADayHeldElsewhere) {
    write_day("BOB", "19880616", {});
    write_day("CAROL", "19880616", {});
    platform::dos_services other{config()};
    int bob_held = -1, carol_held = -1, waits = 0;
    auto n = make_node("ALICE");
    n->press({key::f2});
    fill_meeting(*n, "6/16", "9:00", "1:00", {"CAROL", "BOB"});
    n->press({key::esc});
    n->then([&] {
        EXPECT_EQ(n->row(5).substr(9, 21), "available for meeting") << n->screen_text();
        bob_held = other.open("C:\\calendar\\BOB\\19880616.ACT", 0);
        carol_held = other.open("C:\\calendar\\CAROL\\19880616.ACT", 0);
        n->p->files.schedule_retry.pause = std::chrono::milliseconds(1);
        n->p->files.schedule_retry.between_tries = [&] {
            ++waits;
            EXPECT_EQ(n->row_trimmed(1), "Please Wait");
            if (bob_held > 0) other.close(bob_held);
            bob_held = 0;
        };
    });
    n->press({key::f1});
    n->type("y");
    n->then([&] {
        EXPECT_EQ(n->row_trimmed(1), "Not scheduled: CAROL") << n->screen_text();
        EXPECT_EQ(n->row(5).substr(0, 36), "BOB      scheduled to attend meeting");
    });
    n->press({key::f4});
    EXPECT_EQ(n->run(master88), 0);
    ASSERT_GT(carol_held, 0);
    other.close(carol_held);
    EXPECT_EQ(waits, 1 + 10) << "one for BOB, the ten retries for CAROL";
    EXPECT_EQ(record("BOB", "19880616", 3).line_kind, 'M');
    EXPECT_EQ(record("CAROL", "19880616", 3).line_state, ' ');
}

}  // namespace
}  // namespace vncal::testing
