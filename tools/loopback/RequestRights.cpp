#include "tools/loopback/RequestRights.h"

#include "tools/loopback/CourseRequests.h"
#include "tools/loopback/ResourceRequests.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include "runtime/Octets.h"
#include "runtime/SysUtils.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace loopback {

namespace {

// The bits of the rights (the order of the rights set of a user group).
enum : int {
    kCreateSubject = 6,
    kDeleteSubject = 7,
    kModifySubject = 8,
    kCreateTeacher = 9,
    kDeleteTeacher = 10,
    kModifyTeacher = 11,
    kCreateDiploma = 12,
    kDeleteDiploma = 13,
    kModifyDiploma = 14,
    kCreateTD = 15,
    kDeleteTD = 16,
    kModifyTD = 17,
    kCreateStudent = 18,
    kDeleteStudent = 19,
    kModifyStudent = 20,
    kCreateRoom = 21,
    kDeleteRoom = 22,
    kModifyRoom = 23,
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
// A subject's deletion (the subject as parameter), a set's (identifier
// buffer).
constexpr std::uint32_t kDeleteSubjectCode = 0x800E0300u, kDeleteSubjectsCode = 0x800E0302u;
constexpr std::size_t kForcedFlag = 48;

bool inRange(int bit, int first, int last) { return bit >= first && bit <= last; }

namespace request_rights {

// Resources: creation (the kind first in its data), deletion, field changes
// and the modified weeks of the resource of the parameter, the
// links-by-students flag of diplomas; partitions.
constexpr std::uint32_t kCreateResource = 0x80110100u, kDeleteResource = 0x80110300u,
                        kFirstResourceField = 0x80110200u, kLastResourceField = 0x801102FFu,
                        kModifiedWeeks = 0x80110400u, kLinksByStudents = 0x80110401u, kDeletePartition = 0x80120300u;
enum class Action { Create, Delete, Modify };
constexpr int kTeacher = 0, kDiploma = 2, kTD = 3, kOption = 4, kRoom = 5;
// A partition's record: its diploma's identifier at 36.
constexpr int kPartitionSlot = 19;
constexpr std::size_t kPartitionDiploma = 36;

// The right of an action on a resource of `kind`; -1 for a grouping, or a
// kind that is none.
int resourceRight(int kind, Action action)
{
    const int a = static_cast<int>(action); // create, delete, modify: the bits' order
    switch (kind) {
    case kTeacher: return kCreateTeacher + a;
    case kDiploma: return kCreateDiploma + a;
    case kTD:
    case kOption: return kCreateTD + a;
    case kRoom: return kCreateRoom + a;
    default: return -1;
    }
}

// The rights a resource or partition request needs (none for another).
std::vector<int> resourceRights(const Request& r, const Store& store)
{
    const auto id = static_cast<std::int32_t>(r.value);
    std::vector<int> rights;
    const auto add = [&](int right) {
        if (right >= 0 && std::find(rights.begin(), rights.end(), right) == rights.end())
            rights.push_back(right);
    };
    // A partition goes with its TD and options; a diploma with its
    // partitions, and so with theirs.
    const auto groupsOf = [&](std::int32_t diploma) {
        bool any = false;
        for (const auto& [p, record] : store.records(kPartitionSlot))
            any = any ||
                  (LireI32(record.data() + kPartitionDiploma) == diploma && !groupsOfPartition(store, p).empty());
        return any;
    };
    if (r.code == kCreateResource) {
        if (!r.data.empty())
            add(resourceRight(r.data[0], Action::Create));
    } else if (r.code == kDeleteResource) {
        const int kind = resourceKind(store, id);
        add(resourceRight(kind, Action::Delete));
        if (kind == kDiploma && groupsOf(id))
            add(kDeleteTD);
    } else if ((r.code >= kFirstResourceField && r.code <= kLastResourceField) || r.code == kModifiedWeeks) {
        add(resourceRight(resourceKind(store, id), Action::Modify));
    } else if (r.code == kLinksByStudents) {
        add(kModifyDiploma);
    } else if (r.code == kDeletePartition) {
        if (!groupsOfPartition(store, id).empty())
            add(kDeleteTD);
    }
    return rights;
}

} // namespace request_rights

} // namespace

std::vector<int> rightsNeeded(const Request& r, const Store& store)
{
    if (r.code == kCreateSubjectCode) {
        if (r.data.size() > kForcedFlag && r.data[kForcedFlag] != 0)
            return {};
        return {kCreateSubject};
    }
    // A subject goes with its courses.
    if (r.code == kDeleteSubjectCode || r.code == kDeleteSubjectsCode) {
        bool courses = false;
        if (r.code == kDeleteSubjectCode) {
            courses = subjectHasCourses(store, static_cast<std::int32_t>(r.value));
        } else if (r.data.size() >= 4) {
            const std::int32_t n = LireI32(r.data.data());
            for (std::size_t i = 0; n > 0 && i < static_cast<std::size_t>(n) && r.data.size() >= 8 + 4 * i; ++i)
                courses = courses || subjectHasCourses(store, LireI32(r.data.data() + 4 + 4 * i));
        }
        if (courses)
            return {kDeleteSubject, kDeleteCourse};
    }
    for (const Guard& g : kGuards)
        if (r.code >= g.first && r.code <= g.last)
            return {g.right};
    return request_rights::resourceRights(r, store);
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
