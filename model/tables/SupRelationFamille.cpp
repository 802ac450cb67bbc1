/*
 * Files elements such as subjects or students under a sub-family of a family, where the family's
 * kind decides which table an element number belongs to. SlotElementsDuGenre makes that choice for
 * the conversions, the requests and the walks by element. Creation looks for an existing relation
 * in the family before adding one, and deletions act on the relation made current by a search or a
 * walk. Changes to relations of subject families also pass through hooks set in Definir, which
 * update the courses of the subject concerned.
 */
#include "model/tables/SupRelationFamille.h"

// A change marks the resources for the occupation recompute
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupSousFamille.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <cstddef>
#include <vector>

namespace {
namespace relationfamille {

constexpr int32_t SlotElementsMatieres = 11, SlotElementsEleves = 7, SlotElementsCursus = 13, SlotElementsModules = 14,
                  SlotElementsRessources = 18;

// Gives null when the slot does not hold a table of this type, so callers test the pointer before
// using it.
TTableModele* TableElements(uint8_t genre)
{
    return dynamic_cast<TTableModele*>(TableDuSlot(SlotElementsDuGenre(genre)));
}

// Record number of the element of that identifier in the table of the kind;
// 0 when not found. The table's position is kept.
uint32_t NumeroElement(uint8_t genre, int32_t identifiant)
{
    TTableModele* t = TableElements(genre);
    if (!t || !t->Existe())
        return 0;
    return t->NumeroDeIdentifiant(identifiant);
}

// Kind of family `numero`; false when it is not a live family.
bool GenreFamille(uint32_t numero, uint8_t& genre)
{
    TTableModele& f = TableFamille();
    // The family is read into a local record and not made current, so callers can ask for its kind
    // without saving the family table's position.
    TypeFamille r{};
    if (!f.Existe() || numero == 0 || !XiLire(f.Handle(), numero, &r))
        return false;
    genre = r.Genre;
    return true;
}

// Shared conversion from the network, where the element is at byte 0, the family at 4 and the
// sub-family at 8. The family has to be resolved before the element, because its kind tells which
// table the element's identifier belongs to.
bool Lire(const void* source, void* destination, int32_t identifiant, bool avant2019)
{
    const auto* reseau = static_cast<const uint8_t*>(source);
    const uint32_t sousFamille = NumeroDeReference(SlotSousFamille, LireI32(reseau + 8), 0);
    const uint32_t famille = NumeroDeReference(SlotFamille, LireI32(reseau + 4), 0);
    uint8_t genre = 0;
    if (sousFamille == 0 || famille == 0 || !GenreFamille(famille, genre))
        return false;
    uint32_t element = 0;
    // With the flag set, a relation of a subject family is accepted with Element left at 0 and its
    // identifier is not looked up. In the other cases an element that cannot be found refuses the
    // record.
    if (!(avant2019 && genre == GenreFamilleMatiere)) {
        element = NumeroElement(genre, LireI32(reseau));
        if (element == 0)
            return false;
    }
    // Nothing is written to the destination until all references are resolved.
    auto* r = static_cast<TypeRelationFamille*>(destination);
    r->Identifiant = identifiant;
    r->Element = element;
    r->Famille = famille;
    r->SousFamille = sousFamille;
    return true;
}

bool VersLocalAvant2019(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, true);
}

bool VersLocalCourant(const void* s, void* d, int32_t id, uint8_t)
{
    return Lire(s, d, id, false);
}

// Turns record numbers back into identifiers. When the family is not live its kind is unknown, so
// no table can be chosen and the element is sent as 0; the conversion still succeeds.
bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* r = static_cast<const TypeRelationFamille*>(source);
    auto* reseau = static_cast<uint8_t*>(destination);
    uint8_t genre = 0;
    const int32_t element =
        GenreFamille(r->Famille, genre) ? IdentifiantDeReference(SlotElementsDuGenre(genre), r->Element) : 0;
    PoserI32(reseau, element);
    PoserI32(reseau + 4, IdentifiantDeReference(SlotFamille, r->Famille));
    PoserI32(reseau + 8, IdentifiantDeReference(SlotSousFamille, r->SousFamille));
    return true;
}

// The course update of a relation (see MiseAJourRessourcesDuCours): the
// courses of the relation's own subject, when its family is a subject family.
void MettreAJourCoursDeRelation(const TypeRelationFamille& r)
{
    uint8_t genre = 0;
    TTableModele& m = TableMatiere();
    // The update routine is a replaceable std::function and may be empty. Calling it empty would
    // throw, so it is tested first.
    if (!MiseAJourRessourcesDuCours || !GenreFamille(r.Famille, genre) || genre != GenreFamilleMatiere ||
        !m.Existe())
        return;
    m.Empiler();
    // The course walk starts from the current subject, so the relation's subject must be selected
    // first. The caller's position is put back afterwards.
    if (m.AllerA(r.Element))
        ParcourirCoursDeMatiere([] {
            MiseAJourRessourcesDuCours();
            return false;
        });
    m.Depiler();
}

TDefinitionTable Definir()
{
    constexpr int32_t Element = offsetof(TypeRelationFamille, Element);
    constexpr int32_t Famille = offsetof(TypeRelationFamille, Famille);
    constexpr int32_t SousFamille = offsetof(TypeRelationFamille, SousFamille);
    TDefinitionTable d;
    d.Nom = ".RFM";
    d.Slot = SlotRelationFamille;
    d.TailleLocale = sizeof(TypeRelationFamille);
    // Indexes are numbered from 1 in this order. The unique first one still allows element 5 in
    // family 2 under both sub-families 10 and 11, because the triples differ; CreerRelationFamille
    // prevents that with a search on index 2. Index 3 serves a whole family with one segment or a
    // single sub-family with two.
    d.Index = {
        {{{Element, 4, ComparerCardinaux}, {Famille, 4, ComparerCardinaux}, {SousFamille, 4, ComparerCardinaux}},
         true},
        {{{Famille, 4, ComparerCardinaux}, {Element, 4, ComparerCardinaux}}, false},
        {{{Famille, 4, ComparerCardinaux}, {SousFamille, 4, ComparerCardinaux}}, false},
        {{{offsetof(TypeRelationFamille, Identifiant), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = 4;
    // Both layouts have the same record size and differ only in their converter, that is, in how a
    // subject family's element is treated.
    d.Dispositions = {
        {true, {2, 0, 19}, TailleReseauRelationFamille, VersLocalAvant2019, nullptr},
        {false, {}, TailleReseauRelationFamille, VersLocalCourant, nullptr},
    };
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerRelationsFamilleParDefaut;
    // Here `genre` is the kind of change, not the kind of family. Kind 2 updates the courses
    // before the change and the others do so after it, so the two hooks never both act on one
    // change.
    d.AvantModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre == 2)
            MettreAJourCoursDeRelation(*static_cast<const TypeRelationFamille*>(local));
    };
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 2)
            MettreAJourCoursDeRelation(*static_cast<const TypeRelationFamille*>(local));
    };
    d.ModificationSignalee = [](uint8_t, int32_t) {
        // Number 0 means that no relation is current, and the work record would then describe
        // nothing.
        if (TableRelationFamille().NumeroCourant() != 0)
            MettreAJourCoursDeRelation(RelationFamilleCourant());
    };
    return d;
}

// Makes current the relation of `element` in `famille` (index 2); the
// position is not restored.
bool ChercherRelation(uint32_t famille, uint32_t element)
{
    TTableModele& t = TableRelationFamille();
    // The work record itself serves as the search key and loses its content, so callers save and
    // restore the table around this call. It is cleared first so that no field of the previous
    // relation remains in the key.
    TypeRelationFamille& cle = RelationFamilleCourant();
    cle = TypeRelationFamille{};
    cle.Famille = famille;
    cle.Element = element;
    XiChercher(t.Handle(), 2);
    return XiStatut() == 1;
}

} // namespace relationfamille
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationFamille, TypeRelationFamille, relationfamille::Definir)

std::function<void()> MiseAJourRessourcesDuCours = [] {
    // The default update marks each resource of the current course; returning false lets the walk
    // reach them all.
    ParcourirRessourcesDuCours(
        [] {
            MarquerRessourceCourante();
            return false;
        },
        false, TypeDomaineHebdomadaire::Tout(), false);
};

int32_t SlotElementsDuGenre(uint8_t genre)
{
    using namespace relationfamille;
    switch (genre) {
    case GenreFamilleMatiere:
        return SlotElementsMatieres;
    case GenreFamilleEleve:
        return SlotElementsEleves;
    case GenreFamilleCursus:
        return SlotElementsCursus;
    case GenreFamilleModule:
        return SlotElementsModules;
    // A kind without its own case is looked up among the resources, so a new kind stored in
    // another table needs a case here.
    default:
        return SlotElementsRessources;
    }
}

void CreerRelationsFamilleParDefaut()
{
    TableRelationFamille().CreerParDefaut(CM_CREER_RELATIONS_FAMILLE_PAR_DEFAUT, [] {});
}

// The family is taken from the sub-family, so the two cannot disagree. If element 9 is already in
// family 4 under sub-family 10, asking for sub-family 11 of the same family gives false and the
// existing relation stays as it is.
bool CreerRelationFamille(uint32_t sousFamille, uint32_t element)
{
    TTableModele& t = TableRelationFamille();
    TTableModele& s = TableSousFamille();
    if (!t.Existe() || !s.Existe())
        return false;
    s.Empiler();
    bool resultat = false;
    uint8_t genre = 0;
    if (s.AllerA(sousFamille) && relationfamille::GenreFamille(SousFamilleCourant().Famille, genre)) {
        const uint32_t famille = SousFamilleCourant().Famille;
        // The search moves the relation table and overwrites its work record, hence the saved
        // position.
        t.Empiler();
        const bool dejaClasse = relationfamille::ChercherRelation(famille, element);
        t.Depiler();
        if (!dejaClasse) {
            // The request holds the element's identifier, then the sub-family's. The family is not
            // sent, as it follows from the sub-family.
            std::vector<uint8_t> requete(8, 0);
            PoserI32(requete.data(), IdentifiantDeReference(SlotElementsDuGenre(genre), element));
            PoserI32(requete.data() + 4, s.IdentifiantCourant());
            resultat = t.Creer(CM_CREER_RELATION_FAMILLE, requete, [&](void*) {
                // The local record takes record numbers, unlike the request, which carries
                // identifiers.
                TypeRelationFamille& r = RelationFamilleCourant();
                r.Element = element;
                r.Famille = famille;
                r.SousFamille = sousFamille;
            });
        }
    }
    s.Depiler();
    return resultat;
}

// Acts on whichever relation is current, so the caller must have selected it by a search or a
// walk.
bool SupprimerRelationFamilleCourante()
{
    return TableRelationFamille().SupprimerCourant(CM_SUPPRIMER_RELATION_FAMILLE);
}

bool SupprimerRelationFamille(uint32_t famille, uint32_t element)
{
    TTableModele& t = TableRelationFamille();
    if (!t.Existe())
        return false;
    t.Empiler();
    // The deletion runs only when the search succeeds; otherwise it would hit an unrelated current
    // record.
    const bool resultat = relationfamille::ChercherRelation(famille, element) && SupprimerRelationFamilleCourante();
    t.Depiler();
    return resultat;
}

void SupprimerRelationsFamilleDeElement(uint32_t element, uint8_t genre)
{
    // The kind is in byte 0, bytes 1 to 3 stay zero and the element's identifier starts at byte 4.
    // The kind is needed because it says which table the element is in.
    std::vector<uint8_t> requete(8, 0);
    requete[0] = genre;
    PoserI32(requete.data() + 4, IdentifiantDeReference(SlotElementsDuGenre(genre), element));
    static_cast<void>(ExecuterChangement(Requete(CM_SUPPRIMER_RELATIONS_FAMILLE_ELEMENT_DU_GENRE, 0, requete), [&] {
        TTableModele* e = relationfamille::TableElements(genre);
        // With no element table there is nothing to walk, and the change counts as done.
        if (!e || !e->Existe())
            return true;
        e->Empiler();
        // The walk takes the element from its table's current record, so the table must be moved
        // there first.
        if (e->AllerA(element))
            ParcourirRelationsFamilleDeElement(genre, [] {
                static_cast<void>(SupprimerRelationFamilleCourante());
                return false;
            });
        e->Depiler();
        return true;
    }));
}

bool ParcourirRelationsFamilleDeFamilleCourante(const std::function<bool()>& routine)
{
    TTableModele& f = TableFamille();
    if (!f.Existe() || f.NumeroCourant() == 0)
        return false;
    TypeRelationFamille cle{};
    cle.Famille = f.NumeroCourant();
    // Index 3 with one segment matches the family alone, whatever the sub-family.
    return TableRelationFamille().Parcourir(3, 1, &cle, routine);
}

bool ParcourirRelationsFamilleDeSousFamilleCourante(const std::function<bool()>& routine)
{
    TTableModele& s = TableSousFamille();
    if (!s.Existe() || s.NumeroCourant() == 0)
        return false;
    TypeRelationFamille cle{};
    // Index 3 begins with the family, so it has to be in the key even though the sub-family is
    // what is being asked for.
    cle.Famille = SousFamilleCourant().Famille;
    cle.SousFamille = s.NumeroCourant();
    return TableRelationFamille().Parcourir(3, 2, &cle, routine);
}

// Element numbers are distinct only within their own table: subject 9 and student 9 both appear as
// Element 9. Index 1 returns the relations of both, and the family's kind then keeps those of the
// requested one.
bool ParcourirRelationsFamilleDeElement(uint8_t genre, const std::function<bool()>& routine)
{
    TTableModele* e = relationfamille::TableElements(genre);
    TTableModele& s = TableSousFamille();
    TTableModele& f = TableFamille();
    if (!e || !e->Existe() || e->NumeroCourant() == 0 || !s.Existe() || !f.Existe())
        return false;
    TypeRelationFamille cle{};
    cle.Element = e->NumeroCourant();
    s.Empiler();
    f.Empiler();
    const bool arrete = TableRelationFamille().Parcourir(1, 1, &cle, [&] {
        const TypeRelationFamille r = RelationFamilleCourant();
        // The sub-family and the family are made current before the routine runs, so it can read
        // them directly; both positions are restored after the walk.
        s.AllerA(r.SousFamille);
        // Returning false here passes over a relation of another kind without ending the walk.
        if (!f.AllerA(r.Famille) || FamilleCourant().Genre != genre)
            return false;
        return routine();
    });
    f.Depiler();
    s.Depiler();
    return arrete;
}
