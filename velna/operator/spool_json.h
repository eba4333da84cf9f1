// What a superstation's engine shows the operator's tool in JSON (each printer with its state
// and queue; one node's notices), and how a node joins the answers of its superstations. Every
// text fits one operator answer and stays valid JSON that counts what it left out. Field by
// field in velna(1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/link/velna_wire.h"
#include "velna/spool/engine.h"

namespace velna {

// An array with one object per printer of lpts: its state and its jobs, the printing one
// first. 0, or the error word of a failed look at the queue.
std::uint16_t queue_json(spool::engine& engine, const std::string& node_id,
                         const std::vector<int>& lpts, std::string& text);

// An object: this superstation's notices for asker, oldest first.
std::uint16_t notices_json(spool::engine& engine, const std::string& node_id,
                           const std::string& asker, std::string& text);

// An object: the job taken off the superstation's queue.
std::string cancel_json(const std::string& node_id, std::uint16_t job);

// One superstation's answer to a queue or notices request, as the asking node got it.
struct json_part {
    std::string node;
    platform::velna_wire::operator_answer answer;  // its text: JSON, or why it failed
};

// The answers of every superstation in one array: the queues' printers, or one notices object
// per superstation; a superstation that failed as an object of its node, code and error.
std::string joined_json(platform::velna_wire::operator_op op, const std::vector<json_part>& parts);

}  // namespace velna
