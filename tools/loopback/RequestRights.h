// The rights a data server checks before it applies a request: a change
// guarded by a right of the user groups (creating, changing or deleting
// subjects, courses, students, curricula and modules, and teachers,
// diplomas, TD and options and rooms by the kind of the resource) is refused
// when the group its sender has on the planning's server profile lacks that
// right, whatever the client checked before sending it. A deletion that
// takes records of another guarded kind with it needs that kind's right too:
// a partition's or a diploma's TD and options, a subject's courses.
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
class Store;

// The rights `r` needs, as `store` holds the records it names (none when
// it needs none here).
std::vector<int> rightsNeeded(const Request& r, const Store& store);

// Whether user number `user` holds right `bit` on server profile `profile`.
bool holdsRight(const std::vector<TypeUtilisateur>& users, const std::vector<TypeGroupeUtilisateurs>& groups,
                const std::vector<TypeAffectation>& assignments, std::uint32_t user, std::uint32_t profile, int bit);

} // namespace loopback
