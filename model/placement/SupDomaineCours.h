// The weeks of courses: period changes (the weeks of Domaine and
// DomainePotentiel and the week count of courses), presence changes (the
// weeks a resource takes part in courses), and the extraction marks of
// courses and resources.
//
// Period change record (52 bytes, sent as it stands): potential weeks added
// 7 at 0, potential weeks removed 7 at 7, weeks added 7 at 14, weeks removed
// 7 at 21, SansDomaineInitial byte at 28, 3 zero bytes, NouveauNombreSemaines
// int32 at 32, 1 zero byte, EtatsProteges at 37, OptionPlacement at 38, 1
// zero byte, PlaceCours int32 at 40, 8 zero bytes.
// Presence change record (24 bytes): weeks added 7 at 0, weeks removed 7 at
// 7, CreerRelationsManquantes at 14, LimiterAuxSemainesLibres at 15,
// SansProtectionDerniereRessource at 16, 3 zero bytes, NombreCoursModifies
// int32 at 20.
// Both travel with two course lists, the courses to change and the courses
// refused: the record, then for each list an int32 length L and L bytes of
// identifier buffer (int32 count, the identifiers). A server that accepts
// the request answers in the same form, which replaces the record and both
// lists (unknown identifiers dropped); a refused request brings no answer
// and leaves them as they were.
#pragma once

#include "runtime/Domaine.h"
#include "runtime/EnsembleTrie.h"

#include <cstdint>
#include <span>
#include <vector>

inline constexpr int32_t TailleModificationDomaine = 52;
inline constexpr int32_t TailleModificationPresence = 24;

// Two course lists (record numbers), owned.
struct TListesCours {
    TListesCours();
    ~TListesCours();
    TListesCours(const TListesCours&) = delete;
    TListesCours& operator=(const TListesCours&) = delete;
    TypeEnsembleTrie Cours;    // the courses to change
    TypeEnsembleTrie Refuses;  // the courses the change was refused for
};

// CreerModificationDomaine: a zeroed record with two empty lists (freed with
// the object).
struct TModificationDomaine : TListesCours {
    TypeDomaineHebdomadaire SemainesPotentiellesAjoutees{};
    TypeDomaineHebdomadaire SemainesPotentiellesRetirees{};
    TypeDomaineHebdomadaire SemainesAjoutees{};
    TypeDomaineHebdomadaire SemainesRetirees{};
    uint8_t SansDomaineInitial = 0;
    int32_t NouveauNombreSemaines = 0;
    uint8_t EtatsProteges = 0;
    uint8_t OptionPlacement = 0;
    int32_t PlaceCours = 0;
};

// CreerModificationPresence.
struct TModificationPresence : TListesCours {
    TypeDomaineHebdomadaire SemainesPresenceAjoutees{};
    TypeDomaineHebdomadaire SemainesPresenceRetirees{};
    uint8_t CreerRelationsManquantes = 0;
    uint8_t LimiterAuxSemainesLibres = 0;
    uint8_t SansProtectionDerniereRessource = 0;
    int32_t NombreCoursModifies = 0;
};

// The serialised forms, and reading an answer back into the record and
// its lists (false, nothing changed, when the answer is not of that form).
std::vector<uint8_t> SerialiserModificationDomaine(const TModificationDomaine& m);
bool LireModificationDomaine(std::span<const uint8_t> octets, TModificationDomaine& m);
std::vector<uint8_t> SerialiserModificationPresence(const TModificationPresence& m);
bool LireModificationPresence(std::span<const uint8_t> octets, TModificationPresence& m);

// The period change (0x801C0200, no course parameter). Without the right
// DroitModifierCours it is refused (false) with nothing sent; when its four
// week sets are empty and NouveauNombreSemaines is 0 or less there is
// nothing to do: true, nothing sent, no operation pushed. Client mode: the
// answer replaces the record and the lists; the result is the server's. In
// exclusive mode each course of the first list is changed in turn
// (AppliquerModificationDomaineCours); a course gone or refused moves to
// the second list; the result is that of the last live course (false for
// an empty list).
[[nodiscard]] bool AppliquerModificationDomaine(TModificationDomaine& m);

// Whether the change may be made on the current course: 2 refused (the
// course is protected against the user, or in state 1 or 5 with that state
// in EtatsProteges, or weeks its week summary does not allow), 3 refused
// for the week counts (the whole Domaine or DomainePotentiel removed, fewer
// potential weeks than the count asks, a count outside the summary's), 1
// nothing would change, 0 the change is possible. The week sets are first
// cut to what really changes (weeks removed that the course holds, weeks
// added that it lacks) and checked in the order: removed from Domaine,
// added to it, added to DomainePotentiel, the new count, removed from
// DomainePotentiel. The course is left as it was; with `garder` the record
// keeps its cut sets.
int32_t TesterModificationDomaine(TModificationDomaine& m, bool garder);
// Applies the change to the current course (exclusive mode) when the test
// answers 0. A placed course whose count changes or that gains weeks
// leaves its place and comes back to it over its weeks still there and the
// new weeks free there. A parent changes through its children; weeks
// removed that would empty a course's Domaine lower its count instead.
// The relations follow the weeks; a family is compacted afterwards.
[[nodiscard]] bool AppliquerModificationDomaineCours(const TModificationDomaine& m);
// The current parent's Domaine and DomainePotentiel become the unions of
// its children's.
void RecalculerDomainesParent();

// The presence change of the current resource (0x801C0202, the resource's
// identifier as parameter). Client mode: the answer replaces the record and
// the lists; the result is the server's. Exclusive mode: in the current
// course (each child of a parent) the resource gains and loses weeks:
// weeks added are dropped when it may not join the course, weeks removed
// when the user may not change it or (unless SansProtectionDerniereRessource)
// when it is the course's last resource and its relation would be left
// without weeks; both are cut to the potential weeks outside the locked
// weeks; weeks added must be free for the resource at the course's place
// (LimiterAuxSemainesLibres: cut to them). A room group of several rooms
// fills its occurrences in turn and, with CreerRelationsManquantes, gets a
// new one up to its room count; a grouping carries the resources it
// gathers. Refused courses go to the second list; NombreCoursModifies
// counts the others; true when it is not 0.
[[nodiscard]] bool ModifierPresenceRessource(TModificationPresence& m);

// The current course's extraction mark. Nothing when `extrait` equals the
// course's mark and `force` is clear; otherwise the mark goes on the parent
// (for a child) and every child of it, and the change is signalled. The
// course current before stays current. A local mark: nothing is sent.
void ExtraireCours(bool extrait, bool force);

// The current resource's extraction mark, on its marker relation; the
// resource position is kept. A TD or option marked extracted marks its
// diploma instead. The relations to the resources it holds are marked too
// when the mark is cleared, or when it is set and the resource's kind has
// its OptionsParGenre byte set (rooms always): a room group's rooms through
// their own marker relation. A local mark: nothing is sent.
void ExtraireRessource(bool extrait);
