/*
 * Repairs the placements of a loaded course table in one walk, and holds the week and place tests
 * from which a free-place check can be built. The walk changes the record given by Courant() in
 * place, and a change reaches the table only through Ecrire, so it writes before moving on.
 */
#include "shell/VerificationPlacements.h"

namespace {

// Week 10 is bit 2 of byte 1 (10 / 8 = 1, 10 % 8 = 2).
bool semaine(const TSemaines& s, int k) { return (s[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1; }

} // namespace

TSemaines IntersectionSemaines(const TSemaines& a, const TSemaines& b)
{
    TSemaines r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<std::uint8_t>(a[i] & b[i]);
    return r;
}

bool SemainesCommunes(const TSemaines& a, const TSemaines& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] & b[i])
            return true;
    return false;
}

bool ConflitAvecCours(std::int32_t P, std::int32_t D, const TSemaines& W, const TSemaines& semainesComparees,
                      const TSemaines& semainesRelation, const TCoursPlacement& autre, std::int32_t sansPlace)
{
    const TSemaines communes =
        IntersectionSemaines(IntersectionSemaines(semainesRelation, autre.Semaines), IntersectionSemaines(semainesComparees, W));
    // The set is compared with itself, which simply asks whether it holds a week at all.
    if (!SemainesCommunes(communes, communes))
        return false;
    if (autre.Place >= sansPlace || autre.Place < 0)
        return false;
    // The ends are excluded: with P = 10 and D = 4 the course fills 10 to 13, so another starting
    // at 14 does not conflict, while one starting at 13 does.
    return autre.Place < P + D && P < autre.Place + autre.Duree;
}

bool ConflitOccupation(std::int32_t P, std::int32_t D, const TSemaines& semaines, std::int32_t capacite,
                       std::int32_t sansPlace, const std::function<std::int32_t(int, std::int32_t)>& occupation)
{
    if (P < 0 || P >= sansPlace || !occupation)
        return false;
    for (int k = 1; k <= 52; ++k) {
        if (!semaine(semaines, k))
            continue;
        // A count equal to the capacity is accepted: with capacity 2, the third course makes the
        // conflict.
        for (std::int32_t place = P; place < P + D; ++place)
            if (occupation(k, place) > capacite)
                return true;
    }
    return false;
}

void VerifierPlacementsApresChargement(ITableCoursPlacement& table, const TContextePlacements& contexte)
{
    auto signaler = [&] {
        if (contexte.SignalerModificationSession)
            contexte.SignalerModificationSession();
    };
    for (bool encore = table.Premier(); encore; encore = table.Suivant()) {
        TCoursPlacement& c = table.Courant();
        if (contexte.Reverifier && (c.Etat == 1 || c.Etat == 2 || c.Etat == 5)) {
            // The state is kept aside because the record is written in state 3 before the
            // free-place test, which may read the table; the branches below put it back or set 0.
            const std::uint8_t etat = c.Etat;
            c.Etat = 3;
            table.Ecrire();
            if (c.Duree == 0) {
                c.Duree = contexte.PlacesParJour;
                c.Etat = 0;
                table.Ecrire();
            } else {
                if (c.Genre == 0) {
                    c.Place = contexte.SansPlace;
                    c.Etat = etat;
                } else if (c.PlaceSauvee != contexte.SansPlace && contexte.PlacementLibre
                           && contexte.PlacementLibre(c)) {
                    c.Etat = etat;
                    c.Place = c.PlaceSauvee;
                } else {
                    // Only the state changes here: Place keeps the value it had, so state 0 is
                    // what marks the course as not placed.
                    c.Etat = 0;
                }
                // The saved weeks come back in all three cases above, even when the place could
                // not be restored.
                c.Semaines = c.SemainesSauvees;
                table.Ecrire();
            }
            signaler();
        } else if (c.Duree == 0) {
            c.Duree = contexte.PlacesParJour;
            c.Etat = 0;
            c.Drapeau = 1;
            table.Ecrire();
            signaler();
        }
    }
}
