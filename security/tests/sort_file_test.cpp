// The sort of an open file on disk: the sorted file takes the original's place and handle, and a
// sort cut off at any step leaves the original whole.
#include <filesystem>
#include <functional>

#include "security/ask_path.h"
#include "security/sort.h"
#include "security/sort_io.h"
#include "security/sort_order.h"
#include "sort_records.h"
#include "view_fixture.h"

namespace security::testing {
namespace {

class sort_file : public screen_run {
protected:
    void open_file(const image& img) {
        screen_run::open_file(img);
        s().dos().set_attributes("C:\\SEC.DAT", platform::dos_attr::hidden | platform::dos_attr::archive);
        p.modified = true;
    }
    std::vector<std::string> names_in_drive() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(tree_.drive('C')))
            names.push_back(e.path().filename().string());
        return names;
    }
};

image sample() {
    std::mt19937 rng(7);
    image img = random_image(rng, 40, false);  // about 2.5 blocks
    return img;
}

TEST_F(sort_file, replaces_the_file_and_goes_on_with_the_new_handle_at_its_end) {
    image img = sample();
    open_file(img);
    int old_handle = p.open_handle;
    ASSERT_TRUE(sort_security_file(p));

    image sorted = sorted_image(img);
    EXPECT_EQ(on_disk(), sorted);
    EXPECT_EQ(names_in_drive(), std::vector<std::string>{"SEC.DAT"});
    EXPECT_EQ(s().row_trimmed(console::message_row).find("Sorting - Please wait") != std::string::npos, true);
    EXPECT_EQ(s().dos().get_attributes("C:\\SEC.DAT") & 0x22, 0x22);
    EXPECT_EQ(p.header.file_section, 34u);

    // The old handle is gone; the new one is the file, at its end, and holds its lock.
    EXPECT_NE(p.open_handle, old_handle);
    EXPECT_LT(s().files().dos_close(old_handle), 0);
    EXPECT_EQ(p.files.dos_seek(p.open_handle, 0, 1), static_cast<long>(sorted.size()));
    ASSERT_TRUE(append_record(p.files, p.open_handle, encode(user_record("NEW"))));
    EXPECT_EQ(on_disk().size(), sorted.size() + 34);
    platform::dos_services other(tree_.config());
    EXPECT_EQ(other.open("C:\\SEC.DAT", 2), -platform::dos_error::sharing_violation);
}

TEST_F(sort_file, a_file_of_only_the_header_stays_as_it_was) {
    open_file(header_image());
    ASSERT_TRUE(sort_security_file(p));
    EXPECT_EQ(on_disk(), header_image());
}

// Fails the nth operation the sort makes, after checking what is on disk at that moment, which
// is what a crash there would leave: the original until the sorted file is installed.
class failing_ops : public sort_file_ops {
public:
    failing_ops(console::dos_files& files, int fail_at, std::function<void(bool installed)> check)
        : sort_file_ops(files), fail_at_(fail_at), check_(std::move(check)) {}

    int create_replacement(std::string_view t) override {
        return step() ? sort_file_ops::create_replacement(t) : -platform::dos_error::access_denied;
    }
    long seek(int h, long o, int w) override { return step() ? sort_file_ops::seek(h, o, w) : -1; }
    long read(int h, std::uint8_t* b, std::size_t n) override {
        return step() ? sort_file_ops::read(h, b, n) : -platform::dos_error::access_denied;
    }
    long write(int h, std::uint8_t* b, std::size_t n) override {
        if (step()) return sort_file_ops::write(h, b, n);
        // A full disk: part of the block is written.
        return sort_file_ops::write(h, b, n / 2);
    }
    int install_replacement(int h, std::string_view t) override {
        if (!step()) return -platform::dos_error::access_denied;
        int r = sort_file_ops::install_replacement(h, t);
        installed_ = r >= 0;
        return r;
    }
    bool reached() const { return failed_; }

private:
    bool step() {
        if (steps_++ != fail_at_) return true;
        check_(installed_);
        failed_ = true;
        return false;
    }
    int fail_at_;
    int steps_ = 0;
    bool failed_ = false;
    bool installed_ = false;
    std::function<void(bool)> check_;
};

TEST_F(sort_file, cut_off_at_any_step_leaves_the_original_verifying_with_every_record) {
    const image img = sample();
    bool completed = false;
    for (int n = 0; !completed && n < 100; ++n) {
        SCOPED_TRACE("failing step " + std::to_string(n));
        if (p.open_handle > 0) p.files.dos_close(p.open_handle);
        open_file(img);
        s().press(k::enter);  // for the message's key
        const std::size_t keys = s().keys_left();
        const int handle = p.open_handle;
        failing_ops ops(p.files, n, [&](bool installed) {
            EXPECT_EQ(on_disk(), installed ? sorted_image(img) : img);
        });
        bool sorted = sort_security_file(p, ops);
        if (sorted) {
            // Only what follows the installation failed, or nothing did.
            EXPECT_EQ(on_disk(), sorted_image(img));
            EXPECT_EQ(s().keys_left(), keys);
            completed = !ops.reached();
            continue;
        }
        EXPECT_EQ(on_disk(), img);
        EXPECT_EQ(names_in_drive(), std::vector<std::string>{"SEC.DAT"});
        EXPECT_NE(s().row(console::message_row).find("Error on sort file create - strike any key"),
                  std::string::npos);
        EXPECT_EQ(s().keys_left(), keys - 1);

        // The file is still open on its old handle, at its end, and verifies with every record.
        EXPECT_EQ(p.open_handle, handle);
        EXPECT_EQ(p.files.dos_seek(handle, 0, 1), static_cast<long>(img.size()));
        sec_header h;
        password_bytes pw{'S', 'E', 'C', 'R', 'E', 'T'};
        EXPECT_EQ(verify(p.files, handle, pw, h), verify_result::ok);
        record_scan scan(p.files, handle);
        scanned_record r;
        long records = 0;
        while (scan.next(r)) ++records;
        EXPECT_EQ(records, 40);
    }
    EXPECT_TRUE(completed);
}

}  // namespace
}  // namespace security::testing

namespace security::testing {
namespace {

// The whole program: records defined through the screens, sorted on the way out.
TEST_F(sort_file, records_defined_then_f4_leave_the_file_sorted) {
    press({k::f1});
    enter("C:\\SEC.DAT");
    enter("PW");
    press({k::f8});
    enter("C:\\A\\");
    for (int i = 0; i < 6; ++i) press({k::enter});
    press({k::f5, k::f7});
    enter("C:\\B.TXT");
    for (int i = 0; i < 6; ++i) press({k::enter});
    press({k::f5, k::f9});
    enter("BOB");
    enter("PW");
    for (int i = 0; i < 3; ++i) press({k::enter});
    press({k::f5, k::f5, k::f4});
    EXPECT_EQ(run_vnsecu(s().machine()), 2);
    image sorted = on_disk();
    ASSERT_EQ(sorted.size(), 34u + 80 + 80 + 34);
    EXPECT_EQ(sorted[34], kind::file);
    EXPECT_EQ(sorted[114], kind::directory);
    EXPECT_EQ(sorted[194], kind::password);
    sec_header h = decode_header(std::span<const std::uint8_t, header_size>(sorted.data(), header_size));
    EXPECT_EQ(h.file_section, 34u);
    EXPECT_EQ(h.dir_section, 114u);
    EXPECT_EQ(h.password_section, 194u);
    EXPECT_EQ(s().dos().get_attributes("C:\\SEC.DAT") & 0x22, 0x22);
}

}  // namespace
}  // namespace security::testing
