// A node's identity: the text its peers pin, and the key file it comes from.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>

#include "velna/base/identity_text.h"
#include "velna/testing/lan.h"

namespace {

using velna::identity_digest;
using velna::testing::run_program;
using velna::testing::scratch_dir;

identity_digest random_digest() {
    if (sodium_init() < 0) ADD_FAILURE() << "libsodium did not start";
    identity_digest d{};
    randombytes_buf(d.data(), d.size());
    return d;
}

TEST(VelnaIdentityText, ReadsBackWhatItWrites) {
    for (int i = 0; i < 200; ++i) {
        identity_digest d = random_digest();
        std::string text = velna::identity_text(d);
        ASSERT_EQ(text.size(), 41u) << text;  // six groups of six, five dashes
        std::string lower, bare;
        for (char c : text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (c != '-') bare += c;
        }
        for (const std::string& form : {text, lower, bare, " " + bare.substr(0, 18) + " " + bare.substr(18)}) {
            identity_digest back{};
            std::string error;
            ASSERT_TRUE(velna::parse_identity(form, back, error)) << form << ": " << error;
            EXPECT_TRUE(velna::same_identity(back, d)) << form;
        }
    }
}

// Every character mistyped as any other is caught by its group's check character.
TEST(VelnaIdentityText, AMistypedCharacterIsRefused) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
    std::string text = velna::identity_text(random_digest());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '-') continue;
        for (char c : alphabet) {
            if (c == text[at]) continue;
            std::string typo = text;
            typo[at] = c;
            identity_digest d{};
            std::string error;
            ASSERT_FALSE(velna::parse_identity(typo, d, error)) << typo;
            EXPECT_NE(error.find("mistyped"), std::string::npos) << error;
        }
    }
    const struct {
        std::string text;
        const char* said;
    } malformed[] = {
        {text.substr(0, 34), "characters where it has 36"},
        {text + "A", "characters where it has 36"},
        {"0" + text.substr(1), "'0' is not one of A-Z and 2-7"},
        {"", "0 characters"},
    };
    for (const auto& m : malformed) {
        identity_digest d{};
        std::string error;
        EXPECT_FALSE(velna::parse_identity(m.text, d, error)) << m.text;
        EXPECT_NE(error.find(m.said), std::string::npos) << m.text << ": " << error;
    }
}

TEST(VelnaIdentity, NewIdentityIsPrivatePrintedAndNeverOverwritten) {
    namespace fs = std::filesystem;
    scratch_dir dir;
    auto velnad = velna::testing::bin_path("velnad");
    auto made = run_program({velnad, "--new-identity", dir.path("ws1.id")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(fs::status(dir.path("ws1.id")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    identity_digest d{};
    std::string error;
    ASSERT_EQ(made.out.back(), '\n');
    std::string line = made.out.substr(0, made.out.size() - 1);
    EXPECT_TRUE(velna::parse_identity(line, d, error)) << made.out << error;
    std::string key = dir.read("ws1.id");
    EXPECT_EQ(made.out.find("PRIVATE"), std::string::npos) << "the private key is never printed";

    auto shown = run_program({velnad, "--show-identity", dir.path("ws1.id")});
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, made.out);

    auto again = run_program({velnad, "--new-identity", dir.path("ws1.id")});
    EXPECT_NE(again.status, 0);
    EXPECT_EQ(dir.read("ws1.id"), key);
    auto other = run_program({velnad, "--new-identity", dir.path("ws2.id")});
    EXPECT_NE(other.out, made.out) << "each identity is a key pair of its own";

    fs::permissions(dir.path("ws1.id"), fs::perms::others_read, fs::perm_options::add);
    auto open_file = run_program({velnad, "--show-identity", dir.path("ws1.id")});
    EXPECT_NE(open_file.status, 0);
    EXPECT_NE(open_file.err.find(dir.path("ws1.id") + " is readable by group or others"), std::string::npos)
        << open_file.err;
    EXPECT_EQ(open_file.out, "");
}

}  // namespace
