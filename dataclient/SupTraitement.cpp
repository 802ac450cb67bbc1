/*
 * Keeps the stack of operations in progress and gives operation codes their readable names.
 * TGardeTraitement pushes and pops codes on a single stack shared by the whole process, whose
 * bottom entry answers TraitementCourant. Names come from a constant table built from the .inc
 * list and searched by code, with a formatted text for codes it lacks.
 */
#include "dataclient/SupTraitement.h"

#include "localisation/Traduction.h"

#include "runtime/SysUtils.h"
#include "runtime/TracerModule.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

constexpr TypeNomTraitement kNoms[] = {
#define QZ_OPERATION(nom, code) {code, false, #nom},
#define QZ_OPERATION_CLE(code, cle) {code, true, cle},
#define QZ_OPERATION_NOMMEE(nom, code, cle) {code, true, cle},
#include "dataclient/CodesTraitement.inc"
};

// Evaluated at compile time: NomTraitement's binary search relies on strictly ascending codes, so
// a misplaced or duplicate entry stops the build.
constexpr bool triee()
{
    for (std::size_t i = 1; i < std::size(kNoms); ++i)
        if (kNoms[i - 1].Code >= kNoms[i].Code)
            return false;
    return true;
}
static_assert(triee(), "the list of operation codes must be sorted by code, each code once");
static_assert(std::size(kNoms) == 521);

struct Pile {
    uint32_t profondeur = 0;
    std::vector<uint32_t> stockage; // size() is the capacity
};

Pile& pile()
{
    static Pile p;
    return p;
}

constexpr std::string_view kCleInconnu = "SupTraitementInconnu";
constexpr std::string_view kTexteInconnu = "Traitement inconnu (%d)";

std::string traduire(std::string_view cle)
{
    return TexteCle(cle);
}

} // namespace

uint32_t EmpilerTraitement(uint32_t code)
{
    Pile& p = pile();
    if (p.profondeur >= p.stockage.size())
        p.stockage.resize(p.stockage.size() + 50);
    ++p.profondeur;
    p.stockage[p.profondeur - 1] = code;
    return p.profondeur;
}

void DepilerTraitement()
{
    Pile& p = pile();
    if (p.profondeur == 0)
        return;
    --p.profondeur;
    // Shrinking leaves more than 50 entries free, so a push right after it does not grow the
    // storage again. With capacity 150, popping from depth 50 to 49 gives 149 < 150 and the
    // capacity drops to 100.
    if (p.profondeur + 100 < p.stockage.size()) {
        p.stockage.resize(p.stockage.size() - 50);
        p.stockage.shrink_to_fit();
    }
}

uint32_t TraitementCourant()
{
    const Pile& p = pile();
    // Index 0 is the outermost operation; nested ones pushed above it do not change the answer.
    return p.profondeur == 0 ? 0 : p.stockage[0];
}

uint32_t ProfondeurTraitements() { return pile().profondeur; }
uint32_t CapaciteTraitements() { return static_cast<uint32_t>(pile().stockage.size()); }

const TypeNomTraitement* TableNomsTraitements(std::size_t& nombre)
{
    nombre = std::size(kNoms);
    return kNoms;
}

std::string NomTraitement(uint32_t code)
{
    const auto* fin = std::end(kNoms);
    const auto* e = std::lower_bound(std::begin(kNoms), fin, code,
                                     [](const TypeNomTraitement& a, uint32_t c) { return a.Code < c; });
    if (e != fin && e->Code == code)
        return e->EstCle ? traduire(e->Texte) : std::string(e->Texte);
    // Codes with the top bit set show as negative numbers: 0x80000001 gives -2147483647.
    const int32_t signe = static_cast<int32_t>(code);
    try {
        return Format(traduire(kCleInconnu), {signe});
    } catch (const EConvertError&) {
        // A translation whose placeholders do not fit: the built-in text.
        return Format(kTexteInconnu, {signe});
    }
}

void InitialiserSupTraitement() { TracerModule("Initialisation du module SupTraitement."); }

void FinaliserSupTraitement()
{
    Pile& p = pile();
    // Depth goes to zero along with the storage, so a later pop returns at once and a later push
    // allocates afresh.
    p.profondeur = 0;
    std::vector<uint32_t>().swap(p.stockage);
    TracerModule("Finalisation du module SupTraitement.");
}
