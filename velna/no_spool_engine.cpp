// Until the engine is built in: a superstation with a spool directory cannot start.
#include "velna/spool/engine.h"

namespace velna::spool {

std::unique_ptr<engine> engine::open(const engine_config& cfg, std::string& error) {
    error = "spool_dir " + cfg.spool_dir + ": this velnad has no spool engine";
    return nullptr;
}

}  // namespace velna::spool
