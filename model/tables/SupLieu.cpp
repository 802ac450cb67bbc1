/*
 * Describes the places table to the generic table unit through Definir, and adds the creation of a
 * single place and the default creations requested after a load.
 */
#include "model/tables/SupLieu.h"

#include "runtime/Comparai.h"

#include <cstddef>

namespace {
namespace lieu {

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".LIE";
    d.Slot = SlotLieu;
    d.TailleLocale = sizeof(TypeLieu);
    d.Index = {
        {{{offsetof(TypeLieu, Pays), 4, ComparerCardinaux}}, false},
        {{{offsetof(TypeLieu, Identifiant), 4, ComparerEntiers32}}, false},
        {{{offsetof(TypeLieu, Nom), sizeof(TypeChaineCourte<30>), ComparerChainesCourtes}}, true},
    };
    // Entries of d.Index count from 1, so 2 is the identifier.
    d.IndexIdentifiant = 2;
    TDispositionReseau courante;
    courante.Taille = TailleReseauLieu;
    // The name takes 31 bytes with its length byte (0 to 30); one zero byte then puts the country
    // at 32, and 32 + 4 gives TailleReseauLieu.
    courante.Champs = {
        ChampTexte(0, 30, offsetof(TypeLieu, Nom)),
        ChampZero(31, 1),
        ChampReference(32, SlotPays, offsetof(TypeLieu, Pays)),
    };
    d.Dispositions = {courante};
    d.ChampNom = offsetof(TypeLieu, Nom);
    d.CapaciteNom = 30;
    d.ApresChargement = LieuxApresChargement;
    return d;
}

} // namespace lieu
} // namespace

QZ_DEFINIR_UNITE_TABLE(Lieu, TypeLieu, lieu::Definir)
QZ_DEFINIR_NOMS_UNITE_TABLE(Lieu)

bool CreerLieu(const std::string& nom)
{
    // One length byte and 30 characters.
    uint8_t requete[31];
    EcrireChaineCourte(nom, requete, 30);
    return TableLieu().Creer(
        CM_CREER_LIEU, requete,
        [&](void* travail) { static_cast<TypeLieu*>(travail)->Nom.Affecter(nom); }, true);
}

void CreerLieuxParDefaut()
{
    TableLieu().CreerParDefaut(CM_CREER_LIEUX_PAR_DEFAUT, {});
}

int32_t LieuxApresChargement(bool etat5)
{
    if (!etat5)
        CreerLieuxParDefaut();
    return 0;
}
