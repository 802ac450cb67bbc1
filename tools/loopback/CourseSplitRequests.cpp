/*
 * Applies four requests to a stored course: three change its mobile and variable bytes, the fourth
 * splits its weeks between two courses. Each request is checked against the course record first,
 * and one that fails these checks leaves the store alone. Changes then go into the store and are
 * appended to the result's orders as creations, modifications or deletions. Kind 0 is a parent, 1
 * a child and 2 a simple course; link records tie a parent to its children. Placement changes
 * enter through the parent or simple course and reach the children, while a split takes a simple
 * course or a child.
 */
#include "tools/loopback/CourseSplitRequests.h"

#include "messaging/Octets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace loopback {

namespace {
namespace course_split_requests {

constexpr int kMemos = 26, kCourses = 27, kCourseRelations = 28, kParents = 29;
constexpr std::uint32_t kVariablePlace = 0x80190207u, kMobility = 0x80190214u, kPlaceStatus = 0x8019021Bu,
                        kSplit = 0x80190402u;

// Offsets of the course's network record.
constexpr std::size_t kKind = 0, kState = 1, kWeeks = 2, kPotential = 9, kMobile = 16, kVariable = 18, kCount = 23,
                      kMemo = 74, kOperation = 94;

using Weeks = std::array<std::uint8_t, 7>;

// The caller must know that seven bytes follow `at`, as the copy has no bound of its own;
// applySplit checks the data size before reading.
Weeks weeksAt(const Bytes& b, std::size_t at)
{
    Weeks w{};
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), 7, w.begin());
    return w;
}
void putWeeks(Bytes& b, std::size_t at, const Weeks& w)
{
    std::copy(w.begin(), w.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
Weeks operator*(const Weeks& a, const Weeks& b)
{
    Weeks r{};
    for (std::size_t i = 0; i < 7; ++i)
        r[i] = static_cast<std::uint8_t>(a[i] & b[i]);
    return r;
}
Weeks operator-(const Weeks& a, const Weeks& b)
{
    Weeks r{};
    for (std::size_t i = 0; i < 7; ++i)
        r[i] = static_cast<std::uint8_t>(a[i] & ~b[i]);
    return r;
}
Weeks operator+(const Weeks& a, const Weeks& b)
{
    Weeks r{};
    for (std::size_t i = 0; i < 7; ++i)
        r[i] = static_cast<std::uint8_t>(a[i] | b[i]);
    return r;
}
// Week k is bit k % 8 of byte k / 8, lowest bit first: week 10 is bit 2 of byte 1, week 52 is bit
// 4 of byte 6.
bool holds(const Weeks& w, int k)
{
    return (w[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1;
}
// Bits 0 and 53 to 55 are outside the range counted, so a set holding only those is empty for the
// checks below.
int count(const Weeks& w)
{
    int n = 0;
    for (int k = 1; k <= 52; ++k)
        n += holds(w, k);
    return n;
}
bool empty(const Weeks& w)
{
    return count(w) == 0;
}
// The n lowest weeks.
Weeks first(const Weeks& w, int n)
{
    // With n zero or negative the result is empty, and with fewer than n weeks in the set it is
    // the whole set; callers pass differences without checking their sign.
    Weeks r{};
    for (int k = 1; k <= 52 && n > 0; ++k)
        if (holds(w, k)) {
            r[static_cast<std::size_t>(k / 8)] |= static_cast<std::uint8_t>(1u << (k % 8));
            --n;
        }
    return r;
}

bool placed(const Bytes& c)
{
    return c[kState] == 1 || c[kState] == 2 || c[kState] == 5;
}
int weekCount(const Bytes& c)
{
    return LireU16(c.data() + kCount);
}
void setWeekCount(Bytes& c, int n)
{
    PoserU16(c.data() + kCount, static_cast<std::uint16_t>(n));
}

// The children of a course (identifiers, in relation order).
std::vector<std::int32_t> childrenOf(const Store& store, std::int32_t parent)
{
    // A link record is 8 bytes, the parent's identifier at 0 and the child's at 4.
    std::vector<std::int32_t> v;
    for (std::int32_t id : store.withField(kParents, 0, parent))
        v.push_back(LireI32(store.find(kParents, id)->data() + 4));
    return v;
}
// Gives 0 when no link names the child; with several links the first one counts.
std::int32_t parentOf(const Store& store, std::int32_t child)
{
    const std::vector<std::int32_t> links = store.withField(kParents, 4, child);
    return links.empty() ? 0 : LireI32(store.find(kParents, links.front())->data());
}

// Gathers the weeks of the placed children one by one and stops at the first child that meets the
// union so far. Children with weeks 1-3, 4-6 and 6-8 clash at the third, on week 6.
bool placedChildrenShareAWeek(const Store& store, std::int32_t course)
{
    Weeks seen{};
    for (std::int32_t child : childrenOf(store, course))
        if (const Bytes* c = store.find(kCourses, child); c && placed(*c)) {
            const Weeks w = weeksAt(*c, kWeeks);
            if (!empty(seen * w))
                return true;
            seen = seen + w;
        }
    return false;
}

// Mode 0 is fixed, 1 mobile, and 2 mobile with the variable byte at 2. The last is what the split
// code calls cumulable.
std::uint8_t lessonMode(const Bytes& c)
{
    return static_cast<std::uint8_t>(c[kMobile] + (c[kVariable] == 2 ? 1 : 0));
}

// The lesson modes the course may take, its own excluded (bit k: mode k).
std::uint8_t allowedModes(const Store& store, std::int32_t id, const Bytes& c)
{
    const int potential = count(weeksAt(c, kPotential));
    // A course whose variable byte is 0 cannot reach mode 2; it has to become variable first.
    std::uint8_t modes = c[kVariable] == 0 ? 0b011 : 0b111;
    // Mode 2 can be left only if the potential weeks cover the number of weeks and no two placed
    // children hold the same week.
    if (c[kVariable] == 2 && (potential < weekCount(c) || placedChildrenShareAWeek(store, id)))
        modes = 0;
    if (c[kMobile] != 0) {
        int unplacedChildren = 0;
        for (std::int32_t child : childrenOf(store, id))
            if (const Bytes* f = store.find(kCourses, child); f && ((*f)[kState] == 0 || (*f)[kState] == 3 || (*f)[kState] == 4))
                ++unplacedChildren;
        // A mobile course may become fixed only when its potential weeks are exactly as many as
        // its number of weeks. For instance, 10 potential weeks, a number of 6 and variable byte 1
        // give 0b111, then 0b110 here, then 0b100 once its own mode 1 is taken out. An unplaced
        // parent is also held back by mode 2 or by a second unplaced child.
        if (potential != weekCount(c) ||
            (c[kKind] == 0 && !placed(c) && (c[kVariable] == 2 || unplacedChildren > 1)))
            modes &= static_cast<std::uint8_t>(~1u);
    }
    return static_cast<std::uint8_t>(modes & ~(1u << lessonMode(c)));
}

// Checks a variable flag and a mode asked together, where allowedModes answers for the mode alone.
// Mode 2 needs the flag set, and only a simple course may drop its variable byte.
bool placementPossible(const Store& store, std::int32_t id, const Bytes& c, bool variable, std::uint8_t mode)
{
    if (mode == 2)
        return variable;
    if (!variable && c[kVariable] != 0 && c[kKind] != 2)
        return false;
    if (c[kVariable] == 2)
        return count(weeksAt(c, kPotential)) >= weekCount(c) && !placedChildrenShareAWeek(store, id);
    return true;
}

void stamp(Bytes& c, std::uint32_t code)
{
    PoserI32(c.data() + kOperation, static_cast<std::int32_t>(code));
}

// Takes the record by value, so the operation code is stamped on the copy stored and pushed, not
// on the caller's record.
void save(Store& store, std::int32_t id, Bytes c, std::uint32_t code, RequestResult& result)
{
    stamp(c, code);
    store.modify(kCourses, id, c);
    result.orders.push_back(modificationOrder(1, kCourses, id, c));
}

// Mobile and PlaceVariable of a course and its children; the week sets of
// a course that changes between mobile and fixed.
void setPlacement(Store& store, std::int32_t id, bool mobile, std::uint8_t variable, std::uint32_t code,
                  RequestResult& result)
{
    // The parent comes first, so its new weeks are worked out from the children as they stood
    // before this change.
    std::vector<std::int32_t> courses{id};
    for (std::int32_t child : childrenOf(store, id))
        courses.push_back(child);
    for (std::int32_t course : courses) {
        const Bytes* found = store.find(kCourses, course);
        if (!found)
            continue;
        Bytes c = *found;
        // The week sets are touched only when the mobile byte really flips; otherwise just the two
        // bytes at the end change.
        if ((c[kMobile] != 0) != mobile && c[kKind] == 0) {
            // A parent: its weeks become those of its placed children when
            // it turns mobile; turning fixed, it completes its weeks with the
            // first missing potential weeks and takes them as potential weeks.
            if (mobile) {
                Weeks w{};
                for (std::int32_t child : childrenOf(store, course))
                    if (const Bytes* f = store.find(kCourses, child); f && placed(*f))
                        w = w + weeksAt(*f, kWeeks);
                putWeeks(c, kWeeks, w);
            } else {
                const Weeks w = weeksAt(c, kWeeks);
                // With weeks 1-2, potential weeks 1-8 and a number of 5, three are missing: weeks
                // 3-5 are added and both sets become 1-5. If none is missing, the weeks stay and
                // become the potential weeks.
                const Weeks all = w + first(weeksAt(c, kPotential) - w, weekCount(c) - count(w));
                putWeeks(c, kWeeks, all);
                putWeeks(c, kPotential, all);
            }
        } else if ((c[kMobile] != 0) != mobile) {
            // An unplaced course turning mobile holds no weeks, only potential ones. A placed one
            // keeps both sets as they are.
            if (mobile && !placed(c)) {
                putWeeks(c, kWeeks, Weeks{});
            } else if (!mobile) {
                if (placed(c)) {
                    putWeeks(c, kPotential, weeksAt(c, kWeeks));
                } else {
                    // An unplaced course turning fixed had only potential weeks to draw on, so it
                    // takes the lowest of them, up to its number of weeks.
                    const Weeks w = first(weeksAt(c, kPotential), weekCount(c));
                    putWeeks(c, kWeeks, w);
                    putWeeks(c, kPotential, w);
                }
            }
        }
        c[kMobile] = mobile ? 1 : 0;
        c[kVariable] = variable;
        save(store, course, c, code, result);
    }
}

// Turns each of the three placement requests into one pair, a variable flag and a mode, which
// setPlacement then writes. A child is refused, since its bytes follow its parent's; so is a
// request for what the course already has.
RequestResult applyPlacement(Store& store, const Request& r)
{
    RequestResult result;
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* found = store.find(kCourses, id);
    const std::size_t size = r.code == kPlaceStatus ? 2 : 1;
    if (!found || r.data.size() != size || (*found)[kKind] == 1)
        return result;
    const Bytes c = *found;
    bool variable = c[kVariable] != 0;
    std::uint8_t mode = lessonMode(c);
    if (r.code == kVariablePlace) {
        if (r.data[0] > 1 || (r.data[0] != 0) == variable || (c[kVariable] == 2 && (allowedModes(store, id, c) & 1) == 0))
            return result;
        variable = r.data[0] != 0;
        mode = c[kMobile];
    } else if (r.code == kMobility) {
        // The bound on the byte comes before the shift, so only bits 0 to 2 are ever tested.
        if (r.data[0] > 2 || (allowedModes(store, id, c) & (1u << r.data[0])) == 0)
            return result;
        mode = r.data[0];
        variable = mode == 2 || c[kVariable] != 0;
    } else {
        if (r.data[0] > 1 || r.data[1] > 2)
            return result;
        const bool v = r.data[0] != 0;
        if ((v == variable && r.data[1] == mode) || !placementPossible(store, id, c, v, r.data[1]))
            return result;
        variable = v;
        mode = r.data[1];
    }
    // Mode 2 forces the byte to 2 and a course that is not variable gets 0. Otherwise it is 1,
    // except that a mobility change keeps a nonzero byte other than 2; a course leaving mode 2 for
    // mode 1 therefore goes from 2 to 1.
    const std::uint8_t placeVariable =
        mode == 2 ? 2 : (variable ? (r.code == kMobility && c[kVariable] != 2 ? c[kVariable] : 1) : 0);
    setPlacement(store, id, mode != 0, placeVariable, r.code, result);
    result.result = 1;
    return result;
}

// A copy of the memo numbered `number`; the new number, 0 when none.
std::uint32_t copyMemo(Store& store, std::uint32_t number, RequestResult& result)
{
    if (number == 0)
        return 0;
    const Bytes* memo = nullptr;
    std::uint32_t highest = 0;
    // The highest number is sought among the memos and also among the courses' memo fields, so the
    // new number cannot match one a course still names.
    for (const auto& [id, m] : store.records(kMemos)) {
        highest = std::max(highest, LireU32(m.data() + 4));
        if (LireU32(m.data() + 4) == number)
            memo = &m;
    }
    if (!memo)
        return 0;
    for (const auto& [id, c] : store.records(kCourses))
        highest = std::max(highest, LireU32(c.data() + kMemo));
    Bytes copy = *memo;
    PoserU32(copy.data() + 4, highest + 1);
    const std::int32_t id = store.create(kMemos, copy);
    if (id == 0)
        return 0;
    // Order kind 0 is a creation, 1 a modification and 2 a deletion.
    result.orders.push_back(modificationOrder(0, kMemos, id, copy));
    return highest + 1;
}

// A new child of `parent` made from `model`, holding `weeks` and `n`.
std::int32_t createChild(Store& store, std::int32_t parent, std::int32_t model, Bytes c, const Weeks& weeks, int n,
                         const Weeks& second, RequestResult& result)
{
    c[kKind] = 1;
    const Weeks potential = weeksAt(c, kPotential);
    const bool mobile = c[kMobile] != 0, cumulable = c[kVariable] == 2;
    // The child holds only those of the model's weeks that fall in its share. A cumulable child
    // keeps all the potential weeks, a mobile one those of its share, and a fixed one has
    // potential weeks equal to its weeks.
    const Weeks kept = weeksAt(c, kWeeks) * weeks;
    putWeeks(c, kWeeks, kept);
    if (!cumulable)
        putWeeks(c, kPotential, mobile ? potential * weeks : kept);
    setWeekCount(c, n);
    // A placed child left without weeks has nothing to be placed in, so it goes to state 3. So
    // does a state 0 child whose new potential weeks meet the request's second week set.
    if ((placed(c) && empty(kept)) || (c[kState] == 0 && !empty(weeksAt(c, kPotential) * second)))
        c[kState] = 3;
    PoserU32(c.data() + kMemo, copyMemo(store, LireU32(c.data() + kMemo), result));
    stamp(c, kSplit);
    const std::int32_t id = store.create(kCourses, c);
    if (id == 0)
        return 0;
    result.orders.push_back(modificationOrder(0, kCourses, id, c));
    // The model's relations are copied out first, because creating records while walking the same
    // table would change it under the loop.
    std::vector<Bytes> relations;
    for (const auto& [rid, rel] : store.records(kCourseRelations))
        if (LireI32(rel.data() + 4) == model)
            relations.push_back(rel);
    for (Bytes rel : relations) {
        // The cut uses the model's potential weeks as they were before the split, not the child's
        // narrower set.
        const Weeks w = weeksAt(rel, 8) * potential;
        if (empty(w))
            continue;
        PoserI32(rel.data() + 4, id);
        putWeeks(rel, 8, w);
        const std::int32_t rid = store.create(kCourseRelations, rel);
        if (rid != 0)
            result.orders.push_back(modificationOrder(0, kCourseRelations, rid, rel));
    }
    Bytes link(8);
    PoserI32(link.data(), parent);
    PoserI32(link.data() + 4, id);
    if (const std::int32_t lid = store.create(kParents, link); lid != 0)
        result.orders.push_back(modificationOrder(0, kParents, lid, link));
    return id;
}

// Splits off n weeks of the course within the weeks asked and leaves the rest to another. A fixed
// simple course with weeks 1-10, asked for weeks 1-4 and n = 4, becomes a parent of two children:
// weeks 1-4 with number 4, and weeks 5-10 with number 6. The answer names the course carrying the
// separated weeks, then the other.
RequestResult applySplit(Store& store, const Request& r)
{
    RequestResult result;
    const auto id = static_cast<std::int32_t>(r.value);
    const Bytes* found = store.find(kCourses, id);
    if (!found || r.data.size() != 20 || (*found)[kKind] == 0)
        return result;
    const Bytes c = *found;
    const bool mobile = c[kMobile] != 0, cumulable = c[kVariable] == 2;
    Weeks separated = weeksAt(r.data, 0) * weeksAt(c, kPotential);
    if (mobile && placed(c))
        separated = separated * weeksAt(c, kWeeks);
    const std::int32_t n = LireI32(r.data.data() + 8);
    const Weeks second = weeksAt(r.data, 12);
    // An unplaced mobile course has no weeks of its own, so its potential weeks stand in for them
    // in the check below.
    const Weeks own = mobile && !placed(c) ? weeksAt(c, kPotential) : weeksAt(c, kWeeks);
    // Both sides must keep at least one in number, hence n from 1 to the number less 1. Unless
    // cumulable, the split must also take some of the course's own weeks and leave some.
    if (empty(separated) || n < 1 || n >= weekCount(c) ||
        (!cumulable && (empty(separated * own) || empty(own - separated))))
        return result;
    const Weeks all = weeksAt(c, kWeeks) + weeksAt(c, kPotential);
    const Weeks remaining = all - separated;
    const int rest = weekCount(c) - n;
    std::int32_t carrying = 0, other = 0;
    if (c[kKind] == 2) {
        // The simple course keeps its identifier, weeks and relations and only changes kind; both
        // children are made from the record as it was before.
        Bytes parent = c;
        parent[kKind] = 0;
        save(store, id, parent, kSplit, result);
        other = createChild(store, id, id, c, remaining, rest, second, result);
        carrying = createChild(store, id, id, c, separated, n, second, result);
    } else {
        const std::int32_t parent = parentOf(store, id);
        // The new sibling is created before the original is cut down: createChild reads the
        // relations from the store, and after the cut those for the remaining weeks would be gone.
        other = createChild(store, parent, id, c, remaining, rest, second, result);
        // The child keeps the weeks separated, less those of its siblings
        // unless cumulable.
        Bytes child = c;
        Weeks potential = weeksAt(c, kPotential);
        if (!cumulable)
            for (std::int32_t sibling : childrenOf(store, parent))
                if (const Bytes* s = store.find(kCourses, sibling); s && sibling != id)
                    potential = potential - weeksAt(*s, kWeeks);
        // The original child keeps its identifier and carries the separated weeks, so no link
        // record changes for it.
        const Weeks kept = weeksAt(c, kWeeks) * separated;
        putWeeks(child, kWeeks, kept);
        putWeeks(child, kPotential, mobile ? (cumulable ? potential : potential * separated) : kept);
        setWeekCount(child, n);
        save(store, id, child, kSplit, result);
        // Only a fixed child has its relations cut to the weeks it keeps; they are gathered first
        // because the loop below removes records from the table. One left without weeks is
        // deleted, and one that loses nothing is not pushed.
        if (!mobile) {
            std::vector<std::pair<std::int32_t, Bytes>> cut;
            for (const auto& [rid, rel] : store.records(kCourseRelations))
                if (LireI32(rel.data() + 4) == id)
                    cut.emplace_back(rid, rel);
            for (auto& [rid, rel] : cut) {
                const Weeks w = weeksAt(rel, 8) * kept;
                if (empty(w)) {
                    store.remove(kCourseRelations, rid);
                    result.orders.push_back(modificationOrder(2, kCourseRelations, rid));
                } else if (w != weeksAt(rel, 8)) {
                    putWeeks(rel, 8, w);
                    store.modify(kCourseRelations, rid, rel);
                    result.orders.push_back(modificationOrder(1, kCourseRelations, rid, rel));
                }
            }
        }
        carrying = id;
    }
    if (carrying == 0 || other == 0)
        return result;
    result.result = 1;
    result.answer.resize(8);
    PoserI32(result.answer.data(), carrying);
    PoserI32(result.answer.data() + 4, other);
    return result;
}

} // namespace course_split_requests
} // namespace

// `known` tells only whether the code belongs here: a refused request still sets it, and its
// result is left unset.
RequestResult applyCourseSplitRequest(Store& store, const Request& r, bool& known)
{
    known = r.code == course_split_requests::kVariablePlace || r.code == course_split_requests::kMobility ||
            r.code == course_split_requests::kPlaceStatus || r.code == course_split_requests::kSplit;
    if (!known)
        return {};
    return r.code == course_split_requests::kSplit ? course_split_requests::applySplit(store, r)
                                                   : course_split_requests::applyPlacement(store, r);
}

} // namespace loopback
