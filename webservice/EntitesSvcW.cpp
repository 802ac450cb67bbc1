/*
 * Ties the key rule for groupings to one shared EntiteSvcW, through which a single key is checked
 * or refused.
 */
#include "webservice/EntitesSvcW.h"

#include "model/SupRessource.h"

bool CleRegroupementValide(uint32_t cle)
{
    TTableModele& t = TableRessource();
    // The placeholder is of the grouping kind too, so the test below would accept it.
    if (!t.Existe() || cle == 0 || cle == RessourceVideDuGenre(GenreRegroupement))
        return false;
    return XiAllerA(t.Handle(), cle) && RessourceCourant().Genre == GenreRegroupement;
}

const EntiteSvcW& RegroupementsSvcW()
{
    // Built at the first call, then shared.
    static const EntiteSvcW e(TableRessource().AdresseHandle(), &CleRegroupementValide, [](TypeChaineComposee& c) {
        InitialiserChaineComposeeCles("SupSvcWRegroupementsUnRegroupementInvalide",
                                      "SupSvcWRegroupementsDeuxRegroupementsInvalides",
                                      "SupSvcWRegroupementsTroisRegroupementsInvalides", c);
    });
    return e;
}

void VerifierCleRegroupement(uint32_t cle) { RegroupementsSvcW().VerifierCle(cle); }
