// Operator answers longer than one frame holds, from an engine that lists thousands of jobs
// and notices: cut, the JSON still valid and counting what it left out, the lines at a line's
// end; the notices keep the newest.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "velna/base/operator_json.h"
#include "velna/node/node_state.h"
#include "velna/operator/operator_answers.h"
#include "velna/operator/spool_json.h"
#include "velna/print/spool_service.h"

namespace {

using nlohmann::json;
namespace vw = platform::velna_wire;

// An engine whose queue and notices are whatever the test puts there.
class listing_engine : public velna::spool::engine {
  public:
    std::vector<velna::spool::job_view> jobs;
    std::vector<velna::spool::notice> notes;

    std::uint16_t request(const velna::spool::origin&, std::vector<std::uint8_t>&) override {
        return 0;
    }
    std::uint16_t capture_open(const velna::spool::origin&, std::uint64_t&) override { return 0; }
    std::uint16_t capture_write(std::uint64_t, std::span<const std::uint8_t>) override { return 0; }
    std::uint16_t capture_end(std::uint64_t) override { return 0; }
    void capture_cut(std::uint64_t) override {}
    std::vector<velna::spool::job_view> queue(int, std::uint16_t* error) override {
        if (error) *error = 0;
        return jobs;
    }
    std::uint16_t answer(std::uint16_t) override { return 0; }
    std::uint16_t release(std::uint16_t) override { return 0; }
    std::uint16_t cancel(std::uint16_t, int, const std::string&) override { return 0; }
    std::vector<velna::spool::notice> notices(const std::string&, std::uint16_t* error) override {
        if (error) *error = 0;
        return notes;
    }
    std::vector<velna::spool::printer_view> printers() override {
        velna::spool::printer_view p;
        p.sink = "file:lpt1.out";
        p.state = "printing";
        p.job = 1;
        return {p};
    }
    std::string health() override { return "ok"; }
    void stop() override {}
};

struct long_answers : ::testing::Test {
    static constexpr int many = 3000;
    std::unique_ptr<velna::node_state> node;
    listing_engine* engine = nullptr;

    void SetUp() override {
        velna::profile p;
        p.node_id = "SERVER1";
        p.superstation = true;
        p.printers[1] = "file:lpt1.out";
        node = std::make_unique<velna::node_state>(p);
        auto e = std::make_unique<listing_engine>();
        engine = e.get();
        for (int i = 1; i <= many; ++i) {
            std::string name = "J" + std::to_string(i);
            name.resize(8, ' ');
            engine->jobs.push_back({static_cast<std::uint16_t>(i), 1, i - 1,
                                    i == 1 ? "printing" : "waiting", "ALICE", "WS1", name + ".PRN",
                                    100, "1989-01-05 10:00:00"});
            engine->notes.push_back({static_cast<std::uint16_t>(i), 4, "ALICE", name + ".PRN", 1,
                                     "1989-01-05 10:00:00"});
        }
        node->spool = std::move(e);
    }
    vw::operator_answer ask(vw::operator_op op, bool as_json) {
        vw::operator_request q;
        q.op = op;
        q.json = as_json;
        return velna::operator_here(*node, "WS1", q);
    }
};

TEST_F(long_answers, ALongQueueIsCutIntoValidJsonThatCountsWhatItLeftOut) {
    auto a = ask(vw::operator_op::queue, true);
    ASSERT_EQ(a.error, 0);
    EXPECT_LE(a.text.size(), velna::operator_text_cap);
    json q = json::parse(a.text);
    ASSERT_EQ(q.size(), 1u);
    const json& jobs = q[0]["jobs"];
    ASSERT_GT(jobs.size(), 50u);
    EXPECT_EQ(jobs.size() + q[0]["jobs_left_out"].get<std::size_t>(), std::size_t{many});
    EXPECT_EQ(jobs[0]["job"], 1) << "the printing job and the next in order stay";
    EXPECT_EQ(jobs.back()["job"], jobs.size());
    EXPECT_EQ(jobs[1]["name"], "J2.PRN");

    // Several superstations' answers joined are cut again, the same way.
    std::vector<velna::json_part> parts = {
        {"SERVER1", a},
        {"SERVER2", a},
        {"SERVER3", {0x3EFF, "SERVER3: refused the link: not listed"}}};
    std::string joined = velna::joined_json(vw::operator_op::queue, parts);
    EXPECT_LE(joined.size(), velna::operator_text_cap);
    json all = json::parse(joined);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]["jobs"].size() + all[0]["jobs_left_out"].get<std::size_t>(),
              std::size_t{many});
    EXPECT_EQ(all[1]["jobs"].size() + all[1]["jobs_left_out"].get<std::size_t>(),
              std::size_t{many});
    EXPECT_EQ(
        all[2],
        json::parse(R"({"node":"SERVER3","code":"3Eh","error":"refused the link: not listed"})"));

    auto lines = ask(vw::operator_op::queue, false);
    EXPECT_LE(lines.text.size(), velna::operator_text_cap);
    EXPECT_TRUE(lines.text.ends_with(" more)\n")) << lines.text.substr(lines.text.size() - 80);
}

TEST_F(long_answers, NoticesThatDoNotFitKeepTheNewest) {
    auto a = ask(vw::operator_op::notices, true);
    ASSERT_EQ(a.error, 0);
    EXPECT_LE(a.text.size(), velna::operator_text_cap);
    json n = json::parse(a.text);
    const json& shown = n["notices"];
    ASSERT_GT(shown.size(), 50u);
    EXPECT_EQ(shown.size() + n["notices_left_out"].get<std::size_t>(), std::size_t{many});
    EXPECT_EQ(shown.back()["job"], many);
    EXPECT_EQ(shown.back()["event"], "printed");

    auto lines = ask(vw::operator_op::notices, false);
    EXPECT_LE(lines.text.size(), velna::operator_text_cap);
    EXPECT_TRUE(lines.text.starts_with("(")) << lines.text.substr(0, 80);
    EXPECT_NE(lines.text.find(" earlier left out)\n"), std::string::npos);
    EXPECT_NE(lines.text.find("job " + std::to_string(many) + " J" + std::to_string(many)),
              std::string::npos);
}

TEST(OperatorJson, NamesAndTimesAsScriptsReadThem) {
    const struct {
        std::string shown, compact;
    } names[] = {
        {"REPORT  .PRN", "REPORT.PRN"}, {"PRNT--01    ", "PRNT--01"}, {"A       .B  ", "A.B"}};
    for (const auto& c : names) EXPECT_EQ(velna::compact_name(c.shown), c.compact) << c.shown;
    EXPECT_EQ(velna::iso_time("1989-01-05 10:00:07"), "1989-01-05T10:00:07");
    EXPECT_TRUE(velna::iso_time("").is_null());
}

TEST(OperatorJson, AnArrayOfTooManyObjectsEndsWithTheirCount) {
    json many = json::array();
    for (int i = 0; i < 1000; ++i) many.push_back({{"check", std::string(100, 'x')}});
    std::string text = velna::fitted_dump(many, 4096, {nullptr, nullptr, false, [](std::size_t n) {
                                                           return json{{"left_out", n}};
                                                       }});
    EXPECT_LE(text.size(), 4096u);
    json back = json::parse(text);
    EXPECT_EQ(back.size() - 1 + back.back()["left_out"].get<std::size_t>(), 1000u);
}

}  // namespace
