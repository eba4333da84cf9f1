// A node as its security service sees it: its link to the others, and at a superstation the
// security file that decides logins and opens, and who is logged in.
#pragma once
#include <memory>

#include "velna/peer/peer_node.h"
#include "velna/security/login_holds.h"
#include "velna/security/login_table.h"

namespace velna {

class security_rules;

struct security_node : peer_node {
    // A superstation's security file (security_file), read again while the node runs; it keeps
    // its own lock. Without it the node serves everyone as its profile says.
    std::shared_ptr<security_rules> security;
    // Who is logged in here; it keeps its own lock.
    mutable login_table logins;
    // Failed logins per source and user, and who is held off for them; it keeps its own lock.
    mutable login_holds holds;

    explicit security_node(profile p) : peer_node(std::move(p)) {}
};

}  // namespace velna
