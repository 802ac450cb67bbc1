/*
 * Moves rooms in and out of room groups by creating and deleting the resource relations that link
 * a group to its rooms. Each of the three operations checks the resources concerned, builds a
 * request, and gives it to ExecuterChangement together with a routine that makes the same change
 * on the local tables. Both assignments go through PlacerSalle, which undoes a room's former link
 * before making the new one, while dissociation walks the group's relations directly.
 */
#include "model/placement/SupGroupeDeSalles.h"

#include "dataclient/CodesTraitement.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Octets.h"

#include <vector>

bool GroupeDeSallesEnCours = false;
std::array<uint8_t, 6> OptionsParGenre{0, 0, 0, 0, 0, 1};

namespace {

// Takes `salle` out of the group that holds it and, with a group, puts it
// into that one; tells the change tracker.
void PlacerSalle(uint32_t salle, uint32_t groupe)
{
    // RelationRessourceExiste also positions the relation table, and SupprimerRelationRessource,
    // which takes no argument, deletes the relation found there. The old link goes first, so a
    // room moved from group 7 to group 9 does not stay in both. Moving it to the group it already
    // has deletes the link and creates it again.
    const uint32_t ancien = GroupeDeSallesDeSalle(salle);
    if (ancien != 0 && RelationRessourceExiste(ancien, salle))
        static_cast<void>(SupprimerRelationRessource());
    if (groupe != 0)
        static_cast<void>(CreerRelationRessource(groupe, salle));
    ServicesModele().SignalerModificationSession();
}

} // namespace

void InitialiserOptionsParGenre()
{
    OptionsParGenre.fill(0);
    OptionsParGenre[GenreSalle] = 1;
}

bool EstGroupeDeSallesNumero(uint32_t numero)
{
    TypeRessource r{};
    // A count of 1 is a single room, and 0 does not qualify here either.
    return LireRessource(numero, r) && r.Genre == GenreSalle && r.ReferenceA > 1;
}

bool AffecterSallesAuGroupe(TypeEnsembleTrie& salles, uint32_t groupe)
{
    // This comes before the check of the group, so an empty set answers true even with a number
    // that is no room group.
    if (salles.Nombre == 0)
        return true;
    TGardeTraitementModele garde(CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE);
    if (groupe != 0 && !EstGroupeDeSallesNumero(groupe))
        return false;
    TTableModele& t = TableRessource();
    // The group's identifier, then the rooms'; the answer names at most the
    // rooms sent.
    std::vector<uint8_t> entete;
    AjouterU32(entete, static_cast<uint32_t>(groupe != 0 ? t.IdentifiantDe(groupe) : 0));
    TChangementModele c = RequeteEnsemble(t, CM_MODIFIER_GROUPE_DE_SALLE_DU_TABLEAU_SALLE, std::move(entete), salles);
    c.Empiler = false;
    c.FenetreAttente = true;
    return ExecuterChangement(c, [&] {
        TypeEnsembleTrie copie{};
        EnsembleCopier(salles, copie);
        // The set is numbered from 1, hence the inclusive bound. The copy must be emptied by hand
        // before leaving.
        for (int32_t i = 1; i <= copie.Nombre; ++i)
            PlacerSalle(copie[i], groupe);
        EnsembleVider(copie);
        return true;
    });
}

bool AffecterGroupeASalle(uint32_t groupe)
{
    TGardeTraitementModele garde(CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE);
    TTableModele& t = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0 || RessourceCourant().Genre != GenreSalle)
        return false;
    if (groupe != 0 && !EstGroupeDeSallesNumero(groupe))
        return false;
    // A group goes by its identifier in the data (0: none).
    const int32_t idGroupe = groupe != 0 ? t.IdentifiantDe(groupe) : 0;
    std::vector<uint8_t> donnees;
    AjouterU32(donnees, static_cast<uint32_t>(idGroupe));
    TChangementModele c = RequeteDuCourant(t, CM_AFFECTER_GROUPE_DE_SALLES_A_SALLE, donnees);
    // A group without an identifier would be sent as 0, which means no group, so that case is
    // reported here as lacking an identifier.
    c.SansIdentifiant = [groupe, idGroupe] { return groupe != 0 && idGroupe == 0; };
    c.Empiler = false;
    c.FenetreAttente = true;
    return ExecuterChangement(c, [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t salle = t.NumeroCourant();
        TypeRessource g{};
        // The group is read into a local record, so the room stays current for the comparison, and
        // nothing is written when the sites already agree.
        if (groupe != 0 && XiLire(t.Handle(), groupe, &g) && RessourceCourant().ValeurC != g.ValeurC) {
            // The room takes the group's site.
            RessourceCourant().ValeurC = g.ValeurC;
            if (XiModifier(t.Handle()))
                s.MarquerArticleModifie(1, t.NumeroTable());
            // Makes the room current again after the write, whether or not it succeeded.
            t.AllerA(salle);
        }
        PlacerSalle(salle, groupe);
        return true;
    });
}

bool DissocierSallesDuGroupe()
{
    TGardeTraitementModele garde(CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES);
    TTableModele& t = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0 || RessourceCourant().Genre != GenreSalle ||
        RessourceCourant().ReferenceA == 1)
        return false;
    TChangementModele c = RequeteDuCourant(t, CM_DISSOCIER_SALLES_DU_GROUPE_DE_SALLES);
    c.Empiler = false;
    c.FenetreAttente = true;
    return ExecuterChangement(c, [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t groupe = t.NumeroCourant();
        TypeRelationRessource cle{};
        cle.GenreA = GenreSalle;
        cle.A = groupe;
        cle.GenreB = GenreSalle;
        // The key fixes the first three fields (kind, group, kind), so the walk sees just this
        // group's links to rooms. A relation of the group to itself is kept.
        TableRelationRessource().Parcourir(1, 3, &cle, [&] {
            if (RelationRessourceCourant().B != groupe) {
                static_cast<void>(SupprimerRelationRessource());
                s.SignalerModificationSession();
            }
            return false;
        });
        return true;
    });
}
