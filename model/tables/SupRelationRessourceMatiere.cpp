/*
 * Keeps the table of relations between a resource and a subject, each filed under a kind. Records
 * are converted between a local form, which refers to other tables by record number, and a network
 * form, which refers to them by identifier. Deletions funnel downwards: a set of resources is
 * handled one resource at a time, a resource one subject at a time, and each relation is made
 * current before the current record is deleted. The table's current record and work record are
 * therefore shared state, and lookups that must not disturb the caller push and pop the position.
 */
#include "model/tables/SupRelationRessourceMatiere.h"

#include "localisation/Traduction.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"
#include "runtime/InterfaceUtilisateur.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <span>
#include <vector>

namespace {
namespace relationressourcematiere {

using R = TypeRelationRessourceMatiere;

constexpr int32_t Genre = offsetof(R, Genre);
constexpr int32_t Ressource = offsetof(R, Ressource);
constexpr int32_t Matiere = offsetof(R, Matiere);

// A grouping or a room is not in the list, so VersLocal turns down a record that carries either
// kind.
bool GenreValide(uint8_t genre)
{
    return genre == GenreProfesseur || genre == GenreDiplome || genre == GenreTD || genre == GenreOption;
}

// The resource of that identifier when it is of `genre`, else 0; the
// resource position is kept.
uint32_t RessourceDuGenre(int32_t identifiant, uint8_t genre)
{
    const uint32_t n = NumeroDeReference(SlotRessource, identifiant, 0);
    TTableModele& t = TableRessource();
    TypeRessource r{};
    // The whole && chain is the condition of the ?:, so the number comes back only when the
    // identifier resolved, the record could be read and its kind agrees. XiLire fills the local
    // copy.
    return n != 0 && XiLire(t.Handle(), n, &r) && r.Genre == genre ? n : 0;
}

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* n = static_cast<const uint8_t*>(source);
    const uint8_t genre = n[0];
    // The kind is tested before the destination is touched, so a refused record leaves it
    // unchanged.
    if (!GenreValide(genre))
        return false;
    auto* r = static_cast<R*>(destination);
    r->Identifiant = identifiant;
    r->Genre = genre;
    r->Ressource = RessourceDuGenre(LireI32(n + 4), genre);
    r->Matiere = NumeroDeReference(SlotMatiere, LireI32(n + 8), 0);
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* r = static_cast<const R*>(source);
    auto* n = static_cast<uint8_t*>(destination);
    // Writes byte 0 and the two identifiers at 4 and 8; bytes 1 to 3 stay as the caller supplied
    // them.
    n[0] = r->Genre;
    PoserI32(n + 4, IdentifiantDeReference(SlotRessource, r->Ressource));
    PoserI32(n + 8, IdentifiantDeReference(SlotMatiere, r->Matiere));
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RRM";
    d.Slot = SlotRelationRessourceMatiere;
    d.TailleLocale = sizeof(R);
    const TSegmentIndex genre{Genre, 1, ComparerOctets};
    const TSegmentIndex ressource{Ressource, 4, ComparerCardinaux};
    const TSegmentIndex matiere{Matiere, 4, ComparerCardinaux};
    // Calls name an index by its place in this list, counted from 1: Selectionner searches 2 and
    // IndexIdentifiant is 1. An entry inserted in the middle would shift those numbers. The order
    // of the segments matters too: kind then resource at the head of index 2 lets one resource's
    // subjects be walked.
    d.Index = {
        {{{offsetof(R, Identifiant), 4, ComparerEntiers32}}, false},
        {{genre, ressource, matiere}, true},
        {{matiere, genre, ressource}, false},
        {{genre, matiere}, false},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, TailleReseauRelationRessourceMatiere, VersLocal, nullptr}};
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = CreerRelationsRessourceMatiereParDefaut;
    return d;
}

// Makes the relation (genre, ressource, matiere) current on index 2; else
// the record current before stays current.
bool Selectionner(uint8_t genre, uint32_t ressource, uint32_t matiere)
{
    TTableModele& t = TableRelationRessourceMatiere();
    if (!t.Existe())
        return false;
    // Noted before the work record is overwritten with the search key, because a failed search has
    // to return to it.
    const uint32_t avant = t.NumeroCourant();
    R& r = RelationRessourceMatiereCourant();
    // These three fields form the complete key of index 2, so status 1 means exactly this relation
    // was found.
    r.Genre = genre;
    r.Ressource = ressource;
    r.Matiere = matiere;
    XiChercher(t.Handle(), 2);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// Outside exclusive mode: sends `donnees` under `code` and reads the answer
// (as long as the data) back; false when the request fails.

} // namespace relationressourcematiere
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationRessourceMatiere, TypeRelationRessourceMatiere, relationressourcematiere::Definir)

bool CreerRelationRessourceMatiere(uint32_t ressource, uint32_t matiere, uint8_t genre)
{
    TTableModele& t = TableRelationRessourceMatiere();
    TTableModele& ressources = TableRessource();
    TypeRessource r{};
    // The tests run from left to right: the record is read only once both tables exist and the
    // number is not 0. The copy is needed for its identifier, since the request cannot carry a
    // local record number.
    if (!t.Existe() || !ressources.Existe() || ressource == 0 || !XiLire(ressources.Handle(), ressource, &r))
        return false;
    uint8_t requete[TailleReseauRelationRessourceMatiere] = {};
    requete[0] = genre;
    PoserI32(requete + 4, r.Identifiant);
    PoserI32(requete + 8, IdentifiantDeReference(SlotMatiere, matiere));
    // The same relation is described twice: the request holds identifiers for the server, the
    // lambda fills the local record with record numbers.
    return t.Creer(CM_CREER_RELATIONRESSOURCEMATIERE, requete, [&](void* local) {
        relationressourcematiere::R& n = *static_cast<relationressourcematiere::R*>(local);
        n.Genre = genre;
        n.Ressource = ressource;
        n.Matiere = matiere;
    });
}

bool SupprimerRelationRessourceMatiereCourante()
{
    return TableRelationRessourceMatiere().SupprimerCourant(CM_SUPPRIMER_RELATIONRESSOURCEMATIERE);
}

bool SupprimerRelationProfesseurMatiere(uint8_t genre, uint32_t ressource, uint32_t matiere)
{
    // The selection comes before the deletion in the chain because the deletion acts on whatever
    // relation is current; when nothing is selected, nothing is deleted.
    return genre == GenreProfesseur && relationressourcematiere::Selectionner(genre, ressource, matiere) &&
           SupprimerRelationRessourceMatiereCourante();
}

bool RessourceEnRelationAvecMatiere(uint8_t genre, uint32_t ressource, uint32_t matiere)
{
    TTableModele& t = TableRelationRessourceMatiere();
    if (!t.Existe())
        return false;
    // A successful selection moves the current record, so the position is pushed and popped around
    // it and the test has no visible effect on the caller.
    t.Empiler();
    const bool trouve = relationressourcematiere::Selectionner(genre, ressource, matiere);
    t.Depiler();
    return trouve;
}

bool SupprimerRelationsTableauMatieresRessource(TypeEnsembleTrie& matieres, uint32_t ressource)
{
    TTableModele& t = TableRelationRessourceMatiere();
    if (!t.Existe())
        return false;
    if (matieres.Nombre == 0)
        return true;
    // The resource's identifier, then the subjects'; the answer gives back
    // the subjects not done.
    std::vector<uint8_t> entete(4);
    PoserI32(entete.data(), IdentifiantDeReference(SlotRessource, ressource));
    return ExecuterChangement(RequeteEnsemble(TableMatiere(), CM_SUPPRIMER_RELATIONRESSOURCEMATIERE_TABLEAU_MATIERE,
                                              std::move(entete), matieres),
                              [&] {
        // The relations of the resource under its own kind: for a teacher the
        // kind-0 relations; a diploma, TD or option loses its own too.
        TypeRessource r{};
        // The resource is read for its kind, the first part of the key searched in the loop below.
        if (!TableRessource().Existe() || ressource == 0 || !XiLire(TableRessource().Handle(), ressource, &r))
            return false;
        // The loop works on a copy, so it does not depend on the caller's set while records are
        // being deleted.
        const std::vector<uint32_t> liste(matieres.Valeurs, matieres.Valeurs + matieres.Nombre);
        const int total = static_cast<int>(liste.size());
        const std::string texte = TexteCle("SupConstTraitement_en_cours_...7");
        if (total > 1)
            DebuterProgression(texte);
        t.Empiler();
        int fait = 0;
        for (uint32_t matiere : liste) {
            // A subject without a relation is passed over; it still counts in the progress and
            // does not change the result.
            if (relationressourcematiere::Selectionner(r.Genre, ressource, matiere))
                static_cast<void>(SupprimerRelationRessourceMatiereCourante());
            ++fait;
            if (total > 1)
                AvancerProgression(texte, fait, total, fait == 1);
        }
        t.Depiler();
        if (total > 1)
            TerminerProgression();
        return true;
    });
}

bool SupprimerRelationsTableauMatieresTableauRessources(TypeEnsembleTrie& matieres, TypeEnsembleTrie& ressources)
{
    TTableModele& t = TableRelationRessourceMatiere();
    if (!t.Existe())
        return false;
    // The subjects' identifiers, then the resources'; the answer gives back
    // those not done, in two identifier buffers one after the other (the
    // second starts after the count of the first).
    std::vector<uint8_t> donnees = TableMatiere().ConstruireBufferIdentifiants(matieres);
    const std::vector<uint8_t> tampon = TableRessource().ConstruireBufferIdentifiants(ressources);
    donnees.insert(donnees.end(), tampon.begin(), tampon.end());
    TChangementModele c = Requete(CM_SUPPRIMER_RELATIONS_TABMATIERES_TABRESSOURCES, 0, donnees);
    c.Reponse = TReponseChangement::Donnees;
    // The answer can name at most the identifiers that were sent, so the size of the request
    // bounds it.
    c.TailleReponse = static_cast<uint32_t>(donnees.size());
    c.Recevoir = [&](std::span<const uint8_t> r) {
        // Both sets are emptied first, so that they end up holding only what the answer names.
        EnsembleReinitialiser(matieres);
        EnsembleReinitialiser(ressources);
        const int32_t nombre = r.size() >= 4 ? LireI32(r.data()) : 0;
        // End of the first buffer: a 4-byte count and 4 bytes for each identifier. A count of 3
        // gives 4 + 12 = 16, and the resources start at byte 16. A negative count is taken as 0,
        // and the minimum keeps the cut inside a short answer: a count of 3 in 10 bytes cuts at
        // 10.
        const std::size_t fin =
            std::min(r.size(), 4 + 4 * static_cast<std::size_t>(std::clamp<int32_t>(nombre, 0, INT32_MAX / 4)));
        TableMatiere().DecoderBufferIdentifiants(r.first(fin), matieres);
        TableRessource().DecoderBufferIdentifiants(r.subspan(fin), ressources);
    };
    return ExecuterChangement(c, [&] {
        const std::vector<uint32_t> liste(ressources.Valeurs, ressources.Valeurs + ressources.Nombre);
        for (uint32_t ressource : liste)
            static_cast<void>(SupprimerRelationsTableauMatieresRessource(matieres, ressource));
        return true;
    });
}

bool SupprimerRelationsMatieresDeRessource(uint32_t ressource)
{
    TTableModele& t = TableRelationRessourceMatiere();
    TTableModele& ressources = TableRessource();
    TypeRessource r{};
    if (!t.Existe() || !ressources.Existe() || ressource == 0 || !XiLire(ressources.Handle(), ressource, &r))
        return false;
    relationressourcematiere::R cle{};
    cle.Genre = r.Genre;
    cle.Ressource = ressource;
    TypeEnsembleTrie matieres{};
    EnsembleInitialiser(matieres);
    // Walks index 2 on its first two segments, kind and resource. The subjects are collected first
    // and deleted afterwards, so the index is not changed during the walk.
    t.Parcourir(2, 2, &cle, [&] {
        EnsembleAjouter(RelationRessourceMatiereCourant().Matiere, matieres);
        return false;
    });
    const bool ok = matieres.Nombre == 0 || SupprimerRelationsTableauMatieresRessource(matieres, ressource);
    EnsembleVider(matieres);
    return ok;
}

void CreerRelationsRessourceMatiereParDefaut()
{
    TableRelationRessourceMatiere().CreerParDefaut(CM_CREER_RELATIONSRESSOURCEMATIERE_PAR_DEFAUT, {});
}
