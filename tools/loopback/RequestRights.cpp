#include "tools/loopback/RequestRights.h"

#include "tools/loopback/Server.h"

#include "runtime/SysUtils.h"

#include <algorithm>

namespace loopback {

namespace {

// The bits of the rights (the order of the rights set of a user group).
enum : int {
    kCreateSubject = 6,
    kDeleteSubject = 7,
    kModifySubject = 8,
    kCreateStudent = 18,
    kDeleteStudent = 19,
    kModifyStudent = 20,
    kCreateCourse = 24,
    kDeleteCourse = 25,
    kModifyCourse = 26,
    kDeleteCurriculum = 31,
    kModifyCurriculum = 32,
};

struct Guard {
    std::uint32_t first;
    std::uint32_t last; // inclusive
    int right;
};

// Sorted by code.
constexpr Guard kGuards[] = {
    {0x800E0201u, 0x800E0205u, kModifySubject}, // code, labels, hours a day and a week
    {0x800E020Cu, 0x800E020Du, kModifySubject}, // owner, coefficient
    {0x800E020Fu, 0x800E020Fu, kModifySubject}, // external identifier
    {0x800E0300u, 0x800E0300u, kDeleteSubject},
    {0x800E0302u, 0x800E0302u, kDeleteSubject}, // a set of subjects
    {0x80100201u, 0x80100202u, kModifyCurriculum},
    {0x80100300u, 0x80100300u, kDeleteCurriculum},
    {0x80190100u, 0x80190100u, kCreateCourse},
    {0x80190207u, 0x80190207u, kModifyCourse}, // lesson placing
    {0x8019020Du, 0x8019020Du, kModifyCourse}, // subject
    {0x80190211u, 0x80190211u, kModifyCourse}, // duration
    {0x80190213u, 0x80190214u, kModifyCourse}, // place, lesson mode
    {0x8019021Bu, 0x8019021Bu, kModifyCourse}, // place status
    {0x80190300u, 0x80190301u, kDeleteCourse}, // a course, a set of courses
    {0x801A0200u, 0x801A0200u, kModifyCourse}, // a resource's weeks in a course
    {0x801C0200u, 0x801C0200u, kModifyCourse}, // weeks
    {0x801C0202u, 0x801C0202u, kModifyCourse}, // presence of a resource
    {0x802A0001u, 0x802A0001u, kCreateStudent},
    {0x802A0200u, 0x802A0211u, kModifyStudent},
    {0x802A0213u, 0x802A0214u, kModifyStudent},
    {0x802A0300u, 0x802A0300u, kDeleteStudent},
    {0x802A0302u, 0x802A0302u, kDeleteStudent}, // a set of students
    {0x80340201u, 0x80340202u, kModifyCurriculum}, // modules go by the curriculum rights
    {0x80340300u, 0x80340300u, kDeleteCurriculum},
};

// A subject's creation: 49 bytes, the forced flag last. A forced creation
// (the built-in subjects) needs no right.
constexpr std::uint32_t kCreateSubjectCode = 0x800E0100u;
constexpr std::size_t kForcedFlag = 48;

bool inRange(int bit, int first, int last) { return bit >= first && bit <= last; }

} // namespace

int rightNeeded(const Request& r)
{
    if (r.code == kCreateSubjectCode)
        return r.data.size() > kForcedFlag && r.data[kForcedFlag] != 0 ? -1 : kCreateSubject;
    for (const Guard& g : kGuards)
        if (r.code >= g.first && r.code <= g.last)
            return g.right;
    return -1;
}

bool holdsRight(const std::vector<TypeUtilisateur>& users, const std::vector<TypeGroupeUtilisateurs>& groups,
                const std::vector<TypeAffectation>& assignments, std::uint32_t user, std::uint32_t profile, int bit)
{
    // Every right of change lies in bits 1 to 33.
    if (!inRange(bit, 1, 33))
        return false;
    const auto u = std::find_if(users.begin(), users.end(), [&](const TypeUtilisateur& x) { return x.Numero == user; });
    if (u == users.end())
        return false;
    const auto byNumber = [&](std::uint32_t n) {
        return std::find_if(groups.begin(), groups.end(),
                            [&](const TypeGroupeUtilisateurs& g) { return g.Numero == n; });
    };
    auto g = groups.end();
    if (SameText(u->Code, CODE_SUPERVISEUR)) {
        g = std::find_if(groups.begin(), groups.end(), [](const TypeGroupeUtilisateurs& x) { return x.Nom.empty(); });
        if (g == groups.end())
            return true;
    } else {
        for (const TypeAffectation& a : assignments)
            if (a.Utilisateur == user && a.Profil == profile)
                g = byNumber(a.Groupe);
    }
    if (g == groups.end())
        return false;
    return (g->Type == TG_Administration || g->Type == TG_Modification) && g->ADroit(bit);
}

} // namespace loopback
