#include "platform/Admission.h"

#include <algorithm>

namespace platform {

namespace {

using namespace std::chrono_literals;

// The pace a request keeps its place at by, at the bound of open
// connections: its header, and then its body, each has PaceInitial from
// its beginning, and PaceInitial more for every PaceStepBytes of it
// received, counted to the byte (a client sending slower than that, 512
// bytes a second, is holding a place rather than using it); the bytes
// that wait unread in its socket count as received (the server's view of
// a place: a loop busy elsewhere for a while costs no connection its
// place). What it sent ahead of the pace buys it at most PaceLead from
// the time it came (what came within the part's first PaceInitial less
// PaceSlack, from the part's beginning): a burst is not banked (64 KiB
// at once would otherwise buy 2 minutes of a byte now and then). And what
// it sent is judged over the last PaceWindow too: a sender a little below
// the pace, whatever it sent before, is behind once its window holds no
// more of its earlier bytes, rather than once a lead drained slowly. Exactly: a part is
// behind its pace when it has received less than PaceStepBytes for every
// second since it began, its first second free, or less than that for
// every second since any moment some of it came, the first PaceLead
// free; or when what it received within the last PaceWindow (since it
// began, its first second free, while it is younger than that) is less
// than PaceStepBytes for every second from the window's start to
// PaceSlack before the last of those bytes. The slack: bytes count when
// the server reads them (or finds them in the socket), so a piece read a
// moment late, the loop or the client's own machine held, makes a sender
// just at the pace look below it by that moment up to its last bytes;
// PaceSlack forgives that much (125 ms, 64 bytes of the pace). It stays
// under what a sender at 480 bytes a second lacks over the window (128
// bytes, 250 ms), which a slack as large would let keep its place for
// ever: the window tells a sender below 512 bytes a second less
// PaceSlack's bytes over PaceWindow (496) from one at the pace, and
// leaves one between the two to its lead. So a sender at the pace or
// above, each part within a second of the one before (the first within
// the part's first second) and bringing 512 bytes for every second since
// it, never falls behind, at 512 bytes a second as at more, its parts
// read up to PaceSlack later than any earlier one the window holds (one
// read later still: behind from the moment the window asks for the next
// part until that part is read or found in its socket); a sender at a
// steady r bytes a second below 496, in parts of a second or less, falls
// behind at the latest PaceWindow after the last bytes that made up for
// it (4 s, at 480 bytes a second as at 256, after a burst or a re-opened
// connection alike), sooner when its lead is spent first (PaceInitial /
// (1 - r/512) after its beginning: 2 s at half of the pace); one between
// 496 and 512 only once its lead is spent: that long after its
// beginning, at the latest PaceLead / (1 - r/512) after a burst (32 s,
// 64 s at 496). One silent for PaceLead is behind by the end of a caller's wait for a place (WaitForPlace, as
// long). What a connection's first read takes counts as received at its
// coming (HttpAcceptorHost::adopt: taken into its place, or into the
// waiting room before it), so a burst that waited for a place, or sent a
// moment after connecting, has spent that time of its lead: a caller
// waiting with a whole request sees every place given before it came
// behind its pace within its own wait, unless its client keeps sending.
constexpr auto PaceInitial = pace::Initial;
constexpr std::uint64_t PaceStepBytes = pace::StepBytes;
constexpr auto PaceLead = pace::Lead;
constexpr auto PaceWindow = pace::Window;
constexpr auto PaceSlack = pace::Slack;
// The window's slots: what came within one counts until the window no
// longer holds the last byte of it (a slot's width more, at most).
constexpr auto PaceSlot = PaceWindow / static_cast<std::int64_t>(Pace::Slots - 1);
// What a byte buys: 1953125 ns, exactly (no rounding adds up over a long
// upload).
constexpr auto PaceOfAByte = std::chrono::nanoseconds(PaceInitial) / static_cast<std::int64_t>(PaceStepBytes);
static_assert(PaceOfAByte * static_cast<std::int64_t>(PaceStepBytes) == PaceInitial,
              "a byte buys a whole number of nanoseconds");

// A whole request waits this long for a place from the moment it is whole
// (a caller's wait: every place given before it came is behind its pace by
// then, unless its client keeps sending); so does one at the pace, from its
// coming, and up to PacedMore more while it keeps its pace (by then a
// place held below the pace has fallen behind it, however its client
// began). One not whole waits a second for its request (behind its pace
// after that), a moment more once it brought the pace's first second
// (a part read a moment late).
constexpr auto WaitForPlace = pace::Lead;
constexpr auto PacedMore = pace::Window;

// A request not whole is at the pace once its body brought two seconds of
// the pace (a burst, one write or segments of one, comes within
// milliseconds) and what came after its first part seen kept the pace
// from that part to its last, over PacedPartsApart at least, and each part
// brought the pace's bytes for the time since the part before (a burst
// buys nothing ahead): its bytes over its age, and each part's over the
// time since the one before, up to PacedSlackBytes (a part read a moment
// late, about 94 ms of the pace; below what a sender at 480 bytes a
// second lacks by the time it brought two seconds' bytes). Its header does not count: a
// client that sends a large header and then trickles is below the pace.
// 520 bytes a second keeps it, 480 does not, in parts of a second or of a
// quarter, whether its header came with its first bytes or alone.
constexpr std::uint64_t PacedSlackBytes = 48;

// Over the share, the request still arriving that gives its place to a
// request whole by its length is the last come: the one whose part being
// read (header or body) began last, of those that began ShareGrace ago at
// least: of those whose part showed it is below the pace first (what came
// after its first read did not keep it, or nothing came for PaceInitial
// and PaceSlack: see belowThePace). A client re-opening as fast as it is refused comes
// last again and again; an upload that has held its place for a while
// keeps it, and one that came a moment before the callers keeps it while
// senders below the pace (a trickle after a first burst, 480 bytes a
// second) hold places too. Of those that came together (their parts
// begun within ComeTogether of the last come's: taken in the same pass, a
// crowd re-opening as places come free beside an upload that came then),
// one whose part falls behind its pace within LeadOfThePace unless more
// comes goes first, the soonest first (a re-opener's few bytes, a burst's
// lead nearly spent); then one whose part brought less than a second of
// the pace (its lead short of PaceLead from its beginning) and nothing
// after its first read (a re-opener that sends 512 bytes with its header
// and stops, beside an upload that sent its first second at once: their
// places come free together as the re-openers fall behind, and the upload
// is taken in the same moment, last as often as not); then the last come.
// One due so soon whose part began over PaceInitial and PaceSlack ago and
// brought nothing after its first read goes with the first of them, come
// together or not: a sender placed from the waiting room has its part
// begun at its coming, and its bytes read as it takes its place (a crowd
// that sends 1 KiB and stops, placed 1.5 s after it came, is due behind
// 400 ms later); it would otherwise keep its place as if it had held it
// since, while an upload come after it gives way. A sender at the pace
// has brought more by then, or its first read at its coming shows it
// below the pace already (nothing came for PaceInitial and PaceSlack).
// A sender at the pace, each part within a second of the one before, is
// always at least its part's first second ahead of falling behind (each
// byte buys its time; PaceSlack less for a part read a moment late):
// those further ahead cannot be told apart by their pace yet (an upload
// at 520 bytes a second and a client that sent a second's bytes at once
// and keeps the pace for a while), and of them the one that held its
// place the least goes. Only what the server measured decides (when each
// part began, the bytes it received and when, its pace's due): never what
// a header declares, which its client chooses (a crowd declaring short
// bodies would have an upload give way to it), nor how many bytes it
// brought beyond the pace's first second (a crowd that sent its first
// second at once would be ahead of an upload). A connection just
// taken from the listening queue, its request perhaps whole and unread in
// its socket, may be a caller's: it neither counts toward the share nor
// gives its place for it.
constexpr auto ShareGrace = std::chrono::milliseconds(250);
constexpr auto ComeTogether = pace::Slack;
constexpr auto PacedPartsApart = pace::Initial / 2;
constexpr auto LeadOfThePace = PaceInitial - PaceSlack;

} // namespace

void Pace::begin(std::chrono::steady_clock::time_point now)
{
    // A part that begins at a paced coming (its header, or its body with
    // it in the same read) has its first second behind it.
    begun_ = paced_ && now == pacedAt_ ? now - PaceInitial : now;
    lead_ = due_ = now + PaceInitial;
    afterFirst_ = 0;
    count_ = 0;
    windowAsked_ = false;
}

void Pace::beginPaced(std::chrono::steady_clock::time_point at)
{
    paced_ = true;
    pacedAt_ = at;
    begin(at);
}

void Pace::received(std::uint64_t bytes, std::chrono::steady_clock::time_point now,
                    std::chrono::steady_clock::time_point readAt)
{
    // Each byte buys its exact share of PaceInitial (PaceOfAByte): a
    // sender at the pace or above never falls behind it, whatever the size
    // of its parts. What would reach past PaceLead ahead of `now` buys
    // nothing (counted no further: the product stays within the clock's
    // range whatever `bytes`).
    if (bytes == 0)
        return;
    now = std::max(now, begun_);
    const auto at = std::max(now, readAt);
    if (count_ == 0)
        firstAt_ = at;
    else
        afterFirst_ += bytes;
    // Within the part's first second, PaceLead from its beginning: a burst
    // that comes in pieces over that second (its client's writes, the
    // socket's buffers) buys what one sent at once would, whoever came
    // meanwhile. That second ends PaceSlack early: a sender in parts of a
    // second counts them from before the server took its connection, and
    // its second part comes a moment before the part's first second is
    // over; counted within it, that part would buy nothing, and the sender
    // would be behind as its third part is due, one read a moment late.
    const auto lead = std::chrono::time_point_cast<std::chrono::steady_clock::duration>(
        now - begun_ < PaceInitial - PaceSlack ? begun_ + PaceLead : now + PaceLead);
    if (lead_ < lead) {
        const std::uint64_t worth =
            std::min<std::uint64_t>(bytes, static_cast<std::uint64_t>((lead - lead_) / PaceOfAByte) + 1);
        lead_ = std::min(lead_ + PaceOfAByte * static_cast<std::int64_t>(worth), lead);
    }
    // The window: bytes of the same slot of time together.
    const auto slot = [this](std::chrono::steady_clock::time_point t) { return (t - begun_) / PaceSlot; };
    if (count_ > 0 && slot(slots_[newest_].last) == slot(at)) {
        slots_[newest_].bytes += bytes;
        slots_[newest_].last = at;
    } else {
        newest_ = static_cast<std::uint8_t>(count_ == 0 ? 0 : (newest_ + 1) % Slots);
        slots_[newest_] = Slot{at, bytes};
        count_ = static_cast<std::uint8_t>(std::min<std::size_t>(count_ + 1, Slots));
    }
    due_ = lead_;
    windowAsked_ = true;
}

std::chrono::steady_clock::time_point Pace::windowDue() const
{
    // Unless more comes: the window loses its slots one by one, the oldest
    // first, PaceWindow after the last byte of each, and the part's first
    // second PaceWindow after its beginning; what is asked of it only
    // shrinks in between. Due at the first of those moments (from now, the
    // time of the last bytes) at which what it holds falls short of the
    // pace up to PaceSlack before the last bytes.
    const auto now = slots_[newest_].last;
    const auto upTo = now - PaceSlack;
    const auto shortOf = [&](std::chrono::steady_clock::time_point at, std::uint64_t held) {
        const auto from = at - PaceWindow < begun_ ? begun_ + PaceInitial : at - PaceWindow;
        return upTo > from && held < static_cast<std::uint64_t>((upTo - from) / PaceOfAByte);
    };
    const std::size_t oldest = (newest_ + Slots + 1 - count_) % Slots;
    std::uint64_t held = 0;
    std::size_t k = 0; // the slots before it are out of the window
    for (std::size_t i = 0; i < count_; ++i) {
        const Slot& slot = slots_[(oldest + i) % Slots];
        if (slot.last + PaceWindow <= now && k == i)
            ++k;
        else
            held += slot.bytes;
    }
    if (shortOf(now, held))
        return now;
    const auto firstSecondGoes = begun_ + PaceWindow;
    bool firstSecondGone = firstSecondGoes <= now;
    for (; k < count_; ++k) {
        const Slot& slot = slots_[(oldest + k) % Slots];
        const auto goes = slot.last + PaceWindow;
        if (!firstSecondGone && firstSecondGoes <= goes) {
            firstSecondGone = true;
            if (shortOf(firstSecondGoes, held))
                return firstSecondGoes;
        }
        held -= slot.bytes;
        if (shortOf(goes, held))
            return goes;
    }
    return std::chrono::steady_clock::time_point::max();
}

void Admission::looked(AdmissionEntry& entry, const AdmissionLook& look, Time now)
{
    const std::size_t before = entry.looked;
    entry.looked = look.bytes;
    entry.atPeek = !look.byLength && look.atPeek;
    entry.cutShort = look.byLength && look.cutShort;
    entry.headerOnly = look.byLength && look.headerOnly;
    const bool whole = look.byLength || entry.atPeek;
    if (whole && !entry.whole)
        entry.wholeAt = now; // its wait runs from now
    entry.whole = whole;
    if (whole) {
        entry.paced = false;
        return;
    }
    if (look.bytes <= before)
        return;
    // Its parts judged by when they came, where the look knows it: a look
    // made late (the loop held elsewhere, or the machine) does not make a
    // sender at the pace look below it.
    const Time came = look.came != Time{} ? std::clamp(look.came, entry.grewAt, now) : now;
    if (before == 0) {
        entry.seenAt = came;
        entry.firstBody = look.body;
    }
    // This part's body bytes, over the time since the part before.
    const std::uint64_t part = before == 0 ? 0 : look.body - std::min(look.body, entry.body);
    const auto gap = came - entry.grewAt;
    entry.grewAt = came;
    entry.body = look.body;
    const auto age = came - entry.seenAt;
    const std::uint64_t since = entry.body - std::min(entry.body, entry.firstBody);
    // Kept over its age, and by this part since the one before: what came
    // ahead of the pace is not banked (5,000 bytes twice, then a byte a
    // second, is below the pace from that byte on).
    entry.keeping = since > 0 && PaceOfAByte * static_cast<std::int64_t>(since + PacedSlackBytes) >= age &&
                    PaceOfAByte * static_cast<std::int64_t>(part + PacedSlackBytes) >= gap;
    entry.paced = entry.keeping && entry.body >= 2 * pace::StepBytes && age >= PacedPartsApart;
}

bool Admission::pacedAt(const AdmissionEntry& entry, Time now)
{
    return !entry.whole && entry.paced && now - entry.grewAt <= pace::Initial + pace::Slack;
}

Admission::Time Admission::firstSecond(const AdmissionEntry& entry)
{
    // One whose first part came a moment after it connected (a client
    // behind a slow link or a relay) has the same second to show its pace
    // as one that sent at once.
    return entry.looked > 0 ? std::max(entry.since, entry.seenAt) : entry.since;
}

bool Admission::waitOver(const AdmissionEntry& entry, Time now)
{
    if (entry.whole)
        return now - std::max(entry.since, entry.wholeAt) > WaitForPlace;
    // The others wait from their first second.
    const Time from = firstSecond(entry);
    if (entry.paced)
        return now - from > (pacedAt(entry, now) ? WaitForPlace + PacedMore : WaitForPlace);
    // One whose body keeps the pace may yet show it (two seconds of its
    // bytes): it waits for that while each part keeps it.
    if (entry.keeping && now - entry.grewAt <= pace::Initial + pace::Slack)
        return now - from > WaitForPlace + pace::Slack;
    return now - from > (entry.looked >= pace::StepBytes ? pace::Initial + pace::Slack : pace::Initial);
}

int Admission::rank(const AdmissionEntry& entry, Time now)
{
    if (entry.whole)
        return entry.headerOnly ? 2 : entry.atPeek ? 1 : 0;
    return entry.paced && pacedAt(entry, now) ? -1 : 3;
}

Admission::Claim Admission::claimOf(const AdmissionEntry& entry, Time now) const
{
    switch (rank(entry, now)) {
    case -1:
        return Claim::Paced;
    case 0:
        // Cut short by its client's end, it is as whole as it will be (its
        // answer says so), but it is no caller's call: no place is given up
        // for it over the share (a crowd that sends a header and closes
        // would otherwise push out an upload at every close).
        return entry.cutShort ? Claim::CutShort : Claim::Whole;
    case 2:
        // A header that asks leave to send its body: its client waits for
        // the "100 Continue" its place brings, its request whole as far as
        // it can send it. It has the share's give-way as any whole request.
        return Claim::Whole;
    case 1:
        return Claim::Other;
    default:
        return Claim::NotWhole;
    }
}

bool Admission::full(const AdmissionPlaces& places) const
{
    return limits_.maxConnections > 0 &&
           places.openConnections() >= static_cast<std::size_t>(limits_.maxConnections);
}

std::size_t Admission::arrivingShare() const
{
    if (limits_.arrivingPlaces > 0)
        return static_cast<std::size_t>(limits_.arrivingPlaces);
    return static_cast<std::size_t>(std::max(limits_.maxConnections, 0)) / 2;
}

bool Admission::holdsShare(const AdmissionPlace& place, Time now)
{
    return place.arriving() && now - place.partBegan >= ShareGrace;
}

bool Admission::belowThePace(const AdmissionPlace& place, Time now)
{
    return belowThePace(place.partBegan, place.partFirstAt, place.partLastAt, place.partAfterFirst, now);
}

bool Admission::belowThePace(Time began, Time firstAt, Time lastAt, std::uint64_t afterFirst, Time now)
{
    // As the waiting room judges a request (see looked): what came after
    // its first read did not keep the pace up to its last bytes, or nothing
    // came for a while. Its first read alone shows nothing (a burst, an
    // upload's first part): the pace of such parts is not known yet.
    if (now - std::max(began, lastAt) > pace::Initial + pace::Slack)
        return true;
    // Counted in bytes: what a part brings is not bounded.
    const auto span = lastAt - firstAt;
    return afterFirst > 0 && afterFirst + PacedSlackBytes < static_cast<std::uint64_t>(span / PaceOfAByte);
}

std::size_t Admission::arriving(const AdmissionPlaces& places, Time now)
{
    std::size_t n = 0;
    for (std::size_t i = 0, open = places.openConnections(); i < open; ++i)
        n += holdsShare(places.placeAsRead(i), now) ? 1 : 0;
    return n;
}

std::size_t Admission::arrivingNow(const AdmissionPlaces& places, Time now) const
{
    if (!arrivingCount_)
        arrivingCount_ = arriving(places, now);
    return *arrivingCount_;
}

bool Admission::claimShareOk(const AdmissionPlaces& places, Claim claim, Time now) const
{
    // Only a request whole by its length (or by its client's end) has a
    // place whatever the requests still arriving hold; the others take one
    // within their share.
    return claim == Claim::Whole || claim == Claim::CutShort || claim == Claim::Newcomer ||
           limits_.maxConnections <= 0 || arrivingNow(places, now) < arrivingShare();
}

bool Admission::placeCanComeFree(const AdmissionPlaces& places)
{
    // One reads a request (and may fall behind its pace), or lingers after
    // its answer, or sends an answer (whether it keeps its connection or
    // closes it, the place comes free once it is out), or holds a request
    // of a client that keeps its connection (answered so, it waits idle for
    // its next request, and an idle one gives its place).
    for (std::size_t i = 0, n = places.openConnections(); i < n; ++i)
        if (const AdmissionPlace p = places.placeAsRead(i); p.reading || p.lingering || places.comesFree(i))
            return true;
    return false;
}

std::optional<std::size_t> Admission::lastCome(const std::vector<ShareHolder>& holders)
{
    // Of those below the pace if any, else of them all: the last come, and
    // of those come together with it one due behind its pace within
    // LeadOfThePace, the soonest due first, then one whose part brought
    // less than a second of the pace and nothing after its first read,
    // then the last come (the first in the places of equals). One so due
    // whose part began over PaceInitial and PaceSlack ago and brought
    // nothing after its first read goes with those come together,
    // wherever it came.
    const bool anyBelow = std::any_of(holders.begin(), holders.end(), [](const ShareHolder& h) { return h.below; });
    std::optional<Time> last;
    for (const ShareHolder& h : holders)
        if (h.below == anyBelow && (!last || h.began > *last))
            last = h.began;
    const ShareHolder* best = nullptr;
    const auto goesBefore = [](const ShareHolder& a, const ShareHolder& b) {
        if (a.shortLead != b.shortLead)
            return a.shortLead;
        if (a.shortLead && a.due != b.due)
            return a.due < b.due;
        if (a.shortOfASecond != b.shortOfASecond)
            return a.shortOfASecond;
        return a.began > b.began;
    };
    for (const ShareHolder& h : holders)
        if (h.below == anyBelow && (*last - h.began <= ComeTogether || (h.shortLead && h.nothingSince)) &&
            (!best || goesBefore(h, *best)))
            best = &h;
    return best ? std::optional<std::size_t>(best->index) : std::nullopt;
}

std::optional<Admission::Victim> Admission::victim(const AdmissionPlaces& places, Time now, Claim claim,
                                                   bool mayLinger) const
{
    // A connection holding a place without using it gives it up: one
    // lingering after its answer first of all (its exchange is over), then
    // one that reads a request behind its pace or past its header's
    // deadline, the one furthest past its time first, then a kept-alive one
    // idle for more than a moment (the one idle longest). Never one holding
    // a complete request. A claim within the share of requests still
    // arriving, with that share taken, only takes the place of another such
    // request behind its pace. A request whole by its length, with more
    // than that share taken, takes the place of the request still arriving
    // that came last (see ShareGrace).
    // One look at each place as far as its connection has read (no call to
    // the system); the candidates past their time or idle are asked again
    // in turn, the best first, until none left can go before the best found.
    const bool shareLeft = claimShareOk(places, claim, now);
    const auto pastItsTime = [&](const AdmissionPlace& p) {
        Clock::duration past = Clock::duration::min();
        if (limits_.headerTimeoutMs > 0)
            past = now - p.progressAt - std::chrono::milliseconds(limits_.headerTimeoutMs);
        if (!p.betweenRequests)
            past = std::max(past, now - p.paceDue);
        return past;
    };
    const auto idlePast = [&](const AdmissionPlace& p) {
        return p.betweenRequests && now - p.progressAt >= std::chrono::milliseconds(limits_.idleGraceMs);
    };
    std::vector<std::pair<Clock::duration, std::size_t>> behind;
    std::vector<std::pair<Time, std::size_t>> idles;
    // Those holding the share (when over it, one gives way for a request
    // whole by its length).
    std::vector<ShareHolder>& holders = holders_;
    holders.clear();
    std::size_t arrivingCount = 0;
    for (std::size_t i = 0, n = places.openConnections(); i < n; ++i) {
        const AdmissionPlace p = places.placeAsRead(i);
        if (p.lingering && mayLinger && shareLeft)
            return Victim{i, GiveUp::Lingering, false};
        if (!p.reading)
            continue;
        if (holdsShare(p, now)) {
            ++arrivingCount;
            if (claim == Claim::Whole)
                holders.push_back({p.partBegan, p.paceDue, p.partFirstAt, p.partLastAt, p.partAfterFirst, i});
        }
        if (!shareLeft && !p.arriving())
            continue;
        if (const auto past = pastItsTime(p); past > Clock::duration::zero())
            behind.push_back({past, i});
        if (shareLeft && idlePast(p))
            idles.push_back({p.progressAt, i});
    }
    // Every place counted: the call's next decisions need not count again.
    arrivingCount_ = arrivingCount;
    // The furthest past its time (the first of equals), as its socket
    // stands: a place only comes nearer its time once its unread bytes
    // count, so those behind the best found so far are not asked.
    const auto nearer = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second > b.second;
    };
    std::make_heap(behind.begin(), behind.end(), nearer);
    std::optional<Victim> best;
    Clock::duration furthest{};
    for (auto end = behind.end(); end != behind.begin(); --end) {
        const auto [asRead, i] = behind.front();
        if (best && (furthest > asRead || (furthest == asRead && best->index < i)))
            break;
        std::pop_heap(behind.begin(), end, nearer);
        const AdmissionPlace p = places.place(i);
        if (!shareLeft && !p.arriving())
            continue;
        const auto past = pastItsTime(p);
        if (past > Clock::duration::zero() && (!best || past > furthest || (past == furthest && i < best->index))) {
            best = Victim{i, GiveUp::Behind, p.betweenRequests};
            furthest = past;
        }
    }
    if (best)
        return best;
    // Else the one idle longest (the first of equals), as its socket
    // stands: its unread bytes only make it idle since later, or not idle.
    const auto later = [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second > b.second;
    };
    std::make_heap(idles.begin(), idles.end(), later);
    Time idleSince{};
    for (auto end = idles.end(); end != idles.begin(); --end) {
        const auto [asRead, i] = idles.front();
        if (best && (idleSince < asRead || (idleSince == asRead && best->index < i)))
            break;
        std::pop_heap(idles.begin(), end, later);
        const AdmissionPlace p = places.place(i);
        if (idlePast(p) && (!best || p.progressAt < idleSince || (p.progressAt == idleSince && i < best->index))) {
            best = Victim{i, GiveUp::Idle, true};
            idleSince = p.progressAt;
        }
    }
    if (best)
        return best;
    if (claim == Claim::Whole && arrivingCount > arrivingShare()) {
        // How each stands now, asked only over the share.
        for (ShareHolder& h : holders) {
            h.below = belowThePace(h.began, h.firstAt, h.lastAt, h.afterFirst, now);
            h.shortLead = h.due < now + LeadOfThePace;
            h.shortOfASecond = h.afterFirst == 0 && h.due < h.began + PaceLead;
            h.nothingSince = h.afterFirst == 0 && now - h.began > PaceInitial + PaceSlack;
        }
        if (const auto i = lastCome(holders))
            return Victim{*i, GiveUp::Share, false};
    }
    return std::nullopt;
}

Admission::Time Admission::due(const AdmissionPlaces& places, Time now, bool mayLinger) const
{
    // When the first place falls behind its pace, passes its header's
    // deadline, or has been idle long enough to be given up; now when one
    // lingers, or when requests still arriving hold more than their share.
    auto due = Time::max();
    std::size_t arrivingCount = 0;
    for (std::size_t i = 0, n = places.openConnections(); i < n; ++i) {
        const AdmissionPlace p = places.place(i);
        if (p.lingering && mayLinger)
            due = std::min(due, now);
        if (!p.reading)
            continue;
        arrivingCount += holdsShare(p, now) ? 1 : 0;
        if (limits_.headerTimeoutMs > 0)
            due = std::min(due, p.progressAt + std::chrono::milliseconds(limits_.headerTimeoutMs));
        due = std::min(due, p.betweenRequests ? p.progressAt + std::chrono::milliseconds(limits_.idleGraceMs)
                                              : p.paceDue);
    }
    if (limits_.maxConnections > 0 && arrivingCount > arrivingShare())
        due = std::min(due, now);
    return due;
}

void Admission::cameFree(std::size_t openStill, Time now)
{
    // Come free at the bound (its connection held the last place, or every
    // place was taken within the moment): kept a moment for a request whole
    // by its length. No more are kept than are free.
    if (limits_.maxConnections <= 0 || limits_.placeKeptMs <= 0)
        return;
    if (openStill >= static_cast<std::size_t>(limits_.maxConnections))
        fullAt_ = now;
    if (now - fullAt_ < std::chrono::milliseconds(limits_.placeKeptMs))
        keptFree_.push_back(now);
}

bool Admission::placeFreeForAny(const AdmissionPlaces& places, Time now)
{
    // The places kept are the last ones come free within placeKeptMs, no
    // more than are free: a request whole by its length that takes a free
    // place takes a kept one (the one kept longest goes).
    if (full(places))
        return false;
    if (keptFree_.empty())
        return true;
    const std::size_t open = places.openConnections();
    const std::size_t free =
        limits_.maxConnections > 0 ? static_cast<std::size_t>(limits_.maxConnections) - std::min(
                                                                                            open, static_cast<std::size_t>(limits_.maxConnections))
                                   : keptFree_.size() + 1;
    const auto kept = std::chrono::milliseconds(limits_.placeKeptMs);
    while (!keptFree_.empty() && (keptFree_.front() + kept <= now || keptFree_.size() > free))
        keptFree_.pop_front();
    return free > keptFree_.size();
}

bool Admission::grant(Actor& actor, Time now, Claim claim)
{
    const bool isFull = full(actor);
    switch (claim) {
    case Claim::Whole:
    case Claim::CutShort:
        // Any free place, a kept one included, or one given up.
        if (!isFull)
            return true;
        break;
    case Claim::Paced:
        // Within the share: any free place, a kept one included. With the
        // share taken, free places or not, only the place of a request still
        // arriving behind its pace (see victim): their number unchanged.
        if (!isFull && claimShareOk(actor, claim, now))
            return true;
        break;
    case Claim::Other:
        if (placeFreeForAny(actor, now))
            return claimShareOk(actor, claim, now);
        if (!isFull)
            return false;
        break;
    case Claim::NotWhole:
    case Claim::Newcomer:
        // Only a place free that nobody whole waits for: never one made.
        return placeFreeForAny(actor, now) && claimShareOk(actor, Claim::NotWhole, now);
    }
    const auto v = victim(actor, now, claim, actor.mayLinger());
    if (!v)
        return false;
    giveUpCounted(actor, *v, now);
    return true;
}

void Admission::giveUpCounted(Actor& actor, const Victim& victim, Time now)
{
    // The place that goes takes its part of the count with it.
    const bool held = arrivingCount_ && holdsShare(actor.placeAsRead(victim.index), now);
    actor.giveUp(victim);
    if (held)
        --*arrivingCount_;
}

void Admission::admitCounted(Actor& actor, const AdmissionEntry& entry, Time now)
{
    // The place taken adds its part (one at the pace may hold the share at
    // once: its part began at its last part seen, its first second behind
    // it). A connection gone as it was taken (its client's reset found by
    // its first read) adds nothing.
    const std::size_t open = actor.openConnections();
    actor.admit(entry);
    if (arrivingCount_ && actor.openConnections() > open)
        *arrivingCount_ += holdsShare(actor.placeAsRead(open), now) ? 1 : 0;
}

bool Admission::readyAhead(const std::vector<AdmissionEntry>& room, const AdmissionPlaces& places, std::size_t index,
                           Time now) const
{
    // A request that may take a place before this one: of a lower rank, or
    // of the same rank and come before; one at the pace only while the share
    // of requests still arriving has room for it.
    // Ready are those of a rank below 3 (see rank).
    const int own = rank(room[index], now);
    int pacedOk = -1;
    for (std::size_t i = 0; i < room.size(); ++i) {
        if (i == index)
            continue;
        const AdmissionEntry& e = room[i];
        if (e.whole) {
            if (const int r = rank(e, now); r == own ? i < index : r < own)
                return true;
            continue;
        }
        // At the pace: ahead only within the share, once known taken the
        // others' pace not asked.
        if (!e.paced || pacedOk == 0 || (own == -1 && i > index) || !pacedAt(e, now))
            continue;
        if (pacedOk < 0)
            pacedOk = claimShareOk(places, Claim::Paced, now) ? 1 : 0;
        if (pacedOk == 1)
            return true;
    }
    return false;
}

bool Admission::placeOne(std::vector<AdmissionEntry>& room, Actor& actor, std::size_t index, Time now)
{
    forget();
    if (!ready(room[index], now) || readyAhead(room, actor, index, now) || !grant(actor, now, claimOf(room[index], now)))
        return false;
    const AdmissionEntry entry = room[index];
    room.erase(room.begin() + static_cast<std::ptrdiff_t>(index));
    admitCounted(actor, entry, now);
    return true;
}

void Admission::placeWaiting(std::vector<AdmissionEntry>& room, Actor& actor, Time now, bool byLengthOnly)
{
    // The waiting room, in the order of coming: those at the pace first (if
    // their share has room), then those whole by their length, those taken
    // as whole at the look's size, those whole by their header; one not
    // whole takes only a place free that no whole request waits for, within
    // the share. One whose wait is over is told the server is busy, and all
    // of them when no place can come free.
    if (room.empty())
        return;
    forget();
    // Those that may take a place, by rank, the first come first within
    // each; those placed leave the room together below. Those at the pace
    // first, as the pass over the room meets them, until one has no place
    // within its share: the others are passed over then, their pace not
    // asked (the whole ones may still have theirs).
    bool placed = false;
    for (std::size_t i = 0; i < room.size(); ++i) {
        if (room[i].whole || !room[i].paced || !pacedAt(room[i], now))
            continue;
        if (!grant(actor, now, Claim::Paced))
            break;
        admitCounted(actor, room[i], now);
        room[i].fd = -1; // placed: leaves the room below
        placed = true;
    }
    // Then the whole ones: their three ranks counted, then each entry put
    // after those of the lower ranks.
    std::vector<std::pair<int, std::size_t>>& order = order_;
    order.clear();
    std::size_t ofRank[3] = {};
    for (std::size_t i = 0; i < room.size(); ++i) {
        if (!room[i].whole)
            continue;
        if (const int r = rank(room[i], now); r <= 0 || !byLengthOnly) {
            order.push_back({r, i});
            ++ofRank[r];
        }
    }
    if (ofRank[0] != order.size() && ofRank[1] != order.size() && ofRank[2] != order.size()) {
        std::size_t at[3] = {0, ofRank[0], ofRank[0] + ofRank[1]};
        sorted_.resize(order.size());
        for (const auto& o : order)
            sorted_[at[o.first]++] = o;
        order.swap(sorted_);
    }
    for (const auto& [r, i] : order) {
        if (grant(actor, now, claimOf(room[i], now))) {
            admitCounted(actor, room[i], now);
            room[i].fd = -1;
            placed = true;
            continue;
        }
        // No place for one taken as whole at the look's size: one whose
        // header asks leave to send its body may still have one given up;
        // nor for one cut short: those whole by their length after it may
        // have the share's.
        if (r != 1 && !room[i].cutShort)
            break;
    }
    if (placed)
        room.erase(std::remove_if(room.begin(), room.end(), [](const AdmissionEntry& e) { return e.fd < 0; }),
                   room.end());
    if (byLengthOnly)
        return;
    // Those placed or told leave the room together once the pass is over
    // (one pass, however many go): marked meanwhile, as above.
    int canFree = -1; // whether a place can come free, once asked
    bool left = false;
    const auto leave = [&left](AdmissionEntry& e) {
        e.fd = -1;
        left = true;
    };
    for (std::size_t i = 0; i < room.size();) {
        if (!ready(room[i], now) && grant(actor, now, Claim::NotWhole)) {
            admitCounted(actor, room[i], now);
            leave(room[i++]);
            continue;
        }
        if (canFree < 0)
            canFree = placeCanComeFree(actor) ? 1 : 0;
        const bool none = full(actor) && canFree == 0;
        if (!room[i].whole && waitOver(room[i], now) && !none) {
            // At the end of its wait, what came since the last look (a part
            // the loop had no turn to see yet) may make it whole, or keep
            // its pace: looked at once more.
            if (!actor.lookAgain(i))
                continue; // gone
        }
        if (waitOver(room[i], now) || none) {
            // Told why: no place could come free, or none came within its
            // wait (busy), or its request was not whole in its time.
            const AdmissionEntry& entry = room[i];
            const auto why = entry.whole || entry.paced || canFree == 0 ? HttpServer::TurnedAway::Busy
                                                                        : HttpServer::TurnedAway::NotWhole;
            actor.turnAway(entry, why);
            leave(room[i++]);
            continue;
        }
        ++i;
    }
    if (left)
        room.erase(std::remove_if(room.begin(), room.end(), [](const AdmissionEntry& e) { return e.fd < 0; }),
                   room.end());
}

Admission::Arrival Admission::arrive(const std::vector<AdmissionEntry>& room, Actor& actor, Time now,
                                     const std::function<std::size_t()>& lookWhole, bool roomFree)
{
    forget();
    // Below the bound, nobody waiting and no place kept: a place at once,
    // its socket not looked at.
    if (room.empty() && (keptFree_.empty() ? !full(actor) : placeFreeForAny(actor, now)))
        return Arrival::Adopt;
    const std::size_t looked = lookWhole();
    const bool isFull = full(actor);
    if (!isFull) {
        // A place is free: a request whole by its length takes it (a kept
        // one included); any other waits with the room, placed at the room's
        // look, or as its request is seen whole.
        if (looked > 0 || !roomFree)
            return Arrival::Adopt;
        return Arrival::Wait;
    } else {
        // Every place taken: a place given up for it, unless a whole request
        // of the room goes before it (one whole by its length before a
        // newcomer whole by its length; any that may take a place before
        // one that is not whole).
        // Ready are those of a rank below 3 (see rank); whether the share has
        // room for one at the pace is asked once.
        bool ahead = false;
        int pacedOk = -1;
        for (const AdmissionEntry& e : room) {
            if (e.whole) {
                if (looked == 0 || rank(e, now) == 0) {
                    ahead = true;
                    break;
                }
                continue;
            }
            // At the pace: ahead of a whole request only within the share;
            // once that is known taken, the others' pace is not asked.
            if (!e.paced || pacedOk == 0 || !pacedAt(e, now))
                continue;
            if (looked > 0 && pacedOk < 0)
                pacedOk = claimShareOk(actor, Claim::Paced, now) ? 1 : 0;
            if (looked == 0 || pacedOk == 1) {
                ahead = true;
                break;
            }
        }
        if (!ahead) {
            if (const auto v = victim(actor, now, looked > 0 ? Claim::Whole : Claim::Newcomer, actor.mayLinger())) {
                actor.giveUp(*v);
                forget();
                return Arrival::Adopt;
            }
        }
    }
    // No place now: the waiting room, unless none can come free.
    if (!placeCanComeFree(actor))
        return Arrival::Refuse;
    return looked > 0 ? Arrival::WaitWhole : Arrival::Wait;
}

bool Admission::firstRankWaits(const std::vector<AdmissionEntry>& room, Time now)
{
    // Asked at every signal of the room's sockets: those neither whole nor
    // paced (most of a room of slow clients) are passed over at once.
    for (const AdmissionEntry& e : room)
        if (mayRank(e) && rank(e, now) <= 0)
            return true;
    return false;
}

bool Admission::placeCameFree(const std::vector<AdmissionEntry>& room, const AdmissionPlaces& places, Time now)
{
    cameFree(places.openConnections() + 1, now);
    placeFreeForAny(places, now);
    return firstRankWaits(room, now);
}

std::optional<Admission::Time> Admission::nextLook(const std::vector<AdmissionEntry>& room,
                                                   const AdmissionPlaces& places, Time now, bool mayLinger) const
{
    if (!full(places) || !firstRankWaits(room, now))
        return std::nullopt;
    return due(places, now, mayLinger);
}

} // namespace platform
