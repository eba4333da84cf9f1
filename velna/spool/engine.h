// The spool engine of a superstation: spool files of (node, user, port), the print queue of
// each printer, the workers that print it, templates and notices. Its state is an SQLite
// database in the spool directory, the spool data files beside it, so a restart or a kill
// loses nothing. Every call is safe from any thread; none holds the engine's lock across a
// printer write.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/clock.h"

namespace velna::spool {

// Who a request or printed data comes from, as the superstation sees it.
struct origin {
    std::string node;  // the origin node's ID, upper case, no trailing blanks
    std::string user;  // its user, upper case, no trailing blanks (1 to 8 characters)
    int lpt = 1;       // the printer port of this superstation it goes to, 1 to 3
};

struct engine_config {
    std::string node_id;                   // this superstation
    std::string spool_dir;                 // host directory: the database and USER/ folders
    std::map<int, std::string> printers;   // LPT 1..3 to a printer sink setting
    std::map<char, std::string> shares;    // drive letter to host directory, for N requests
    std::string clock;                     // the node's clock, as VN_CLOCK (dates, retention)
};

// A job as the operator's tool shows it.
struct job_view {
    std::uint16_t id = 0;
    int lpt = 1;
    int position = 0;          // 1.. in print order; 0 for the job being printed
    std::string state;         // "printing", "waiting", "held", "answer", "test"
    std::string owner;         // user, or "" for a non-spooled file
    std::string origin_node;
    std::string name;          // "NAME    .EXT" for a spooled file, the path for a non-spooled
    std::uint32_t size = 0;    // bytes
};

// A start or completion notice for the origin node (the notice values of the initiate form).
struct notice {
    std::uint16_t job = 0;
    int kind = 0;              // 1 start of print, 2 start, answer required, 4 completion
    std::string user;
    std::string name;          // "NAME    .EXT"
    int lpt = 1;
    std::string when;          // "yyyy-mm-dd hh:mm:ss" by the superstation's clock
    bool answered = false;     // kind 2 only
};

class engine {
public:
    // Opens (or makes) the state in cfg.spool_dir and starts one worker per printer. nullptr
    // and a message naming the database when it cannot be read: nothing is ever emptied.
    static std::unique_ptr<engine> open(const engine_config& cfg, std::string& error);
    virtual ~engine() = default;

    // Function 8Eh: block is the request block as the program sent it (18 bytes, then the
    // text its length word gives; list fetches carry room for 1500 reply bytes). The reply is
    // written into block (same size). 0, or the error word (code in the high byte, low FFh).
    virtual std::uint16_t request(const origin& o, std::vector<std::uint8_t>& block) = 0;

    // Printer capture: bytes a program printed on o.lpt. With no spool file open for
    // (node, user, lpt) an automatic one is opened with the port's template. 0 or an error word.
    virtual std::uint16_t capture_write(const origin& o, std::span<const std::uint8_t> bytes) = 0;
    // The program closed the port (or its connection was lost): an automatic spool file is
    // terminated and queued before this returns; one opened by an initiate stays open.
    virtual std::uint16_t capture_close(const origin& o) = 0;

    // The operator's tool.
    virtual std::vector<job_view> queue(int lpt) = 0;            // the printing job first
    virtual std::uint16_t answer(std::uint16_t job) = 0;         // a "requires response" start
    virtual std::uint16_t release(std::uint16_t job) = 0;        // a job held after a test print
    virtual std::vector<notice> notices(const std::string& origin_node) = 0;

    // Stops the workers; a job being printed is printed again whole after the next start.
    virtual void stop() = 0;
};

}  // namespace velna::spool
