#include "ReferencesBase.h"

#include "model/SupNetBase.h"
#include "model/frame/TableModele.h"

#include "runtime/Octets.h"

#include <functional>
#include <utility>

namespace qzmodele {

namespace {
namespace references_base {

constexpr int kFamilles = 8, kRessources = 18;
// Where a table that is named by number keeps its number.
struct Numerotation {
    int slot;
    std::size_t decalage;
};
constexpr Numerotation kNumeros[] = {
    {19, 32}, // ".PRT" partitions
    {16, 0},  // ".SIT" sites
    {26, 4},  // ".MCR" memos
    {38, 0},  // ".PSI" publication nodes
};

std::size_t decalageDuNumero(int slot)
{
    for (const Numerotation& n : kNumeros)
        if (n.slot == slot)
            return n.decalage;
    return 0;
}

// A field: its offset, the table it names (or a rule that finds it from the
// record and the base), whether by number, and for which records of its
// table (all when no condition).
struct Champ {
    using Condition = std::function<bool(const std::vector<std::uint8_t>&)>;
    using Regle = std::function<int(const std::vector<std::uint8_t>&, const RecordsBase&)>;
    Champ(int s, std::size_t d, int c, bool n = false, Condition p = {}, Regle r = {})
        : slot(s), decalage(d), cible(c), parNumero(n), pour(std::move(p)), cibleSelon(std::move(r))
    {
    }
    int slot;
    std::size_t decalage;
    int cible; // -1: `cibleSelon` decides
    bool parNumero;
    Condition pour;   // the records of the table the field belongs to (all when empty)
    Regle cibleSelon; // the table named, from the record
};

std::int32_t i32(const std::vector<std::uint8_t>& r, std::size_t at)
{
    return r.size() >= at + 4 ? LireI32(r.data() + at) : 0;
}

// The table of a family relation's element: that of its family's kind.
int tableDuGenreDeFamille(const std::vector<std::uint8_t>& relation, const RecordsBase& base)
{
    const auto t = base.find(kFamilles);
    if (t == base.end())
        return -2;
    const auto f = t->second.find(i32(relation, 4));
    if (f == t->second.end() || f->second.empty())
        return -2; // the family is gone: the relation's family field says so
    switch (f->second[0]) {
    case 0: return 11;
    case 1:
    case 2:
    case 4: return kRessources;
    case 3: return 7;
    case 5: return 13;
    case 6: return 14;
    default: return -1;
    }
}

// The table of a contribution's element: 0 curricula, 1 resources, 2 modules.
int tableDeLElement(const std::vector<std::uint8_t>& apport, const RecordsBase&)
{
    switch (apport.size() > 8 ? apport[8] : 0xFF) {
    case 0: return 13;
    case 1: return kRessources;
    case 2: return 14;
    default: return -1;
    }
}

bool genre(const std::vector<std::uint8_t>& r, std::initializer_list<int> genres)
{
    for (int g : genres)
        if (r.size() > 180 && r[180] == g)
            return true;
    return false;
}

const std::vector<Champ>& Champs()
{
    static const std::vector<Champ> champs = {
        {6, 32, 5},                                     // place: country
        {7, 292, 6},  {7, 368, 6}, {7, 372, 5}, {7, 448, 4}, // student: town, birth place, country, admission
        {9, 0, kFamilles},                              // sub-family: family
        {12, 0, 11},  {12, 4, 11},                      // subject relation
        {17, 4, 16, true}, {17, 8, 16, true},           // travel: sites by number
        // resources: a teacher's civility, status and town; a diploma's, TD's
        // or option's calendar and curriculum; a TD's or option's partition;
        // a room's site
        {18, 220, 0, false, [](const std::vector<std::uint8_t>& r) { return genre(r, {0}); }},
        {18, 224, 15, false, [](const std::vector<std::uint8_t>& r) { return genre(r, {0}); }},
        {18, 500, 6, false, [](const std::vector<std::uint8_t>& r) { return genre(r, {0}); }},
        {18, 184, 2, false, [](const std::vector<std::uint8_t>& r) { return genre(r, {2, 3, 4}); }},
        {18, 188, 13, false, [](const std::vector<std::uint8_t>& r) { return genre(r, {2, 3, 4}); }},
        {18, 132, 19, true, [](const std::vector<std::uint8_t>& r) { return genre(r, {3, 4}); }},
        {18, 192, 16, true, [](const std::vector<std::uint8_t>& r) { return genre(r, {5}); }},
        {19, 36, kRessources},                          // partition: diploma
        {20, 0, -1, false, {}, tableDuGenreDeFamille},  // family relation: element,
        {20, 4, kFamilles},  {20, 8, 9},                // family, sub-family
        {21, 0, kRessources}, {21, 4, kRessources},     // resource relation
        {22, 0, kRessources}, {22, 4, kRessources},     // part link
        {23, 0, 19},  {23, 4, kRessources},             // partition relation (old bases)
        {24, 0, kRessources},                           // class label
        // course: subject, weightings, type, grouping, memo and site by number
        {27, 27, 11}, {27, 31, 1}, {27, 35, 1}, {27, 39, 10}, {27, 47, 25},
        {27, 74, 26, true}, {27, 98, 16, true},
        {28, 0, kRessources}, {28, 4, 27},              // course relation
        {29, 0, 27},  {29, 4, 27},                      // parent and child courses
        {30, 0, kRessources},                           // unavailability
        {31, 0, 27},                                    // course availability
        {32, 4, 11},  {32, 12, -1, false, {}, tableDeLElement}, {32, 16, 10}, // contribution
        {33, 4, kRessources},                           // limited access
        {34, 0, 27},                                    // course protection
        {35, 0, kRessources},                           // quota
        {36, 4, kRessources}, {36, 8, 7},               // resource-student relation
        {37, 0, kRessources},                           // room label
        {38, 4, 38, true},                              // publication node: parent
        {39, 4, kRessources}, {39, 8, 11},              // resource-subject relation
        {40, 0, 13},  {40, 4, 14},                      // curriculum-module relation
        {41, 0, kRessources}, {41, 4, 32}, {41, 8, 2},  // contribution per period
    };
    return champs;
}

// Whether `valeur` names a live record of `cible`.
bool vivant(const RecordsBase& base, int cible, std::int32_t valeur, bool parNumero)
{
    const auto t = base.find(cible);
    if (t == base.end())
        return false;
    if (!parNumero)
        return t->second.count(valeur) != 0;
    const std::size_t at = decalageDuNumero(cible);
    for (const auto& [id, r] : t->second)
        if (i32(r, at) == valeur)
            return true;
    return false;
}

} // namespace references_base
} // namespace

std::vector<ReferenceTrouvee> References(const RecordsBase& base)
{
    using namespace references_base;
    std::vector<ReferenceTrouvee> r;
    for (const Champ& c : Champs()) {
        const auto t = base.find(c.slot);
        if (t == base.end())
            continue;
        for (const auto& [id, record] : t->second) {
            if (c.pour && !c.pour(record))
                continue;
            const std::int32_t valeur = i32(record, c.decalage);
            if (valeur == 0)
                continue;
            const int cible = c.cibleSelon ? c.cibleSelon(record, base) : c.cible;
            r.push_back({c.slot, id, c.decalage, cible, valeur, c.parNumero});
        }
    }
    return r;
}

std::vector<std::string> ReferencesPendantes(const RecordsBase& base)
{
    std::vector<std::string> pendantes;
    for (const ReferenceTrouvee& r : References(base)) {
        if (r.cible == -1)
            continue; // a kind that names no table: not a reference
        if (r.cible >= 0 && references_base::vivant(base, r.cible, r.valeur, r.parNumero))
            continue;
        pendantes.push_back("record " + std::to_string(r.id) + " of slot " + std::to_string(r.slot) + " names " +
                            (r.parNumero ? "number " : "identifier ") + std::to_string(r.valeur) + " at " +
                            std::to_string(r.decalage) + " of slot " + std::to_string(r.cible) + ", gone");
    }
    return pendantes;
}

std::vector<ReferenceTrouvee> ReferencesVers(const RecordsBase& base, int slot, std::int32_t id)
{
    std::vector<ReferenceTrouvee> vers;
    std::int32_t numero = 0;
    if (const auto t = base.find(slot); t != base.end())
        if (const auto r = t->second.find(id); r != t->second.end())
            numero = references_base::i32(r->second, references_base::decalageDuNumero(slot));
    for (const ReferenceTrouvee& r : References(base))
        if (r.cible == slot && r.valeur == (r.parNumero ? numero : id))
            vers.push_back(r);
    return vers;
}

RecordsBase RecordsDuModele(TSupNetBase& base, std::vector<std::string>& illisibles)
{
    RecordsBase records;
    for (int slot = 0; slot < 42; ++slot) {
        TTableModele* t = base.Unite(slot);
        if (!t || !t->Existe())
            continue;
        auto& table = records[slot];
        t->Parcourir(0, 0, nullptr, [&] {
            std::vector<std::uint8_t> reseau(static_cast<std::size_t>(t->TailleReseau()));
            if (t->VersReseau(t->Disposition(), t->Travail(), reseau.data(), t->IdentifiantCourant(), 1))
                table[t->IdentifiantCourant()] = reseau;
            else
                illisibles.push_back("record " + std::to_string(t->IdentifiantCourant()) + " of slot " +
                                     std::to_string(slot) + " cannot be written");
            return false;
        });
    }
    return records;
}

} // namespace qzmodele
