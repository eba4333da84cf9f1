#include <sys/wait.h>
#include <unistd.h>

#include "calendar/lib/cal_files.h"
#include "vncalmas_fixture.h"

namespace vncalmas::testing {
namespace {

TEST_F(VncalmasTest, StartUpChecks) {
    std::filesystem::create_directories(tree.drive('X') / "CALENDAR");
    tree.drive('Y');
    platform::dos_services dos{tree.config()};
    std::string dir;
    std::ostringstream msg;
    EXPECT_EQ(check_start({"c", "d"}, dos, msg, dir), status_usage);
    EXPECT_EQ(msg.str(),
              "Syntax is 'VNCALMAS [d]'\n\td is drive where the CALENDAR directory is located\n");
    msg.str("");
    EXPECT_EQ(check_start({}, dos, msg, dir), 0);
    EXPECT_EQ(dir, "C:\\calendar");
    EXPECT_EQ(check_start({"xyz"}, dos, msg, dir), 0);
    EXPECT_EQ(dir, "x:\\calendar");
    EXPECT_EQ(msg.str(), "");
    EXPECT_EQ(check_start({"y"}, dos, msg, dir), status_no_directory);
    EXPECT_EQ(msg.str(), " CALENDAR directory does not exist\n");
    msg.str("");
    EXPECT_EQ(check_start({"?"}, dos, msg, dir), status_no_directory);
}

// The tests below run at each of year_clocks.
struct Sharing : VncalmasAt {};
INSTANTIATE_TEST_SUITE_P(Clocks, Sharing, ::testing::ValuesIn(year_clocks), clock_name);

TEST_P(Sharing, UnreadableMasterEndsTheRun) {
    tree.write_file("drive_C/calendar/" + master_name(), "too short");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(out.str(), "Invalid device: I/O error (calendar error 6)\n");
}

// Another node shows the year: this one waits with a notice, then shows the form once the
// other lets go.
TEST_P(Sharing, WaitsWhileAnotherNodeHoldsTheYear) {
    cal::master_record rec;
    cal::set_master_defaults(rec);
    rec.retention_days = 12;
    write_master(year, rec);
    platform::dos_services other{tree.config()};
    int held = other.open("C:\\calendar\\" + master_name(), 2);
    ASSERT_GT(held, 0);
    std::string notice_row;
    int notices = 0;
    EXPECT_EQ(run({1ms, 1ms,
                   [&](const std::string&) {
                       ++notices;
                       notice_row = row(22);
                       other.close(held);
                   },
                   {}}),
              -1);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(notice_row, "Waiting: C:\\calendar\\" + master_name() + " is in use elsewhere");
    EXPECT_EQ(field(form.retention), " 12");
    EXPECT_EQ(row(22), "");
}

// A display that asks the test for each key, so the test can act while the form waits.
struct probing_display : platform::display_backend {
    std::function<std::uint16_t()> next_key;
    std::function<bool()> ready = [] { return false; };
    void beep() override {}
    std::optional<std::uint16_t> wait_key(const platform::video&, int) override { return next_key(); }
    bool key_ready(const platform::video&) override { return ready(); }
};

// A terminal that hangs up while the year is awaited ends the run instead of a wait for ever.
TEST_P(Sharing, HangUpWhileWaitingForTheYearEndsTheRun) {
    write_master(year, [] {
        cal::master_record rec;
        cal::set_master_defaults(rec);
        return rec;
    }());
    platform::dos_services other{tree.config()};
    int held = other.open("C:\\calendar\\" + master_name(), 2);
    ASSERT_GT(held, 0);
    auto display = std::make_unique<probing_display>();
    int checks = 0;
    display->ready = [&] {
        if (++checks == 3) throw platform::input_closed("hung up");
        return false;
    };
    display->next_key = [] { return key::f4; };
    console::session machine(std::move(display),
                             std::make_unique<platform::dos_services>(tree.config(), now()), 3,
                             console::console_config{});
    EXPECT_THROW(run_vncalmas(machine, "C:\\calendar", out, {1ms, 0ms, {}, {}}), platform::input_closed);
    EXPECT_EQ(checks, 3);
    other.close(held);
}

// While VNCALMAS shows a year it holds that year's file: a reader on another node waits until
// VNCALMAS pages away, then gets it. The reader is a real second process.
TEST_P(Sharing, ShownYearHeldAgainstAReaderInAnotherProcess) {
    cal::master_record rec;
    cal::set_master_defaults(rec);
    rec.retention_days = 77;
    write_master(year, rec);

    auto display = std::make_unique<probing_display>();
    probing_display& probe = *display;
    console::session machine(std::move(display),
                             std::make_unique<platform::dos_services>(tree.config(), now()), 3,
                             console::console_config{});
    const auto config = tree.config();
    int waiting[2];
    ASSERT_EQ(pipe(waiting), 0);
    pid_t child = -1;
    int wait_number = 0;
    probe.next_key = [&]() -> std::uint16_t {
        ++wait_number;
        platform::dos_services other{config};
        if (wait_number == 1) {
            // This year on the screen: no other node may read it now.
            EXPECT_LT(other.open("C:\\calendar\\" + master_name(), 0), 0);
            child = fork();
            if (child == 0) {
                // The parent's descriptors, and the share locks they carry, stay behind; a
                // reader that never gets the file must not outlive the test.
                for (int fd = 3; fd < 1024; ++fd)
                    if (fd != waiting[1]) close(fd);
                alarm(20);
                platform::dos_services dos{config};
                console::dos_files files{dos};
                std::ostringstream child_out;
                cal::cal_files reader{files, child_out};
                reader.master_retry = {1ms, 1ms, [&](const std::string&) {
                                           char c = 'w';
                                           (void)!write(waiting[1], &c, 1);
                                       },
                                       {}};
                cal::master_record got;
                int rc = cal::master_load(reader, "C:\\calendar", cal::to_date8(day("0101")), got);
                _exit(rc == 0 && got.retention_days == 77 ? 0 : 1);
            }
            char c = 0;
            EXPECT_EQ(read(waiting[0], &c, 1), 1);  // the reader is waiting
            return key::pgdn;
        }
        // The next year on the screen, this one let go.
        EXPECT_LT(other.open("C:\\calendar\\" + master_name(1), 0), 0);
        int h = other.open("C:\\calendar\\" + master_name(), 0);
        EXPECT_GT(h, 0);
        other.close(h);
        return key::f4;
    };
    EXPECT_EQ(run_vncalmas(machine, "C:\\calendar", out, {1ms, 0ms, {}, {}}), 0);
    ASSERT_GT(child, 0);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(wait_number, 2);
    close(waiting[0]);
    close(waiting[1]);
}

}  // namespace
}  // namespace vncalmas::testing
