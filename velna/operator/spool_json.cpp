#include "velna/operator/spool_json.h"

#include <nlohmann/json.hpp>

#include "platform/link/velna_errors.h"
#include "velna/base/operator_json.h"
#include "velna/print/spool_service.h"

namespace velna {

using nlohmann::json;

namespace {

std::string port(int lpt) {
    return "LPT" + std::to_string(lpt);
}

json job_json(const spool::job_view& j) {
    bool spooled = !j.owner.empty();
    return {{"job", j.id},
            {"port", port(j.lpt)},
            {"position", j.position},
            {"state", j.state},
            {"user", spooled ? json(j.owner) : json(nullptr)},
            {"node", j.origin_node},
            {"name", spooled ? compact_name(j.name) : j.name},
            {"size", j.size},
            {"created", iso_time(j.created)}};
}

json printer_json(const std::string& node_id, int lpt, const spool::printer_view* p) {
    bool failing = p && p->state == "failing";
    bool busy = p && (failing || p->state == "printing");
    return {{"node", node_id},
            {"port", port(lpt)},
            {"sink", p ? json(p->sink) : json(nullptr)},
            {"state", p ? p->state : "unknown"},
            {"job", busy && p->job ? json(p->job) : json(nullptr)},
            {"error", failing ? json(p->error) : json(nullptr)},
            {"since", failing ? iso_time(p->since) : json(nullptr)},
            {"retry_in_s", failing ? json(p->retry_in_s) : json(nullptr)},
            {"jobs", json::array()},
            {"jobs_left_out", 0}};
}

const char* notice_event(const spool::notice& n) {
    switch (n.kind) {
        case 2:
            return "answer_required";
        case 4:
            return "printed";
        case 8:
            return "cut_off";
        case 16:
            return "lost";
        default:
            return "started";
    }
}

std::string fitted_queue(json& printers) {
    return fitted_dump(printers, operator_text_cap,
                       {"jobs", "jobs_left_out", false, [](std::size_t n) {
                            return json{{"printers_left_out", n}};
                        }});
}

std::string fitted_notices(json& sources) {
    return fitted_dump(sources, operator_text_cap,
                       {"notices", "notices_left_out", true, [](std::size_t n) {
                            return json{{"superstations_left_out", n}};
                        }});
}

}  // namespace

std::uint16_t queue_json(spool::engine& engine, const std::string& node_id,
                         const std::vector<int>& lpts, std::string& text) {
    json out = json::array();
    auto printers = engine.printers();
    for (int lpt : lpts) {
        std::uint16_t error = 0;
        auto jobs = engine.queue(lpt, &error);
        if (error) return error;
        const spool::printer_view* view = nullptr;
        for (const auto& p : printers)
            if (p.lpt == lpt) view = &p;
        json printer = printer_json(node_id, lpt, view);
        for (const auto& j : jobs) printer["jobs"].push_back(job_json(j));
        out.push_back(std::move(printer));
    }
    text = fitted_queue(out);
    return 0;
}

std::uint16_t notices_json(spool::engine& engine, const std::string& node_id,
                           const std::string& asker, std::string& text) {
    std::uint16_t error = 0;
    auto all = engine.notices(asker, &error);
    if (error) return error;
    json out = {{"node", node_id}, {"notices", json::array()}, {"notices_left_out", 0}};
    for (const auto& n : all)
        out["notices"].push_back({{"job", n.job ? json(n.job) : json(nullptr)},
                                  {"event", notice_event(n)},
                                  {"answered", n.kind == 2 && n.answered},
                                  {"user", n.user},
                                  {"name", compact_name(n.name)},
                                  {"port", port(n.lpt)},
                                  {"when", iso_time(n.when)}});
    json one = json::array({std::move(out)});
    fitted_notices(one);  // trims the notices to the answer's room
    // The superstation's own object, which the asking node puts in its array.
    text = one.at(0).dump();
    return 0;
}

std::string cancel_json(const std::string& node_id, std::uint16_t job) {
    return json{{"node", node_id}, {"job", job}, {"cancelled", true}}.dump();
}

std::string joined_json(platform::velna_wire::operator_op op, const std::vector<json_part>& parts) {
    bool queue = op == platform::velna_wire::operator_op::queue;
    json all = json::array();
    for (const auto& part : parts) {
        if (part.answer.error) {
            std::string why = part.answer.text;
            if (why.starts_with(part.node + ": ")) why.erase(0, part.node.size() + 2);
            all.push_back(unanswered(part.node, part.answer.error, why));
            continue;
        }
        json got = json::parse(part.answer.text, nullptr, false);
        bool fits = queue ? got.is_array() : got.is_object();
        if (!fits) {
            all.push_back(unanswered(part.node, platform::velna_errors::err_network,
                                     "its answer is not what velnad sends"));
            continue;
        }
        if (queue)
            for (auto& printer : got) all.push_back(std::move(printer));
        else
            all.push_back(std::move(got));
    }
    return queue ? fitted_queue(all) : fitted_notices(all);
}

}  // namespace velna
