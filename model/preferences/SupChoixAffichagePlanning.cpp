/*
 * Keeps one small table of records in memory, each giving a kind, a choice and a place, and moves
 * it between the defaults, the stream and the callers. Insertions pass through
 * InsererChoixAffichagePlanning, which refuses a second record of the same kind and choice; order
 * lives only in the Position values and is worked out by sorting when a list is asked for. Reading
 * replaces the table, fills it from the stream or the defaults, then adds the choices that older
 * streams lack.
 */
#include "model/preferences/SupChoixAffichagePlanning.h"

#include "model/preferences/SupParametresUtilisateur.h"
#include "runtime/Octets.h"

#include <algorithm>

uint8_t ReglageAffPonderation = 6;

namespace {
namespace choixaffichageplanning {

// In insertion order (the record numbers).
std::vector<TypeChoixAffichagePlanning>& Table()
{
    static std::vector<TypeChoixAffichagePlanning> table;
    return table;
}

// The result points into the vector, so it holds only until the next insertion or clearing.
TypeChoixAffichagePlanning* Chercher(uint8_t genre, uint8_t choix)
{
    for (auto& r : Table())
        if (r.Genre == genre && r.Choix == choix)
            return &r;
    return nullptr;
}

// The records of a kind by position (insertion order among equals).
std::vector<TypeChoixAffichagePlanning*> ParPosition(uint8_t genre)
{
    std::vector<TypeChoixAffichagePlanning*> r;
    for (auto& c : Table())
        if (c.Genre == genre)
            r.push_back(&c);
    std::stable_sort(r.begin(), r.end(), [](auto* a, auto* b) { return a->Position < b->Position; });
    return r;
}

// A record other than choice 2 moves one place down until choice 2, which
// takes the first place.
void ChoixDeuxEnTete(uint8_t genre)
{
    // The pointers are sorted before any position changes, so the walk keeps its order. With
    // choices 0, 1, 2 at 1, 2, 3 the result is 2, 3, 1, and later records stay put. In a kind
    // without choice 2 every record moves down.
    for (TypeChoixAffichagePlanning* r : ParPosition(genre)) {
        if (r->Choix == 2) {
            r->Position = 1;
            break;
        }
        ++r->Position;
    }
}

// A refused duplicate is ignored: adding a choice the table already holds leaves its record as it
// was.
void Inserer(uint8_t genre, uint8_t choix, uint32_t position)
{
    static_cast<void>(InsererChoixAffichagePlanning({genre, choix, 1, 0, position}));
}

bool LireOctets(Stream& flux, uint8_t* p, int64_t n)
{
    return flux.Read(p, n) == n;
}

} // namespace choixaffichageplanning
} // namespace

void CreerChoixAffichagePlanning()
{
    choixaffichageplanning::Table().clear();
}

void LibererChoixAffichagePlanning()
{
    choixaffichageplanning::Table().clear();
    choixaffichageplanning::Table().shrink_to_fit();
}

bool InsererChoixAffichagePlanning(const TypeChoixAffichagePlanning& r)
{
    using namespace choixaffichageplanning;
    if (Chercher(r.Genre, r.Choix))
        return false;
    Table().push_back(r);
    return true;
}

void ChoixAffichagePlanningParDefaut()
{
    using namespace choixaffichageplanning;
    CreerChoixAffichagePlanning();
    for (uint8_t genre : {0, 1, 2, 5}) {
        uint32_t position = 1;
        uint32_t placeLibre = 0;
        for (uint8_t choix = 0; choix <= 7; ++choix) {
            if ((genre == 0 && choix == 1) || (genre == 5 && choix == 3))
                continue;
            // In kind 0, choices 0, 2, 3 take places 1, 2, 3; choice 4 takes 5, choices 5 and 6
            // take 6 and 7, and choice 7 then fills place 4.
            if (choix == 4) {
                // Choice 4 leaves a place before it, which choice 7 takes.
                placeLibre = position;
                Inserer(genre, choix, position + 1);
                position += 2;
            } else if (choix == 7) {
                Inserer(genre, choix, placeLibre);
            } else {
                Inserer(genre, choix, position++);
            }
        }
    }
    ChoixDeuxEnTete(1);
    ChoixDeuxEnTete(2);
}

std::vector<TypeChoixAffichagePlanning> ChoixAffichagePlanning()
{
    std::vector<TypeChoixAffichagePlanning> r = choixaffichageplanning::Table();
    std::stable_sort(r.begin(), r.end(), [](const auto& a, const auto& b) {
        return a.Genre != b.Genre ? a.Genre < b.Genre : a.Position < b.Position;
    });
    return r;
}

bool LireChoixAffichagePlanning(Stream& flux)
{
    using namespace choixaffichageplanning;
    CreerChoixAffichagePlanning();
    uint8_t tete[8];
    const bool teteBonne = LireOctets(flux, tete, 8) && LireI32(tete + 4) == TailleChoixAffichagePlanning;
    bool bon = teteBonne;
    int64_t debut = 0;
    int32_t n = teteBonne ? LireI32(tete) : 0;
    const int32_t annonces = n;
    if (teteBonne) {
        debut = flux.Position();
        if (n == 0)
            ChoixAffichagePlanningParDefaut();
    }
    while (bon && n > 0) {
        uint8_t r[8];
        bon = LireOctets(flux, r, 8) &&
              InsererChoixAffichagePlanning({r[0], r[1], r[2], r[3], LireU32(r + 4)});
        --n;
    }
    const TypeVersion& v = VersionParametresUtilisateur();
    // The added choice may share its position with a stored record; the stable sort then lists it
    // after that record, being inserted later.
    if (VersionAnterieureA(v, 3, 1, 99, 0, 3)) {
        Inserer(0, 6, 6);
        Inserer(1, 6, 7);
        Inserer(2, 6, 6);
        Inserer(5, 6, 6);
    }
    if (VersionAnterieureA(v, 4, 0, 99, 0, 3)) {
        Inserer(0, 7, 7);
        Inserer(1, 7, 8);
        Inserer(2, 7, 7);
        Inserer(5, 7, 7);
        for (auto& r : Table())
            if (r.Genre == 2)
                ++r.Position;
        Inserer(2, 2, 1);
        ChoixDeuxEnTete(1);
    }
    if (bon)
        return true;
    // After a good head the position is at least 8, so 0 means the head failed. Otherwise the
    // result is that of the move: true when the seek lands, even after a bad record, and the
    // records inserted before it remain.
    if (debut > 0) {
        // Past every announced record, so that the next part is read in
        // its place (a record that cannot be inserted is not a short read).
        const int64_t cible = debut + static_cast<int64_t>(annonces) * TailleChoixAffichagePlanning;
        return flux.Seek(cible, SeekOrigin::Begin) == cible;
    }
    return false;
}

bool EcrireChoixAffichagePlanning(Stream& flux)
{
    const auto liste = ChoixAffichagePlanning();
    TOctets o;
    AjouterI32(o, static_cast<int32_t>(liste.size()));
    AjouterI32(o, TailleChoixAffichagePlanning);
    if (flux.Write(o.data(), 8) != 8)
        return false;
    for (const auto& r : liste) {
        TOctets b{r.Genre, r.Choix, r.Actif, r.Reserve};
        AjouterU32(b, r.Position);
        if (flux.Write(b.data(), 8) != 8)
            return false;
    }
    return true;
}
