// A LAN whose superstation applies a security file written with VNSECU's own file operations:
// SERVER1 shares C: and LPT1; CLERK logs in from WS1 with the right password, from WS2 (a node
// the record does not allow) with it too, from WS3 with a wrong one; TEMP at WS4 has no record.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/dos/dos_file.h"
#include "platform/dos/dos.h"
#include "security/rules/tests/rules_fixture.h"
#include "velna/base/profile.h"
#include "velna/node/node_state.h"
#include "velna/peer/identity.h"
#include "velna/peer/key.h"
#include "velna/testing/lan.h"
#include "tests/support/eventually.h"

namespace velna::testing {

// The file SECU.DAT in a folder of its own, changed as VNSECU changes it: records appended or
// rewritten through the coded writes, the default record in the header, the sort on closing.
class vnsecu_file {
public:
    explicit vnsecu_file(const std::string& folder) : dos_(config(folder)), files_(dos_), folder_(folder) {
        int h = files_.dos_create(path, platform::dos_attr::archive);
        EXPECT_GT(h, 0);
        EXPECT_TRUE(security::write_header(files_, h, security::new_header(password_)));
        files_.dos_close(h);
    }
    ~vnsecu_file() { release(); }
    std::string host_path() const { return folder_ + "/SECU.DAT"; }

    template <typename Record>
    long add(const Record& r) {
        int h = handle();
        long at = files_.dos_seek(h, 0, 2);
        EXPECT_TRUE(security::append_record(files_, h, security::encode(r)));
        done_with(h);
        return at;
    }
    template <typename Record>
    void rewrite(long at, const Record& r) {
        int h = handle();
        EXPECT_TRUE(security::rewrite_record(files_, h, at, security::encode(r)));
        done_with(h);
    }
    void set_defaults(const security::default_record& d) {
        int h = handle();
        security::sec_header header;
        EXPECT_TRUE(security::read_header(files_, h, header));
        header.defaults = d;
        EXPECT_TRUE(security::write_header(files_, h, header));
        done_with(h);
    }
    // VNSECU's session: the file open read-write from now until release().
    void hold() {
        if (held_ < 0) held_ = files_.dos_open(path, 2);
        EXPECT_GT(held_, 0);
    }
    void release() {
        if (held_ > 0) files_.dos_close(held_);
        held_ = -1;
    }
    // The sort VNSECU runs when it closes a changed file: a new file renamed over the old.
    void sort() {
        release();
        console::testing::headless_session s(config(folder_));
        security::vnsecu p(s.con(), s.files());
        std::copy(path.begin(), path.end(), p.path_buf.begin());
        p.password_buf = password_;
        p.open_handle = p.files.dos_open(path, 2);
        ASSERT_GT(p.open_handle, 0);
        p.modified = true;
        ASSERT_TRUE(security::sort_security_file(p));
        p.files.dos_close(p.open_handle);
    }

private:
    static constexpr std::string_view path = "C:\\SECU.DAT";
    static platform::dos_config config(const std::string& folder) {
        platform::dos_config c;
        c.drives['C'] = folder;
        c.cwd = folder;
        return c;
    }
    int handle() { return held_ > 0 ? held_ : files_.dos_open(path, 2); }
    void done_with(int h) {
        if (h != held_) files_.dos_close(h);
    }

    platform::dos_services dos_;
    console::dos_files files_;
    std::string folder_;
    security::password_bytes password_{'A', 'D', 'M', 'I', 'N'};
    int held_ = -1;
};

class security_lan : public ::testing::Test {
protected:
    lan net;
    std::unique_ptr<vnsecu_file> secu;
    // Offsets of the records a test changes.
    long clerk_at = 0, secret_at = 0;

    void SetUp() override {
        const auto& d = net.dir();
        for (const char* folder : {"secu", "c/PAYROLL", "c/SECRET", "c/GROUPED", "c/PUBLIC"})
            std::filesystem::create_directories(d.root() / folder);
        for (const char* file : {"c/PAYROLL/JUNE.DAT", "c/SECRET/PLAN.TXT", "c/GROUPED/G.TXT", "c/OWNED.TXT",
                                 "c/PUBLIC/P.TXT", "c/PRIVATE.DAT", "c/FREE.DAT"})
            d.write(file, std::string(file) + "\r\n");
        using security::testing::groups_of;
        using security::testing::path_entry;
        secu = std::make_unique<vnsecu_file>(d.path("secu"));
        security::default_record defaults;
        defaults.logoff_timeout = 5;
        secu->set_defaults(defaults);
        clerk_at = secu->add(security::testing::user_entry("CLERK", "PAY DAY", 10, groups_of({1}), "WS1"));
        secu->add(path_entry("C:\\PAYROLL\\", {5, 50, groups_of({1, 2})}));
        secret_at = secu->add(path_entry("C:\\SECRET\\", {90, 90, 0}));
        secu->add(path_entry("C:\\GROUPED\\", {0, 0, groups_of({3})}));
        secu->add(path_entry("C:\\OWNED.TXT", {0, 0, 0}, "BOSS"));
        secu->add(path_entry("C:\\PRIVATE.DAT", {0, 0, 0}, "", 0));
        secu->add(path_entry("C:\\FREE.DAT", {0, 0, 0}, "", 9));
        more_records();

        password_file("right.pw", "pay day\n");
        password_file("wrong.pw", "payday\n");
        node_options server;
        server.superstation = true;
        server.peers = {"WS1", "WS2", "WS3", "WS4"};
        server.node_extra = "spool_dir = \"spool\"\nsecurity_file = \"secu/SECU.DAT\"\nsecurity_check_ms = 100\n";
        server.tables = "[shares]\nC = \"c\"\n[printers]\nLPT1 = \"file:lpt1.out\"\n";
        net.start("SERVER1", server);
        start_workstation("WS1", "CLERK", "right.pw");
        start_workstation("WS2", "CLERK", "right.pw");
        start_workstation("WS3", "CLERK", "wrong.pw");
        start_workstation("WS4", "TEMP", "");
    }

    // Records and files a test adds before the superstation starts, after the fixture's own.
    virtual void more_records() {}

    void password_file(const std::string& name, const std::string& text) {
        net.dir().write(name, text);
        ASSERT_EQ(::chmod(net.dir().path(name).c_str(), 0600), 0);
    }

    void start_workstation(const std::string& id, const std::string& user, const std::string& pw) {
        node_options ws;
        ws.user = user;
        ws.peers = {"SERVER1"};
        ws.node_extra = "security_check_ms = 100\n";  // its password file looked at as often
        ws.tables = "[mounts]\nLPT1 = \"SERVER1\"\n[drives]\nF = { node = \"SERVER1\", share = \"C\", path = \"c\" }\n";
        if (!pw.empty()) ws.tables += "[logins]\nSERVER1 = \"" + pw + "\"\n";
        net.start(id, ws);
    }

    // A node in this process that proves itself as node id does, with its profile, identity
    // and key, and logs in at SERVER1 as user with password: the node itself, or a guesser
    // there.
    std::unique_ptr<node_state> node_like(const std::string& id, const std::string& user, const std::string& password) {
        profile p;
        std::string error;
        EXPECT_TRUE(load_profile(net.profile(id), p, error)) << error;
        p.user = user;
        auto n = std::make_unique<node_state>(std::move(p));
        n->identity = node_identity::load(n->prof.identity_file, error);
        EXPECT_TRUE(n->identity) << error;
        EXPECT_TRUE(load_key(n->prof.key_file, n->key, error)) << error;
        // As velnad has it: read from a file of its own.
        const std::string file = "guess-" + id + "-" + user + ".pw";
        net.dir().write(file, password + "\n");
        ::chmod(net.dir().path(file).c_str(), 0600);
        EXPECT_TRUE(n->passwords.load({{"SERVER1", net.dir().path(file)}}, id, n->clock, error)) << error;
        return n;
    }

    run_result run(const std::string& node, const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {bin_path(program)};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_program(argv, {{"VELNA_SOCKET", net.socket(node)}, {"VN_CLOCK", net.clock(node)}});
    }
    static constexpr const char* executed = "Your request has been executed";
    // The N request of VNSPOOL's command line: what it prints, executed or the refusal's text.
    std::string queue_file(const std::string& node, const std::string& path) {
        return run(node, "vnspool", {"LPT1,N," + path}).out;
    }
    // The node's view of its shared drives (F: at a workstation, C: at the superstation), as a
    // program of it opens files there; before_retry, when given, stands for the pause between
    // the tries of a locked condition.
    std::unique_ptr<platform::dos_services> drives_of(const std::string& node,
                                                      std::function<void(int)> before_retry = {}) {
        platform::dos_config c;
        c.cwd = net.dir().root().string();
        c.velna_socket = net.socket(node);
        c.before_retry = std::move(before_retry);
        platform::add_node_drives(c);
        return std::make_unique<platform::dos_services>(c);
    }
};

}  // namespace velna::testing
