// The passwords of [logins] read again when their files change (or on SIGHUP): a corrected file
// is what the next login uses, a file that cannot be read again keeps the password before, and
// the node hears of each change so that it can drop connections logged in with the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "velna/peer/login_password.h"
#include "velna/testing/lan.h"

namespace {

struct password_files : ::testing::Test {
    velna::testing::scratch_dir dir;
    platform::dos_clock clock{""};
    velna::login_passwords passwords;
    int changes = 0;

    void write(const std::string& text, mode_t mode = 0600) {
        dir.write("s1.pw", text);
        ASSERT_EQ(::chmod(dir.path("s1.pw").c_str(), mode), 0);
        // A new time, as an edit gives, even within the clock's resolution.
        static long step = 0;
        struct utimbuf t {
            1000 + ++step, 1000 + step
        };
        ASSERT_EQ(::utime(dir.path("s1.pw").c_str(), &t), 0);
    }
    void SetUp() override {
        write("wrong\n");
        std::string error;
        ASSERT_TRUE(passwords.load({{"S1", dir.path("s1.pw")}}, "WS1", clock, error)) << error;
        passwords.watch(std::chrono::hours(1), [this] { ++changes; });  // read again by hand below
    }
};

TEST_F(password_files, ACorrectedFileIsReadAgainAndTheNodeIsTold) {
    EXPECT_EQ(passwords.at("S1").text, "wrong");
    EXPECT_EQ(passwords.at("S2").text, "") << "none for a superstation [logins] does not name";
    EXPECT_TRUE(passwords.source("S1").starts_with(dir.path("s1.pw") + ", read "))
        << passwords.source("S1");
    EXPECT_EQ(passwords.source("S1").find("wrong"), std::string::npos);

    passwords.read_again(false);
    EXPECT_EQ(changes, 0) << "an unchanged file is not read again";

    write("right\n");
    passwords.read_again(false);
    EXPECT_EQ(passwords.at("S1").text, "right");
    EXPECT_EQ(changes, 1);

    // A file that others may read is refused again as at start: the password before stays.
    write("leaked\n", 0644);
    passwords.read_again(false);
    EXPECT_EQ(passwords.at("S1").text, "right");
    EXPECT_EQ(changes, 1);

    // SIGHUP reads every file, changed or not.
    ASSERT_EQ(::chmod(dir.path("s1.pw").c_str(), 0600), 0);
    passwords.read_again(true);
    EXPECT_EQ(passwords.at("S1").text, "leaked");
    EXPECT_EQ(changes, 2);
}

}  // namespace
