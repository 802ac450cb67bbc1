/*
 * Keeps the pairs (A, B) in which resource A contains or groups resource B, with the kind, code
 * and name of both sides copied into the record so that indexes can sort on them. Those copies
 * must be rewritten when a resource is renamed, and making or removing a pair also adjusts
 * computed counts. A pair of a resource with itself, its marker, holds flags about that resource
 * and is skipped by the walks to parents and children. Walk routines answer true to stop and false
 * to go on. The last functions collect a student's courses and a course's students.
 */
#include "model/tables/SupRelationRessource.h"

#include "model/frame/ServicesModele.h"
// The students service's collectors walk the courses of a resource and the
// resources of a course (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLiensPartie.h"
#include "model/tables/SupPartition.h"
#include "model/settings/SupParametre.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/tables/SupRelationRessourceEleve.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
namespace relationressource {



// Positions, counted from 1, in the index list that Definir builds; reordering that list means
// changing these as well.
constexpr int32_t IndexPaire = 1, IndexInverse = 2, IndexIdentifiant = 5;

// The count of the current resource that a grouping adds up: the entered
// count, unless students are managed (a grouping always), then the
// computed one when counts are managed, else the entered one, or the
// computed one when none was entered.
int32_t EffectifRessourceCourante()
{
    const TypeRessource& r = RessourceCourant();
    const bool parEleves = r.Genre == GenreRegroupement ||
                           (GestionParEleves && r.Genre >= GenreDiplome && r.Genre <= GenreOption);
    if (!parEleves)
        return r.EffectifSaisi;
    // With counts not managed, an entered count of 30 wins over a computed 25, while an entered 0
    // gives 25. With counts managed the result is 25 in both cases.
    if (GestionEffectif || r.EffectifSaisi == 0)
        return r.EffectifCalcule;
    return r.EffectifSaisi;
}

// Copies kind, record number, code and name of resource `numero` into one
// side; false when it is not a live resource. Resource position kept.
bool CopierCote(uint32_t numero, uint8_t& genre, uint32_t& cote, TypeChaineCourte<16>& code,
                TypeChaineCourte<30>& nom)
{
    TTableModele& t = TableRessource();
    TypeRessource r{};
    if (!t.Existe() || numero == 0 || !XiLire(t.Handle(), numero, &r))
        return false;
    // The outputs are written only after the read succeeded, so a refused resource leaves this
    // side as it was.
    genre = r.Genre;
    cote = numero;
    code = r.Code;
    nom = r.Nom;
    return true;
}

// Answers 0 for an absent table or a zero identifier, and Lire takes 0 as a reason to refuse the
// record.
uint32_t NumeroRessource(int32_t identifiant)
{
    TTableModele& t = TableRessource();
    if (!t.Existe() || identifiant == 0)
        return 0;
    return t.NumeroDeIdentifiant(identifiant);
}

// Both sides from the identifiers of a network record.
bool Lire(const uint8_t* reseau, TypeRelationRessource& r)
{
    // Both identifiers are resolved before either side is copied, so a record with one unknown
    // resource is refused before anything is written.
    const uint32_t a = NumeroRessource(LireI32(reseau)), b = NumeroRessource(LireI32(reseau + 4));
    return a != 0 && b != 0 && CopierCote(a, r.GenreA, r.A, r.CodeA, r.NomA) &&
           CopierCote(b, r.GenreB, r.B, r.CodeB, r.NomB);
}

bool VersLocalAncien(const void* s, void* d, int32_t id, uint8_t genre)
{
    auto& r = *static_cast<TypeRelationRessource*>(d);
    if (!Lire(static_cast<const uint8_t*>(s), r))
        return false;
    r.Identifiant = id;
    r.Echange = 0;
    r.Visible = 1;
    // Only a creation (kind 0) clears this flag; for another kind the value already in the
    // destination stays.
    if (genre == 0)
        r.Extrait = 0;
    return true;
}

bool VersLocal(const void* s, void* d, int32_t id, uint8_t genre, bool avecEchange)
{
    auto& r = *static_cast<TypeRelationRessource*>(d);
    const auto* reseau = static_cast<const uint8_t*>(s);
    if (!Lire(reseau, r))
        return false;
    r.Identifiant = id;
    // The 8-byte layout ends after the two identifiers, so byte 8 may be read only when the caller
    // says that the layout has it.
    r.Echange = avecEchange ? reseau[8] : 0;
    // Visible and Extrait do not travel in the network record. They get starting values on
    // creation, and a later message must not reset what has been worked out locally since.
    if (genre == 0) {
        r.Visible = 1;
        r.Extrait = 0;
    }
    return true;
}

bool VersLocal8(const void* s, void* d, int32_t id, uint8_t genre)
{
    return VersLocal(s, d, id, genre, false);
}

bool VersLocalCourant(const void* s, void* d, int32_t id, uint8_t genre)
{
    return VersLocal(s, d, id, genre, true);
}

bool VersReseau(const void* s, void* d, int32_t, uint8_t)
{
    const auto& r = *static_cast<const TypeRelationRessource*>(s);
    auto* reseau = static_cast<uint8_t*>(d);
    // Record numbers mean something only in this base, so the sides go out as identifiers. Kinds,
    // codes and names are not sent, because the reading side copies them from its own resources in
    // Lire.
    PoserI32(reseau, IdentifiantDeReference(SlotRessource, r.A));
    PoserI32(reseau + 4, IdentifiantDeReference(SlotRessource, r.B));
    reseau[8] = r.Echange;
    // The exchange flag takes one byte of the last four; the other three are zeroed so that no
    // leftover buffer content goes out.
    reseau[9] = reseau[10] = reseau[11] = 0;
    return true;
}

TDefinitionTable Definir()
{
    constexpr int32_t GA = offsetof(TypeRelationRessource, GenreA), A = offsetof(TypeRelationRessource, A),
                      GB = offsetof(TypeRelationRessource, GenreB), B = offsetof(TypeRelationRessource, B);
    constexpr int32_t NA = offsetof(TypeRelationRessource, NomA), NB = offsetof(TypeRelationRessource, NomB),
                      V = offsetof(TypeRelationRessource, Visible), X = offsetof(TypeRelationRessource, Extrait),
                      T = offsetof(TypeRelationRessource, Tri);
    // Tri is compared from its last integer to its first, which makes the one at offset 8 the most
    // significant. The name segments span 31 bytes, one more than the 30 characters a name can
    // have.
    const TSegmentIndex genreA{GA, 1, ComparerOctets}, genreB{GB, 1, ComparerOctets},
        a{A, 4, ComparerCardinaux}, b{B, 4, ComparerCardinaux}, nomA{NA, 31, ComparerChainesCourtes},
        nomB{NB, 31, ComparerChainesCourtes}, visible{V, 1, ComparerOctets}, extrait{X, 1, ComparerOctets},
        tri3{T + 8, 4, ComparerEntiers32}, tri2{T + 4, 4, ComparerEntiers32}, tri1{T, 4, ComparerEntiers32};
    TDefinitionTable d;
    d.Nom = ".RLR";
    d.Slot = SlotRelationRessource;
    d.TailleLocale = sizeof(TypeRelationRessource);
    // A walk names an index and how many leading segments its key fills, so the order of segments
    // decides what can be searched. For example, three segments of the second index (kind of B, B,
    // kind of A) give the parents of one kind for a given resource. Only the first index is
    // unique, which keeps a pair from being stored twice.
    d.Index = {
        {{genreA, a, genreB, b}, true},
        {{genreB, b, genreA, a}, false},
        {{visible, extrait, genreA, tri3, tri2, tri1, nomA, genreB, nomB}, false},
        {{genreA, nomA, genreB, nomB}, false},
        {{{offsetof(TypeRelationRessource, Identifiant), 4, ComparerEntiers32}}, false},
        {{genreA, tri3, tri2, tri1, nomA, genreB, nomB}, false},
        {{genreA, genreB, visible, extrait}, false},
        {{genreA, genreB, tri3, tri2, tri1}, false},
        {{visible, genreA, tri3, tri2, tri1, nomA, genreB, nomB}, false},
        {{visible, genreA, genreB, tri3, tri2, tri1}, false},
    };
    d.IndexIdentifiant = IndexIdentifiant;
    // The older layouts are read by their conversions; their rows write
    // both identifiers when a base of their version is saved.
    d.Dispositions = {
        {true, {3, 0, 0}, 12, VersLocalAncien, nullptr, {ChampReference(0, SlotRessource, A), ChampReference(4, SlotRessource, B)}},
        {true, {3, 1, 99}, 8, VersLocal8, nullptr, {ChampReference(0, SlotRessource, A), ChampReference(4, SlotRessource, B)}},
        {false, {}, TailleReseauRelationRessource, VersLocalCourant, nullptr},
    };
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerRelationsRessourcesParDefaut;
    // A relation the server's order creates: its visible flag for the
    // connected user, the relation position kept.
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 0)
            return;
        TTableModele& t = TableRelationRessource();
        // Read from the local record before the selection below changes the current relation.
        const int32_t identifiant = static_cast<const TypeRelationRessource*>(local)->Identifiant;
        EmpilerRelationRessource();
        // The identifier is compared again after the selection, because the recalculation acts on
        // whatever relation is current and must not touch a neighbour.
        if (SelectionnerRelationRessource(identifiant) &&
            RelationRessourceCourant().Identifiant == identifiant && t.NumeroCourant() != 0)
            RecalculerVisibiliteRelation();
        DepilerRelationRessource();
    };
    return d;
}

// Makes (a, b) current through index 1; the position is not restored.
bool Chercher(uint32_t a, uint32_t b)
{
    TTableModele& t = TableRelationRessource();
    // The kinds come before the numbers in index 1, so both resources have to be read to build a
    // usable key. They are read into local records, which leaves the current resource alone.
    TypeRessource ra{}, rb{};
    if (!XiLire(TableRessource().Handle(), a, &ra) || !XiLire(TableRessource().Handle(), b, &rb))
        return false;
    // The key is built in the current relation's own buffer, since XiChercher receives no key.
    // Whatever that buffer held is lost, even when the pair is not found, so a caller that still
    // needs it must save it first.
    TypeRelationRessource& cle = RelationRessourceCourant();
    cle = TypeRelationRessource{};
    cle.GenreA = ra.Genre;
    cle.A = a;
    cle.GenreB = rb.Genre;
    cle.B = b;
    XiChercher(t.Handle(), IndexPaire);
    return XiStatut() == 1;
}

// Gives the current resource that computed count; rewritten only when it
// changes.
void EcrireEffectifCalcule(int32_t effectif)
{
    TTableModele& t = TableRessource();
    if (RessourceCourant().EffectifCalcule == effectif)
        return;
    RessourceCourant().EffectifCalcule = effectif;
    // The record is marked as modified only once the write has succeeded.
    if (XiModifier(t.Handle()) && XiStatut() == 0)
        ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
}

// The computed counts that follow a relation (a, b) made (+1) or removed
// (-1); the resource position is kept.
void MettreAJourEffectifs(uint32_t a, uint32_t b, int signe)
{
    TTableModele& t = TableRessource();
    t.Empiler();
    // A grouping's count moves by the count of the member. With 50 in the grouping and 24 in the
    // member, making the relation gives 74 and removing it gives 50 again. For another kind of
    // container it is the count of B that is refreshed.
    if (GenreRessource(a) == GenreRegroupement && RessourceExiste(a)) {
        int32_t effectif = 0;
        // The member is visited first, because its count is read from the current resource; the
        // grouping must then be made current before being written.
        if (t.AllerA(b))
            effectif = EffectifRessourceCourante();
        if (t.AllerA(a)) {
            const int32_t calcule = RessourceCourant().EffectifCalcule + signe * effectif;
            // A stored count is never negative: removing a member of 24 from a grouping at 20
            // gives -4, written as 0.
            EcrireEffectifCalcule(calcule < 0 ? 0 : calcule);
        }
    } else if (t.AllerA(b)) {
        // Counted afresh from the students rather than adjusted, so the sign plays no part in this
        // branch.
        EcrireEffectifCalcule(static_cast<int32_t>(NombreElevesDeRessource(RessourceCourant().Genre, b)));
    }
    t.Depiler();
}

} // namespace relationressource
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationRessource, TypeRelationRessource, relationressource::Definir)

void InitialiserRelationRessource()
{
    TableRelationRessource().Initialiser();
    // A fresh record starts visible, as do the relations created by the network conversions.
    RelationRessourceCourant().Visible = 1;
}

void CreerRelationsRessourcesParDefaut()
{
    TableRelationRessource().CreerParDefaut(CM_CREER_RELATIONS_RESSOURCES_PAR_DEFAUT, [] {});
}

bool CreerRelationRessource(uint32_t a, uint32_t b)
{
    using namespace relationressource;
    TTableModele& t = TableRelationRessource();
    TTableModele& res = TableRessource();
    if (!t.Existe() || !res.Existe())
        return false;
    IServicesModele& s = ServicesModele();
    res.Empiler();
    bool resultat = false;
    if (s.HorsModeExclusif()) {
        // Same layout as VersReseau writes: the two identifiers, then the exchange flag and the
        // filler bytes, left at 0.
        std::vector<uint8_t> requete(12, 0);
        PoserI32(requete.data(), IdentifiantDeReference(SlotRessource, a));
        PoserI32(requete.data() + 4, IdentifiantDeReference(SlotRessource, b));
        resultat = t.Creer(CM_CREER_RELATION_RESSOURCES, requete, {});
    } else {
        TypeRelationRessource r{};
        const uint8_t genreA = GenreRessource(a);
        // A TD or option group cannot contain another resource, so the only relation accepted with
        // one as A is its own marker.
        const bool refuse = !RessourceExiste(a) || ((genreA == GenreTD || genreA == GenreOption) && a != b);
        if (!refuse && CopierCote(a, r.GenreA, r.A, r.CodeA, r.NomA) &&
            CopierCote(b, r.GenreB, r.B, r.CodeB, r.NomB)) {
            // Extrait is raised only on markers, and not on those of TD or option groups. Diploma
            // 7 with itself gets 1, while diploma 7 with TD 9 gets 0.
            r.Extrait = a == b && r.GenreB != GenreTD && r.GenreB != GenreOption ? 1 : 0;
            // A relation from a room group to one of its rooms starts hidden; the group's marker
            // and relations from other kinds start visible.
            r.Visible = r.GenreA != GenreSalle || a == b ? 1 : 0;
            // Declared ahead of the insertion so that it is in scope for the insertion, the count
            // update and the signals alike.
            TGardeTraitementModele garde(CM_CREER_RELATION_RESSOURCES);
            RelationRessourceCourant() = r;
            if (XiInserer(t.Handle()) && XiStatut() == 1) {
                // Noted so that the new relation can be made current again after the count update,
                // which works on other records.
                const uint32_t numero = t.NumeroCourant();
                MettreAJourEffectifs(a, b, +1);
                t.AllerA(numero);
                s.MarquerArticleModifie(0, t.NumeroTable());
                s.SignalerModificationSession();
                resultat = true;
            }
        }
    }
    res.Depiler();
    return resultat;
}

bool SupprimerRelationRessourceCourante()
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    // Both sides are copied because the count update needs them whatever happens to the current
    // buffer in the meantime. The action ends by going back to the noted record number, so that
    // the relation being deleted is the current one again.
    const TypeRelationRessource r = RelationRessourceCourant();
    const uint32_t numero = t.NumeroCourant();
    return t.SupprimerCourant(CM_SUPPRIMER_RELATION_RESSOURCES, [&] {
        relationressource::MettreAJourEffectifs(r.A, r.B, -1);
        t.AllerA(numero);
    });
}

// Deletion in the form of a walk routine. It answers false whatever happened, so one relation that
// cannot be deleted does not stop the walk over the others.
bool SupprimerRelationRessource()
{
    static_cast<void>(SupprimerRelationRessourceCourante());
    return false;
}

bool ParcourirRelationsDeRessourceCourante(bool garderDiplomes, const std::function<bool()>& routine)
{
    TTableModele& r = TableRessource();
    return r.Existe() && r.NumeroCourant() != 0 &&
           ParcourirRelationsDeRessource(r.NumeroCourant(), garderDiplomes, routine);
}

bool AjouterRelationCourante(TypeEnsembleTrie& ensemble)
{
    TTableModele& t = TableRelationRessource();
    if (t.Existe() && t.NumeroCourant() != 0)
        EnsembleAjouter(t.NumeroCourant(), ensemble);
    // False lets a walk that returns this answer carry on to the next relation.
    return false;
}

bool ParcourirRelationsDeRessource(uint32_t ressource, bool garderDiplomes, const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationRessource();
    const uint8_t genre = GenreRessource(ressource);
    // When diplomas are to be kept and the resource is itself a diploma, each of its relations has
    // a diploma on one side, so there is nothing to visit.
    if (!t.Existe() || !RessourceExiste(ressource) || (garderDiplomes && genre == GenreDiplome))
        return false;
    // Numbers are gathered before the routine runs, since it may delete relations, as
    // SupprimerRelationRessource does, and that would disturb a walk still going through the
    // index.
    std::vector<uint32_t> numeros;
    TypeRelationRessource cle{};
    cle.GenreA = genre;
    cle.A = ressource;
    t.Parcourir(relationressource::IndexPaire, 2, &cle, [&] {
        if (!(garderDiplomes && RelationRessourceCourant().GenreB == GenreDiplome))
            numeros.push_back(t.NumeroCourant());
        return false;
    });
    cle = TypeRelationRessource{};
    cle.GenreB = genre;
    cle.B = ressource;
    t.Parcourir(relationressource::IndexInverse, 2, &cle, [&] {
        const TypeRelationRessource& r = RelationRessourceCourant();
        // The marker has the resource on both sides and was already taken by the first pass. For
        // resource 5 with (5,5), (5,8) and (2,5), the first pass yields (5,5) and (5,8), and this
        // one only (2,5).
        if (r.A != r.B && !(garderDiplomes && r.GenreA == GenreDiplome))
            numeros.push_back(t.NumeroCourant());
        return false;
    });
    return t.ParcourirNumeros(numeros, routine);
}

bool SupprimerRelationsDeRessource(uint32_t ressource, bool garderDiplomes)
{
    if (!TableRelationRessource().Existe() || !RessourceExiste(ressource))
        return false;
    // The choice goes into the request as one byte, so that the order carries it along with the
    // resource's identifier.
    const uint8_t drapeau = garderDiplomes ? 1 : 0;
    return ExecuterChangement(RequeteNommee(TableRessource(), CM_SUPPRIMER_RELATIONS_RESSOURCES_DE_RESSOURCE,
                                            IdentifiantDeReference(SlotRessource, ressource), {&drapeau, 1}),
                              [&] {
        // The result of the walk is ignored because the routine never stops it; a resource without
        // relations still counts as a success.
        ParcourirRelationsDeRessource(ressource, garderDiplomes, SupprimerRelationRessource);
        return true;
    });
}

bool ModifierNomRelationsRessource()
{
    using namespace relationressource;
    TTableModele& res = TableRessource();
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || !res.Existe() || res.NumeroCourant() == 0)
        return false;
    return ExecuterChangement(RequeteDuCourant(res, CM_MODIFIER_NOM_RELATIONS_RESSOURCE), [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t ressource = res.NumeroCourant();
        const TypeRessource courant = RessourceCourant();
        std::vector<uint32_t> numeros;
        TypeRelationRessource cle{};
        cle.GenreA = courant.Genre;
        cle.A = ressource;
        // The comma expression records the number and then answers false, so the walk reaches the
        // end of the range.
        t.Parcourir(IndexPaire, 2, &cle, [&] { return numeros.push_back(t.NumeroCourant()), false; });
        cle = TypeRelationRessource{};
        cle.GenreB = courant.Genre;
        cle.B = ressource;
        t.Parcourir(IndexInverse, 2, &cle, [&] {
            if (RelationRessourceCourant().A != ressource) // the marker is already in
                numeros.push_back(t.NumeroCourant());
            return false;
        });
        t.Empiler();
        for (uint32_t n : numeros) {
            if (!t.AllerA(n))
                continue;
            // The two tests are independent because the marker names the resource on both sides
            // and needs both copies rewritten.
            TypeRelationRessource& r = RelationRessourceCourant();
            if (r.A == ressource) {
                r.CodeA = courant.Code;
                r.NomA = courant.Nom;
            }
            if (r.B == ressource) {
                r.CodeB = courant.Code;
                r.NomB = courant.Nom;
            }
            if (XiModifier(t.Handle()) && XiStatut() == 0)
                s.MarquerArticleModifie(1, t.NumeroTable());
        }
        t.Depiler();
        // One signal covers the whole batch, after the records have been marked one by one.
        s.SignalerModificationSession();
        return true;
    });
}

// When the pair is found it is left as the current relation. SelectionnerRelationMarqueur and the
// reading of Extrait in DiplomeContenantExtrait rely on this.
bool RelationRessourceExiste(uint32_t a, uint32_t b)
{
    return TableRelationRessource().Existe() && TableRessource().Existe() && relationressource::Chercher(a, b);
}

bool SelectionnerRelationMarqueur(uint32_t ressource)
{
    return RelationRessourceExiste(ressource, ressource);
}

uint32_t GroupeDeSallesDeSalle(uint32_t salle)
{
    uint32_t groupe = 0;
    if (GenreRessource(salle) != GenreSalle || !RessourceExiste(salle))
        return 0;
    // Answering true stops at the first group found. The walk leaves out the marker, so a room
    // group that lies in no other group gives 0.
    ParcourirRessourcesParentes(salle, GenreSalle, [&] {
        groupe = RelationRessourceCourant().A;
        return true;
    });
    return groupe;
}

uint32_t GroupeDeSallesDeRessourceCourante()
{
    TTableModele& t = TableRessource();
    return t.Existe() ? GroupeDeSallesDeSalle(t.NumeroCourant()) : 0;
}

uint32_t DiplomeDeRessourceCourante()
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || r.NumeroCourant() == 0)
        return 0;
    const TypeRessource& courante = RessourceCourant();
    if (courante.Genre == GenreDiplome)
        return r.NumeroCourant();
    if (courante.Genre != GenreTD && courante.Genre != GenreOption)
        return 0;
    TTableModele& p = TablePartition();
    if (!p.Existe())
        return 0;
    // The selection below moves the partition position, which is restored before returning.
    p.Empiler();
    // A group reaches its diploma through its partition and not through a relation. A TD whose
    // NumeroPartition selects a partition with Diplome 7 gives 7; when no partition is selected
    // the answer is 0.
    const uint32_t diplome = SelectionnerPartitionParNumero(courante.NumeroPartition) ? PartitionCourant().Diplome : 0;
    p.Depiler();
    return diplome;
}

uint32_t DiplomeDeRessource(uint32_t ressource)
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || ressource == 0)
        return 0;
    r.Empiler();
    const uint32_t diplome = r.AllerA(ressource) ? DiplomeDeRessourceCourante() : 0;
    r.Depiler();
    return diplome;
}

uint32_t RessourceDeRattachementCourante()
{
    TTableModele& r = TableRessource();
    if (!r.Existe() || r.NumeroCourant() == 0)
        return 0;
    const uint32_t courante = r.NumeroCourant();
    const uint8_t genre = RessourceCourant().Genre;
    uint32_t rattachement = 0;
    if (genre == GenreTD || genre == GenreOption)
        rattachement = DiplomeDeRessourceCourante();
    else if (genre == GenreSalle)
        rattachement = GroupeDeSallesDeRessourceCourante();
    // A resource without a container is attached to itself, so 0 is returned only when there is no
    // current resource. A room outside any group gives its own number, and so does a TD whose
    // partition is not found.
    return rattachement != 0 ? rattachement : courante;
}

bool ParcourirRessourcesParentes(uint32_t ressource, uint8_t genre, const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || !RessourceExiste(ressource))
        return false;
    // The key fills the first three segments of index 2, which limits the walk to containers of
    // the requested kind.
    TypeRelationRessource cle{};
    cle.GenreB = GenreRessource(ressource);
    cle.B = ressource;
    cle.GenreA = genre;
    TableRessource().Empiler();
    const bool arrete = t.Parcourir(relationressource::IndexInverse, 3, &cle, [&] {
        // For the marker the routine is not called and the answer is false, so the walk passes
        // over it and goes on.
        return RelationRessourceCourant().A != ressource && routine();
    });
    TableRessource().Depiler();
    return arrete;
}

bool ParcourirMembresRegroupement(uint32_t regroupement, const std::function<bool()>& routine)
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || GenreRessource(regroupement) != GenreRegroupement || !RessourceExiste(regroupement))
        return false;
    TypeRelationRessource cle{};
    cle.GenreA = GenreRegroupement;
    cle.A = regroupement;
    TableRessource().Empiler();
    const bool arrete = t.Parcourir(relationressource::IndexPaire, 2, &cle, [&] {
        // Excluding members of the grouping kind drops nested groupings and also the grouping's
        // own marker.
        return RelationRessourceCourant().GenreB != GenreRegroupement && routine();
    });
    TableRessource().Depiler();
    return arrete;
}

bool ParcourirSousRessources(bool profond, const std::function<bool()>& routine)
{
    TTableModele& res = TableRessource();
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || !res.Existe() || res.NumeroCourant() == 0)
        return false;
    const uint32_t courant = res.NumeroCourant();
    const uint8_t genre = RessourceCourant().Genre;
    if (genre == GenreTD || genre == GenreOption) {
        // Itself, then the resources part-linked to it: those standing for
        // the same resource, or all of them with the deep flag.
        res.Empiler();
        // The routine may have moved to another resource, so the starting one is made current
        // again before its part links are walked.
        const bool arrete = routine() || (res.AllerA(courant) && ParcourirLiensPartie(routine, !profond, false));
        res.Depiler();
        return arrete;
    }
    uint8_t genreB = 0;
    // The kind of the container settles the kind of child: diplomas for a grouping, TD groups for
    // a diploma, rooms for a room group. Other kinds have no children here.
    switch (genre) {
    case GenreRegroupement:
        genreB = GenreDiplome;
        break;
    case GenreDiplome:
        genreB = GenreTD;
        break;
    case GenreSalle:
        genreB = GenreSalle;
        break;
    default:
        return false;
    }
    // The members are gathered first, so the routine is free to move in the relations or change
    // them while the list is being visited.
    std::vector<uint32_t> membres;
    TypeRelationRessource cle{};
    cle.GenreA = genre;
    cle.A = courant;
    cle.GenreB = genreB;
    t.Parcourir(relationressource::IndexPaire, 3, &cle, [&] {
        // Only a room group can meet its marker here, because for the other containers the child
        // kind differs from their own.
        if (RelationRessourceCourant().B != courant)
            membres.push_back(RelationRessourceCourant().B);
        return false;
    });
    res.Empiler();
    bool arrete = false;
    // A member that cannot be made current is passed over. For a diploma with TD 9 and TD 10,
    // answering true on 9 skips 10 and the deep walk as well.
    for (uint32_t m : membres)
        if (res.AllerA(m) && routine()) {
            arrete = true;
            break;
        }
    // A diploma's deep walk goes on to the resources part-linked to it that
    // stand for another resource.
    if (!arrete && profond && genre == GenreDiplome && res.AllerA(courant))
        arrete = ParcourirLiensPartie(routine, false, true);
    res.Depiler();
    return arrete;
}

int32_t NombreSousRessources()
{
    int32_t n = 0;
    // The routine answers false so that the count runs to the end. A TD or option group is visited
    // itself, so it counts for at least 1.
    ParcourirSousRessources(false, [&] { return ++n, false; });
    return n;
}

bool ParcourirRegroupementsDeRessource(uint8_t genre, uint32_t ressource, const std::function<bool()>& routine)
{
    // The kind passed in must be the resource's real one; a mismatch gives false without any walk.
    if (genre < GenreDiplome || genre > GenreOption || GenreRessource(ressource) != genre)
        return false;
    return ParcourirRessourcesParentes(ressource, GenreRegroupement, routine);
}

bool DiplomeContenantExtrait(uint32_t ressource, uint8_t genreConteneur, uint8_t genreRessource)
{
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || !TableRessource().Existe())
        return false;
    uint32_t conteneur = 0;
    TypeRelationRessource cle{};
    cle.GenreB = genreRessource;
    cle.B = ressource;
    cle.GenreA = genreConteneur;
    // The first container found is enough, hence the routine that answers true at once.
    t.Parcourir(relationressource::IndexInverse, 3, &cle, [&] {
        conteneur = RelationRessourceCourant().A;
        return true;
    });
    if (conteneur == 0 || GenreRessource(conteneur) != GenreDiplome)
        return false;
    t.Empiler();
    // The flag is read from the container's marker and not from the relation that links it to the
    // resource. That takes a second search, which changes the current relation, so the position is
    // saved around it.
    const bool extrait = SelectionnerRelationMarqueur(conteneur) && RelationRessourceCourant().Extrait != 0;
    t.Depiler();
    return extrait;
}

bool RessourcesLiees(uint32_t r1, uint32_t r2)
{
    if (!TableRelationRessource().Existe())
        return false;
    EmpilerRelationRessource();
    // A pair is stored with its container as A, and the caller does not say which of the two
    // contains the other, so both orders are tried. Each search moves the relation position, which
    // is why it is saved.
    const bool liees = RelationRessourceExiste(r1, r2) || RelationRessourceExiste(r2, r1);
    DepilerRelationRessource();
    return liees || (TableLiensPartie().Existe() && ExisteLienPartie(r1, r2));
}

// Moves from a TD or option group to its diploma and from a room to its group; a resource attached
// to itself stays current. The new position is meant to last, so nothing is saved or restored.
bool AllerARessourceDeRattachement()
{
    TTableModele& t = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const uint32_t rattachement = RessourceDeRattachementCourante();
    return rattachement != 0 && t.AllerA(rattachement);
}

bool AllerARessourceDeRattachementDe(uint32_t ressource)
{
    TTableModele& t = TableRessource();
    if (!t.Existe())
        return false;
    // The position is noted by number rather than stacked, because on success the move has to
    // remain; only a failure goes back to it.
    const uint32_t avant = t.NumeroCourant();
    const uint32_t rattachement = RessourceDeRattachement(ressource);
    if (rattachement != 0 && t.AllerA(rattachement))
        return true;
    if (avant != 0)
        t.AllerA(avant);
    return false;
}

bool ParcourirAutresPartitions(uint8_t genre, int32_t partition, const std::function<bool()>& routine)
{
    TTableModele& res = TableRessource();
    TTableModele& t = TableRelationRessource();
    if (!t.Existe() || !res.Existe() || res.NumeroCourant() == 0)
        return false;
    const uint32_t courant = res.NumeroCourant();
    const uint8_t genreCourant = RessourceCourant().Genre;
    // This filter reads the current resource, so each candidate must be made current before it is
    // called. With partition 3, a group numbered 3 is passed over and one numbered 4 reaches the
    // routine.
    const auto autrePartition = [&] { return RessourceCourant().NumeroPartition != partition && routine(); };
    res.Empiler();
    EmpilerRelationRessource();
    bool arrete = false;
    if ((genreCourant == GenreTD || genreCourant == GenreOption) && (genre == GenreTD || genre == GenreOption)) {
        // The current group is tested first, then the resources part-linked to it; going back to
        // it in between covers a routine that moved.
        arrete = autrePartition() || (res.AllerA(courant) && ParcourirLiensPartie(autrePartition, false, false));
    } else {
        std::vector<uint32_t> membres;
        TypeRelationRessource cle{};
        cle.GenreA = genreCourant;
        cle.A = courant;
        cle.GenreB = genre;
        t.Parcourir(relationressource::IndexPaire, 3, &cle, [&] {
            // When the requested kind equals the current resource's kind the marker falls in this
            // range, and it must not count as a member.
            if (RelationRessourceCourant().B != courant)
                membres.push_back(RelationRessourceCourant().B);
            return false;
        });
        for (const uint32_t m : membres)
            if (res.AllerA(m) && autrePartition()) {
                arrete = true;
                break;
            }
    }
    DepilerRelationRessource();
    res.Depiler();
    return arrete;
}

namespace {
namespace relationressource {
namespace relationressource_eleves {

// The diplomas of the current student, ascending.
std::vector<uint32_t> DiplomesDeEleveCourant()
{
    std::vector<uint32_t> diplomes;
    TTableModele& eleves = TableEleve();
    if (!eleves.Existe() || eleves.NumeroCourant() == 0 || !TableRelationRessourceEleve().Existe())
        return diplomes;
    ParcourirRessourcesDeEleveDuGenre(eleves.NumeroCourant(), GenreDiplome, [&] {
        diplomes.push_back(RelationRessourceEleveCourant().Ressource);
        return false;
    });
    // std::unique removes only neighbouring duplicates, so the sort has to come first: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7.
    std::sort(diplomes.begin(), diplomes.end());
    diplomes.erase(std::unique(diplomes.begin(), diplomes.end()), diplomes.end());
    return diplomes;
}

// Adds to `ensemble` the courses of each diploma of the current student
// whose relation meets `semaines` and that `retenir` (when given) keeps.
void CollecterCoursDesDiplomes(const TypeDomaineHebdomadaire& semaines, const std::function<bool()>& retenir,
                               TypeEnsembleTrie& ensemble)
{
    TTableModele& res = TableRessource();
    TTableModele& cours = TableCours();
    if (!res.Existe() || !cours.Existe() || semaines.EstVide())
        return;
    // The list is complete before the course walks start, so they do not depend on the student
    // relations keeping their position.
    const std::vector<uint32_t> diplomes = DiplomesDeEleveCourant();
    cours.Empiler();
    res.Empiler();
    for (const uint32_t d : diplomes) {
        if (!res.AllerA(d))
            continue;
        ParcourirCoursDeRessource(
            [&] {
                // An empty function means that every course is kept; it is tested first because
                // calling an empty std::function throws.
                if (!retenir || retenir())
                    EnsembleAjouter(cours.NumeroCourant(), ensemble);
                return false;
            },
            false, semaines, false, false);
    }
    res.Depiler();
    cours.Depiler();
}

} // namespace relationressource_eleves
} // namespace relationressource
} // namespace

void CollecterCoursDesDiplomesDeEleve(TypeEnsembleTrie& ensemble)
{
    using namespace relationressource;
    // Weeks 1 to 52 put no narrower limit on the courses, and the empty braces stand for no
    // filter.
    relationressource_eleves::CollecterCoursDesDiplomes(TypeDomaineHebdomadaire::Intervalle(1, 52), {}, ensemble);
}

void CollecterCoursDesDiplomesDeEleveEntreDates(TDateTime date1, TDateTime date2, TypeEnsembleTrie& ensemble)
{
    TypeDomaineHebdomadaire semaines;
    // The dates are used twice. They first give the weeks that limit the walk, then each course
    // found is checked against the dates themselves, since a week can also hold courses that fall
    // outside the two dates.
    TMethodesDomaine::DomaineEntreDates(semaines, date1, date2, ParametresBase().PremiereDate);
    relationressource::relationressource_eleves::CollecterCoursDesDiplomes(
        semaines, [&] { return CoursCourantEntreDeuxDates(date1, date2); }, ensemble);
}

void CollecterElevesDuCours(TypeEnsembleTrie& ensemble)
{
    TTableModele& cours = TableCours();
    TTableModele& res = TableRessource();
    if (!cours.Existe() || cours.NumeroCourant() == 0 || !res.Existe() || !TableRelationRessourceEleve().Existe())
        return;
    cours.Empiler();
    res.Empiler();
    // Students can be attached at each of these three levels, so the course's resources are walked
    // once per kind.
    for (const uint8_t genre : {GenreDiplome, GenreTD, GenreOption})
        ParcourirRessourcesDuCoursParGenre(
            genre,
            [&](bool) {
                // The inner walk takes its resource from the current position, so it relies on the
                // outer walk making each resource of the course current. Both routines answer
                // false, so neither walk stops early.
                ParcourirElevesDeRessource(genre, res.NumeroCourant(), [&] {
                    EnsembleAjouter(RelationRessourceEleveCourant().Eleve, ensemble);
                    return false;
                });
                return false;
            },
            true, TypeDomaineHebdomadaire{});
    res.Depiler();
    cours.Depiler();
}
