/*
 * Keeps the relations between students and the diplomas, TD and options they belong to, and
 * carries the side effects of adding or deleting one. Selections write their key into the table's
 * work record, while walks take a separate key; both leave the relation found current. Adding or
 * deleting a relation also rewrites the resource's computed count, which depends on the relations
 * present at that moment. Adding a set of students checks the part links first, then relates, then
 * links; deletion treats the links and the count while the relation still exists. Deletions move
 * positions and may remove further relations, so the record numbers of a walk are gathered before
 * the first deletion.
 */
#include "model/tables/SupRelationRessourceEleve.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupLiensPartie.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupPartition.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
namespace relationressourceeleve {

// Offset of a field in the local record; the network fields and the index segments both use it, so
// they follow the struct when its layout changes.
#define RE(champ) static_cast<int32_t>(offsetof(TypeRelationRessourceEleve, champ))

// The references travel as identifiers and are held locally as record numbers. The three zero
// bytes pad the kind to four: 1 + 3 + 4 + 4 = 12, the network size.
const std::vector<TChampReseau> Champs = {
    ChampOctet(0, RE(Genre)),
    ChampZero(1, 3),
    ChampReference(4, SlotRessource, RE(Ressource)),
    ChampReference(8, SlotEleve, RE(Eleve)),
};

// The parameter `genre` is not the resource's kind, which is read into r.Genre. With the value 2
// nothing is read and the destination keeps what it holds.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t genre)
{
    if (genre == 2)
        return true;
    // Converting into a zeroed temporary leaves the destination untouched when the record is
    // refused, and its unused bytes at 0 when it is taken. Only the student is tested for 0.
    TypeRelationRessourceEleve r{};
    if (!ChampsVersLocal(Champs, static_cast<const uint8_t*>(source),
                         TailleReseauRelationRessourceEleve, &r, sizeof r) ||
        r.Genre < GenreDiplome || r.Genre > GenreOption || r.Eleve == 0)
        return false;
    r.Identifiant = identifiant;
    *static_cast<TypeRelationRessourceEleve*>(destination) = r;
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RRE";
    d.Slot = SlotRelationRessourceEleve;
    d.TailleLocale = sizeof(TypeRelationRessourceEleve);
    const TSegmentIndex genre{RE(Genre), 1, ComparerOctets};
    const TSegmentIndex ressource{RE(Ressource), 4, ComparerCardinaux};
    const TSegmentIndex eleve{RE(Eleve), 4, ComparerCardinaux};
    // The index numbers given to searches and walks are positions in this list counted from 1, so
    // reordering it would break them. Only the second is unique: it refuses a second relation of
    // the same kind, resource and student.
    d.Index = {
        {{{RE(Identifiant), 4, ComparerEntiers32}}, false},
        {{genre, ressource, eleve}, true},
        {{eleve, genre, ressource}, false},
        {{genre, eleve}, false},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, TailleReseauRelationRessourceEleve, VersLocal, nullptr, Champs}};
    d.CreationsParDefaut = CreerRelationsRessourceEleveParDefaut;
    return d;
}

TTableModele& T()
{
    return TableRelationRessourceEleve();
}

// The caller has already written the key into the work record. Status 1 is the full match; on any
// other, the record current before is made current again, which also replaces the key left in the
// work record.
bool Chercher(int32_t index)
{
    TTableModele& t = T();
    const uint32_t avant = t.NumeroCourant();
    XiChercher(t.Handle(), index);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// A walk of the relations matching `cle` on its first `segments` segments of
// `index`, with the other side made current (`cote`: the resource or the
// student side).
bool Parcourir(int32_t index, int32_t segments, const TypeRelationRessourceEleve& cle, bool cote,
               const std::function<bool(const TypeRelationRessourceEleve&)>& filtre,
               const std::function<bool()>& routine)
{
    TTableModele& autre = cote ? TableRessource() : TableEleve();
    if (!T().Existe() || !autre.Existe())
        return false;
    // The other table is moved at each step, so its position is stacked once around the whole walk
    // and put back even when the routine stops it.
    autre.Empiler();
    const bool arrete = T().Parcourir(index, segments, &cle, [&] {
        const TypeRelationRessourceEleve r = RelationRessourceEleveCourant();
        if (filtre && !filtre(r))
            return false;
        // A relation whose other side cannot be made current is passed over without calling the
        // routine, so the counts built on this walk leave it out too.
        if (!autre.AllerA(cote ? r.Ressource : r.Eleve))
            return false;
        return routine();
    });
    autre.Depiler();
    return arrete;
}

// The set is empty for a kind outside 2..4, since the walk then visits nothing.
std::set<uint32_t> ElevesDe(uint8_t genre, uint32_t ressource)
{
    std::set<uint32_t> e;
    ParcourirElevesDeRessource(genre, ressource, [&] {
        e.insert(RelationRessourceEleveCourant().Eleve);
        return false;
    });
    return e;
}

// The students of a resource with its own kind (a TD or option side of a
// link: kinds 3 and 4 of the resource).
std::set<uint32_t> ElevesDeRessource(uint32_t ressource)
{
    return ElevesDe(GenreRessource(ressource), ressource);
}

// Writes the resource's computed count (the current resource).
void EcrireEffectifCalcule(int32_t effectif)
{
    TTableModele& r = TableRessource();
    // Deletion passes the number of relations less one, so a count of 0 would give -1; it is
    // stored as 0. The change is marked only once the record has been rewritten.
    RessourceCourant().EffectifCalcule = std::max(effectif, 0);
    if (XiModifier(r.Handle()))
        ServicesModele().MarquerArticleModifie(1, r.NumeroTable());
}

// The two ends of a link share a student other than `sauf`.
bool PartagentUnEleve(uint32_t a, uint32_t b, uint32_t sauf)
{
    std::set<uint32_t> ea = ElevesDeRessource(a);
    // Removing `sauf` from one side is enough, as it can then match nothing. With students {5, 8}
    // and {5, 9} and `sauf` 5, the first set becomes {8} and the answer is false.
    ea.erase(sauf);
    for (uint32_t e : ElevesDeRessource(b))
        if (ea.count(e) != 0)
            return true;
    return false;
}

} // namespace relationressourceeleve
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationRessourceEleve, TypeRelationRessourceEleve, relationressourceeleve::Definir)

void CreerRelationsRessourceEleveParDefaut()
{
    relationressourceeleve::T().CreerParDefaut(CM_CREER_RELATIONSRESSOURCEELEVE_PAR_DEFAUT, {});
}

// The work record serves as the search key, so unsaved changes in it are lost. Index 2 holds the
// three fields in the order kind, resource, student.
bool SelectionnerRelationRessourceEleve(uint8_t genre, uint32_t ressource, uint32_t eleve)
{
    if (!relationressourceeleve::T().Existe())
        return false;
    TypeRelationRessourceEleve& r = RelationRessourceEleveCourant();
    r.Genre = genre;
    r.Ressource = ressource;
    r.Eleve = eleve;
    return relationressourceeleve::Chercher(2);
}

bool SelectionnerRelationEleveGenreRessource(uint32_t eleve, uint8_t genre, uint32_t ressource)
{
    if (!relationressourceeleve::T().Existe())
        return false;
    TypeRelationRessourceEleve& r = RelationRessourceEleveCourant();
    r.Genre = genre;
    r.Ressource = ressource;
    r.Eleve = eleve;
    return relationressourceeleve::Chercher(3);
}

// Index 4 is not unique and the first relation of the pair is enough, so any status but 0 is
// accepted and the fields of the record reached are then compared with the key.
bool SelectionnerPremiereRelationEleveGenre(uint8_t genre, uint32_t eleve)
{
    TTableModele& t = relationressourceeleve::T();
    if (!t.Existe())
        return false;
    const uint32_t avant = t.NumeroCourant();
    TypeRelationRessourceEleve& r = RelationRessourceEleveCourant();
    r.Genre = genre;
    r.Eleve = eleve;
    XiChercher(t.Handle(), 4);
    if (XiStatut() != 0 && RelationRessourceEleveCourant().Genre == genre && RelationRessourceEleveCourant().Eleve == eleve)
        return true;
    t.AllerA(avant);
    return false;
}

// Only the diploma kind is searched: for a TD or an option the answer is false even when the
// student belongs to it.
bool EleveRelieARessource(uint32_t eleve, uint32_t ressource)
{
    TTableModele& t = relationressourceeleve::T();
    if (!t.Existe())
        return false;
    t.Empiler();
    const bool relie = SelectionnerRelationRessourceEleve(GenreDiplome, ressource, eleve);
    t.Depiler();
    return relie;
}

// Kinds outside 2..4 stop here with nothing visited. The key fixes the first two segments of index
// 2, so the students come in record number order.
bool ParcourirElevesDeRessource(uint8_t genre, uint32_t ressource, const std::function<bool()>& routine)
{
    if (genre < GenreDiplome || genre > GenreOption)
        return false;
    TypeRelationRessourceEleve cle{};
    cle.Genre = genre;
    cle.Ressource = ressource;
    return relationressourceeleve::Parcourir(2, 2, cle, false, {}, routine);
}

bool ParcourirElevesDuDiplome(uint32_t ressource, const std::function<bool()>& routine)
{
    return ParcourirElevesDeRessource(GenreDiplome, ressource, routine);
}

bool ParcourirRessourcesDeEleveDuGenre(uint32_t eleve, uint8_t genre, const std::function<bool()>& routine)
{
    TypeRelationRessourceEleve cle{};
    cle.Eleve = eleve;
    cle.Genre = genre;
    // Kind 0 limits the key to the student, the first segment of index 3; the relations then come
    // by rising kind, diplomas (2) before TD (3) and options (4).
    return relationressourceeleve::Parcourir(3, genre == 0 ? 1 : 2, cle, true, {}, routine);
}

bool ParcourirDiplomesDeEleve(uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirRessourcesDeEleveDuGenre(eleve, GenreDiplome, routine);
}

bool ParcourirTDDeEleve(uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirRessourcesDeEleveDuGenre(eleve, GenreTD, routine);
}

bool ParcourirOptionsDeEleve(uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirRessourcesDeEleveDuGenre(eleve, GenreOption, routine);
}

bool ParcourirRessourcesDeEleve(uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirRessourcesDeEleveDuGenre(eleve, 0, routine);
}

// Relations of other diplomas answer false and the walk goes on, so the routine sees only the TD
// that stand for `diplome` and it alone can stop the walk.
bool ParcourirTDDeEleveDuDiplome(uint32_t diplome, uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirTDDeEleve(eleve, [&] {
        return RessourceDeRattachement(TableRessource().NumeroCourant()) == diplome && routine();
    });
}

bool ParcourirOptionsDeEleveDuDiplome(uint32_t diplome, uint32_t eleve, const std::function<bool()>& routine)
{
    return ParcourirOptionsDeEleve(eleve, [&] {
        return RessourceDeRattachement(TableRessource().NumeroCourant()) == diplome && routine();
    });
}

uint32_t NombreElevesDeRessource(uint8_t genre, uint32_t ressource)
{
    uint32_t n = 0;
    // The comma expression counts and yields false, so the walk reaches the end.
    ParcourirElevesDeRessource(genre, ressource, [&] { return ++n, false; });
    return n;
}

uint32_t NombreDiplomesDeEleve(uint32_t eleve)
{
    uint32_t n = 0;
    ParcourirDiplomesDeEleve(eleve, [&] { return ++n, false; });
    return n;
}

// The kind is taken from the resource itself, never from the caller. Part links are neither
// checked nor created here; CreerRelationsRessourceEleveTableau does both around this call.
bool CreerRelationRessourceEleve(uint32_t ressource, uint32_t eleve)
{
    TTableModele& t = relationressourceeleve::T();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !RessourceExiste(ressource) || !EleveExiste(eleve))
        return false;
    r.Empiler();
    r.AllerA(ressource);
    const uint8_t genre = RessourceCourant().Genre;
    t.Initialiser();
    TypeRelationRessourceEleve& rel = RelationRessourceEleveCourant();
    rel.Genre = genre;
    rel.Ressource = ressource;
    rel.Eleve = eleve;
    // A relation that already exists is refused by the unique index, and the computed count is
    // then left as it was.
    const bool ok = XiInserer(t.Handle()) && XiStatut() == 1;
    if (ok) {
        const uint32_t numero = t.NumeroCourant();
        // Counted after the insertion, so the new relation is included: a resource with 24
        // students gets 25. The relation is made current again afterwards by its saved number.
        const auto n = static_cast<int32_t>(NombreElevesDeRessource(genre, ressource));
        r.AllerA(ressource);
        relationressourceeleve::EcrireEffectifCalcule(n);
        t.AllerA(numero);
        ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
        ServicesModele().SignalerModificationSession();
    }
    r.Depiler();
    return ok;
}

// An empty set succeeds without any request. After a local run `ensemble` holds the students that
// were refused, so the caller must not expect its original contents.
bool CreerRelationsRessourceEleveTableau(TypeEnsembleTrie& ensemble, uint32_t ressource)
{
    if (ensemble.Nombre == 0)
        return true;
    TGardeTraitementModele garde(CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES);
    TTableModele& eleves = TableEleve();
    eleves.Empiler();
    // The request: the resource's identifier, 4 zero bytes, the students'
    // identifiers; nothing goes for a resource that does not exist.
    std::vector<uint8_t> entete(8, 0);
    PoserI32(entete.data(), CleRessource(ressource));
    TChangementModele c =
        RequeteEnsemble(eleves, CM_CREER_RELATIONRESSOURCEELEVE_DU_TABLEAU_ELEVES, std::move(entete), ensemble);
    c.Empiler = false;
    c.Condition = [&] { return RessourceExiste(ressource); };
    const bool resultat = ExecuterChangement(c, [&] {
        // The result is the last student's.
        bool resultat = false;
        // The students are read from a copy because the set itself is emptied and refilled with
        // the refused ones. For {4, 7} with 4 refused and 7 accepted, the result is true and the
        // set is left holding 4.
        TypeEnsembleTrie copie{};
        EnsembleCopier(ensemble, copie);
        EnsembleVider(ensemble);
        EnsembleInitialiser(ensemble);
        for (int32_t i = 1; i <= copie.Nombre; ++i) {
            const uint32_t eleve = copie[i];
            std::set<uint32_t> aLier;
            // The check comes first and a failure skips the creation, so a student whose links are
            // forbidden leaves no relation behind.
            resultat = VerifierLiensPartieEleve(eleve, ressource, aLier) && CreerRelationRessourceEleve(ressource, eleve);
            if (!resultat) {
                EnsembleAjouter(eleve, ensemble);
                continue;
            }
            // The links are made only once the relation exists, so a refused student creates none.
            for (uint32_t x : aLier)
                static_cast<void>(CreerLienPartie(ressource, x, 1));
        }
        EnsembleVider(copie);
        return resultat;
    });
    eleves.Depiler();
    return resultat;
}

// Unlike CreerRelationsRessourceEleveTableau, the local result covers the whole set: true only
// when no student was refused.
bool ModifierRessourceTableauEleves(TypeEnsembleTrie& ensemble, uint32_t ressource)
{
    if (ensemble.Nombre == 0)
        return true;
    // The request: the resource's identifier, the students' identifiers;
    // nothing goes for a resource that does not exist.
    std::vector<uint8_t> entete(4, 0);
    PoserI32(entete.data(), CleRessource(ressource));
    TChangementModele c = RequeteEnsemble(TableEleve(), CM_MODIFIER_RESSOURCE_ELEVE_TABLEAU, std::move(entete), ensemble);
    c.Condition = [&] { return RessourceExiste(ressource); };
    return ExecuterChangement(c, [&] {
        TypeEnsembleTrie copie{};
        EnsembleCopier(ensemble, copie);
        EnsembleVider(ensemble);
        EnsembleInitialiser(ensemble);
        for (int32_t i = 1; i <= copie.Nombre; ++i) {
            // Each student goes through a set of one, because the routine called answers for the
            // last student of its set; with a single one, its result is that student's own.
            TypeEnsembleTrie un{};
            EnsembleInitialiser(un);
            EnsembleAjouter(copie[i], un);
            if (!CreerRelationsRessourceEleveTableau(un, ressource))
                EnsembleAjouter(copie[i], ensemble);
            EnsembleVider(un);
        }
        EnsembleVider(copie);
        return ensemble.Nombre == 0;
    });
}

// Leaves the resource position as it was, but not the relation's. `drapeau1` is not tested here:
// it is sent with the request and passed on to the nested deletions, while `drapeau2` decides what
// becomes of the links.
bool SupprimerRelationRessourceEleve(uint8_t drapeau1, uint8_t drapeau2)
{
    using namespace relationressourceeleve;
    TTableModele& t = T();
    TTableModele& r = TableRessource();
    if (!t.Existe() || t.NumeroCourant() == 0 || !r.Existe())
        return false;
    const uint8_t donnees[2] = {drapeau1, drapeau2};
    return ExecuterChangement(RequeteDuCourant(t, CM_SUPPRIMER_RELATIONRESSOURCEELEVE, donnees), [&] {
        IServicesModele& s = ServicesModele();
        const uint32_t numero = t.NumeroCourant();
        // A copy, since the walks and nested deletions below change the current record; the
        // relation itself is found again by `numero`.
        const TypeRelationRessourceEleve rel = RelationRessourceEleveCourant();
        const uint32_t eleve = rel.Eleve;
        const uint32_t ressource = rel.Ressource;
        r.Empiler();
        if (rel.Genre == GenreDiplome) {
            // The student's TD, then options, of that diploma.
            std::vector<uint32_t> suivantes;
            // The numbers are collected before anything is deleted, so the walk never runs over an
            // index being changed. The nested calls handle TD and options, which take the other
            // branch, so the recursion stops at one level.
            for (uint8_t g : {GenreTD, GenreOption})
                ParcourirRessourcesDeEleveDuGenre(eleve, g, [&] {
                    if (RessourceDeRattachement(r.NumeroCourant()) == ressource)
                        suivantes.push_back(t.NumeroCourant());
                    return false;
                });
            for (uint32_t n : suivantes) {
                // Both positions must be set before each nested call, which works on the current
                // relation and expects its resource to be current.
                if (!t.AllerA(n) || !r.AllerA(RelationRessourceEleveCourant().Ressource))
                    continue;
                static_cast<void>(SupprimerRelationRessourceEleve(drapeau1, drapeau2));
            }
        } else if (r.AllerA(ressource)) {
            // The links that only this student justified.
            std::vector<std::pair<uint32_t, uint8_t>> liens;
            // The walk runs on the current resource, made current just above. The links are copied
            // first because the loop below modifies or deletes them.
            ParcourirLiensPartie(
                [&] {
                    liens.emplace_back(LiensPartieCourant().B, LiensPartieCourant().Obligatoire);
                    return false;
                },
                false, false);
            for (const auto& [b, obligatoire] : liens) {
                // The relation being deleted still exists, so its student is left out of the
                // comparison; a link stays unchanged when another student belongs to both ends.
                if (PartagentUnEleve(ressource, b, eleve))
                    continue;
                // With `drapeau2` at 0 the link is kept but made optional; otherwise only a link
                // that was obligatory is deleted, and an optional one is left alone by this loop.
                if (drapeau2 == 0)
                    static_cast<void>(ModifierObligatoireLienPartie(ressource, b, 0));
                else if (obligatoire != 0)
                    static_cast<void>(SupprimerLienPartie(ressource, b, true));
            }
        }
        // The links to resources of another diploma that no other student shares.
        if (r.AllerA(ressource)) {
            // Done for every kind, diplomas included, and whatever `drapeau2` says: these links
            // are deleted rather than made optional.
            std::vector<uint32_t> autres;
            ParcourirLiensPartie(
                [&] {
                    autres.push_back(LiensPartieCourant().B);
                    return false;
                },
                false, true);
            for (uint32_t b : autres)
                if (!PartagentUnEleve(ressource, b, eleve))
                    static_cast<void>(SupprimerLienPartie(ressource, b, true));
        }
        bool ok = false;
        if (r.AllerA(ressource)) {
            // The relation is still in the table and is counted, hence the subtraction: 25
            // relations found give 24. Moving this after the deletion would take one student too
            // many off.
            const auto n = static_cast<int32_t>(NombreElevesDeRessource(rel.Genre, ressource));
            EcrireEffectifCalcule(n - 1);
        }
        // The earlier steps moved the position, so the relation is found again by its number. It
        // is marked while it still exists, and the session change is signalled only if the
        // deletion succeeds.
        if (t.AllerA(numero)) {
            s.MarquerArticleModifie(2, t.NumeroTable());
            ok = XiSupprimer(t.Handle());
            if (ok)
                s.SignalerModificationSession();
        }
        r.Depiler();
        return ok;
    });
}

// For a resource kind that has no student relations the list is empty and the result is still
// true. The result does not tell whether each single deletion went through.
bool SupprimerRelationsElevesDeRessource(uint32_t ressource)
{
    TTableModele& t = relationressourceeleve::T();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !r.Existe() || !RessourceExiste(ressource))
        return false;
    const uint8_t genre = GenreRessource(ressource);
    std::vector<uint32_t> relations;
    ParcourirElevesDeRessource(genre, ressource, [&] {
        relations.push_back(t.NumeroCourant());
        return false;
    });
    t.Empiler();
    r.Empiler();
    // The resource is made current again for each relation, as the deletion expects. For a
    // diploma, each pass also takes that student's TD and options of the diploma.
    for (uint32_t n : relations)
        if (t.AllerA(n) && r.AllerA(ressource))
            static_cast<void>(SupprimerRelationRessourceEleve(GestionParEleves ? 1 : 0, 0));
    r.Depiler();
    t.Depiler();
    return true;
}

void SupprimerRelationsDeEleve(uint32_t eleve, uint8_t drapeau)
{
    TTableModele& t = relationressourceeleve::T();
    TTableModele& r = TableRessource();
    if (!t.Existe() || !r.Existe())
        return;
    std::vector<uint32_t> relations;
    // Index 3 gives diplomas first, so their deletion takes the related TD and options before the
    // loop reaches them.
    ParcourirRessourcesDeEleve(eleve, [&] {
        relations.push_back(t.NumeroCourant());
        return false;
    });
    t.Empiler();
    r.Empiler();
    for (uint32_t n : relations) // those a diploma's deletion took are gone
        if (t.AllerA(n) && r.AllerA(RelationRessourceEleveCourant().Ressource))
            static_cast<void>(SupprimerRelationRessourceEleve(drapeau, 0));
    r.Depiler();
    t.Depiler();
}

bool LienPartieInterdit(uint32_t x, uint32_t r)
{
    if (x == r)
        return false;
    return RegroupementCommun(x, r) || !AucunCoursPlaceEnConflit(x, r);
}

// `aLier` is complete only when the answer is true. On false it may hold some resources already,
// including the forbidden one, and must not be used for linking.
bool VerifierLiensPartieEleve(uint32_t eleve, uint32_t ressource, std::set<uint32_t>& aLier)
{
    aLier.clear();
    const uint8_t genre = GenreRessource(ressource);
    // Options and other kinds need no links: the answer is true with an empty set.
    if (!RessourceExiste(ressource) || (genre != GenreDiplome && genre != GenreTD))
        return true;
    std::set<uint32_t> l;
    // Only the student's diplomas and TD are gathered; options already held never call for a link.
    for (uint8_t g : {GenreDiplome, GenreTD})
        ParcourirRessourcesDeEleveDuGenre(eleve, g, [&] {
            l.insert(TableRessource().NumeroCourant());
            return false;
        });
    const uint32_t rattachement = RessourceDeRattachement(ressource);
    for (uint32_t x : l) {
        if (x == ressource)
            continue;
        bool lier = false;
        // Within one diploma, only two TD can need a link, and only if the low byte of the
        // diploma's ValeurC is not 0. A student of diploma 10 and its TD 11 joining TD 12 of the
        // same diploma then gets {11}; diploma 10 itself is left out.
        if (RessourceDeRattachement(x) == rattachement) {
            TTableModele& r = TableRessource();
            r.Empiler();
            const bool drapeau = r.AllerA(rattachement) && (RessourceCourant().ValeurC & 0xFF) != 0;
            r.Depiler();
            lier = drapeau && genre != GenreDiplome && GenreRessource(x) != GenreDiplome;
        } else {
            // Between different diplomas the base setting alone decides, whether the two resources
            // are diplomas or TD.
            lier = ParametresBase().LienSelonAutresClasses != 0;
        }
        if (lier) {
            aLier.insert(x);
            // One forbidden link is enough to refuse the student, so the remaining resources are
            // not examined.
            if (LienPartieInterdit(x, ressource))
                return false;
        }
    }
    return true;
}

#undef RE
