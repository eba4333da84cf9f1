#include "velna/print/spool_service.h"

#include "platform/link/velna_errors.h"

namespace velna {

using namespace platform::velna_errors;

// 0 when this node can spool on lpt, else why not.
std::uint16_t can_spool(const node_state& node, int lpt) {
    if (!node.prof.superstation) return err_not_server;
    if (!node.spool) return err_spool_control;
    if (lpt < 1 || lpt > 3) return err_invalid_parameter;
    if (!node.prof.printers.count(lpt)) return err_device_not_shared;
    return 0;
}

std::uint16_t spool_request_here(const node_state& node, const spool::origin& o,
                                 std::vector<std::uint8_t>& block) {
    if (std::uint16_t e = can_spool(node, o.lpt)) return e;
    return node.spool->request(o, block);
}

std::uint16_t engine_capture::open(const spool::origin& o) {
    if (open_) return err_invalid_function;
    if (std::uint16_t e = can_spool(node_, o.lpt)) return e;
    std::uint16_t e = node_.spool->capture_open(o, id_);
    open_ = e == 0;
    return e;
}

std::uint16_t engine_capture::write(std::span<const std::uint8_t> bytes) {
    if (!open_) return err_invalid_function;
    return node_.spool->capture_write(id_, bytes);
}

std::uint16_t engine_capture::end() {
    if (!open_) return 0;
    open_ = false;
    return node_.spool->capture_end(id_);
}

void engine_capture::cut() {
    if (!open_) return;
    open_ = false;
    node_.spool->capture_cut(id_);
}

}  // namespace velna
