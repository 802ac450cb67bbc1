// The rights a data server checks before it applies a request: a change
// guarded by a right of the user groups (creating, changing or deleting
// subjects, courses, students, curricula and modules) is refused when the
// group its sender has on the planning's server profile lacks that right,
// whatever the client checked before sending it.
//
// A right is its bit in a group's 256-bit rights set (messaging/
// BaseUtilisateurs.h). Who holds what, as the client reckons it: the
// supervisor holds every right of the supervisor group (the group with the
// empty name) or, without one, every right; another user holds the rights
// of the group he is assigned to on the profile, a group of a consultation
// kind holding no right of change; an unassigned or unknown user holds none.
#pragma once

#include "messaging/BaseUtilisateurs.h"

#include <cstdint>
#include <vector>

namespace loopback {

struct Request;

// The right `r` needs, -1 when it needs none here.
int rightNeeded(const Request& r);

// Whether user number `user` holds right `bit` on server profile `profile`.
bool holdsRight(const std::vector<TypeUtilisateur>& users, const std::vector<TypeGroupeUtilisateurs>& groups,
                const std::vector<TypeAffectation>& assignments, std::uint32_t user, std::uint32_t profile, int bit);

} // namespace loopback
