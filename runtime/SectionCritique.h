// A lock that needs no set-up or tear-down step: a zero-initialised
// (static) record is a valid lock. The same thread may enter it again, as
// long as it leaves it as many times. The translation dictionary uses one.
#pragma once

#include <mutex>

struct TypeSectionCritique {
    std::recursive_mutex verrou;
};

inline void EntrerSectionCritique(TypeSectionCritique& s) { s.verrou.lock(); }
inline void QuitterSectionCritique(TypeSectionCritique& s) { s.verrou.unlock(); }
