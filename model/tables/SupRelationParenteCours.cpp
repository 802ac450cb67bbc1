/*
 * Links parent courses to their child courses and answers questions about a course's family: its
 * parent, children, siblings, and their weeks and states. Two lookups carry the rest: ParentDe
 * searches the unique child index, and FilsDe lists a parent's children from the (parent, child)
 * index. Most public functions start from the current course, so the caller must position the
 * course table first. The walks restore that position, while AllerAuCoursParent and
 * AllerAuPremierCoursFils move it on purpose. Relations read or changed by the server also cause
 * the parent's visibility to be computed again.
 */
#include "model/tables/SupRelationParenteCours.h"

#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {
namespace relationparentecours {



// Fills the caller's copy and answers false for number 0, a missing table or a record that cannot
// be read. Callers may therefore pass the result of ParentDe without testing it for 0.
bool LireCours(uint32_t numero, TypeCours& c)
{
    TTableModele& t = TableCours();
    return t.Existe() && numero != 0 && XiLire(t.Handle(), numero, &c);
}

// The parent course made current and its visibility computed again; the
// course position is kept.
void VisibiliteDuParent(uint32_t parent)
{
    TTableModele& cours = TableCours();
    if (!cours.Existe() || parent == 0)
        return;
    cours.Empiler();
    // CalculerVisibiliteCours takes no argument and works on the current course, hence the move.
    if (cours.AllerA(parent))
        CalculerVisibiliteCours();
    cours.Depiler();
}

bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* n = static_cast<const uint8_t*>(source);
    const uint32_t parent = NumeroDeReference(SlotCours, LireI32(n), 0);
    const uint32_t fils = NumeroDeReference(SlotCours, LireI32(n + 4), 0);
    // Both courses must be known before anything is written, so a refused relation leaves the
    // destination as it was.
    if (parent == 0 || fils == 0)
        return false;
    auto* r = static_cast<TypeRelationParenteCours*>(destination);
    r->Identifiant = identifiant;
    r->Parent = parent;
    r->Fils = fils;
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto* r = static_cast<const TypeRelationParenteCours*>(source);
    auto* n = static_cast<uint8_t*>(destination);
    PoserI32(n, IdentifiantDeReference(SlotCours, r->Parent));
    PoserI32(n + 4, IdentifiantDeReference(SlotCours, r->Fils));
    return true;
}

TDefinitionTable Definir()
{
    TDefinitionTable d;
    d.Nom = ".RPC";
    d.Slot = SlotRelationParenteCours;
    d.TailleLocale = sizeof(TypeRelationParenteCours);
    const TSegmentIndex parent{offsetof(TypeRelationParenteCours, Parent), 4, ComparerCardinaux};
    const TSegmentIndex fils{offsetof(TypeRelationParenteCours, Fils), 4, ComparerCardinaux};
    // The searches below use these positions, counted from 1. The unique index on the child is
    // what limits a child to one parent: with child 8 already under parent 2, inserting it under
    // parent 3 is refused.
    d.Index = {
        {{{offsetof(TypeRelationParenteCours, Identifiant), 4, ComparerEntiers32}}, false},
        {{parent, fils}, false},
        {{fils}, true},
    };
    d.IndexIdentifiant = 1;
    d.Dispositions = {{false, {}, TailleReseauRelationParenteCours, VersLocal, nullptr}};
    d.VersReseau = VersReseau;
    d.PileUnite = true;
    d.CreationsParDefaut = CreerRelationsParenteParDefaut;
    // A relation read or changed by the server: the parent's visibility
    // and its children's follow.
    d.ApresLecture = [](const uint8_t*, void* local) {
        VisibiliteDuParent(static_cast<const TypeRelationParenteCours*>(local)->Parent);
    };
    // A change of kind 2 is the one case that leaves the parent's visibility alone here.
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 2)
            VisibiliteDuParent(static_cast<const TypeRelationParenteCours*>(local)->Parent);
    };
    return d;
}

// The relation whose child is `fils` becomes current (index 3); else the
// record current before stays current.
bool SelectionnerParFils(uint32_t fils)
{
    TTableModele& t = TableRelationParente();
    if (!t.Existe() || fils == 0)
        return false;
    // Noted before the search, because writing the key and searching both disturb the current
    // relation.
    const uint32_t avant = t.NumeroCourant();
    RelationParenteCourant().Fils = fils;
    XiChercher(t.Handle(), 3);
    if (XiStatut() == 1)
        return true;
    t.AllerA(avant);
    return false;
}

// The parent of child `fils`, 0 when it has none; the relation position is
// kept.
uint32_t ParentDe(uint32_t fils)
{
    TTableModele& t = TableRelationParente();
    if (!t.Existe())
        return 0;
    // A successful search leaves the found relation current, so the push is needed even though
    // SelectionnerParFils restores the position on failure. The parent is copied out before the
    // pop.
    t.Empiler();
    const uint32_t parent = SelectionnerParFils(fils) ? RelationParenteCourant().Parent : 0;
    t.Depiler();
    return parent;
}

// The children of `parent` (sorted by record number) with their relations.
std::vector<std::pair<uint32_t, uint32_t>> FilsDe(uint32_t parent)
{
    // Each pair is (child, relation), so sorting orders by child: children 9 and 4 held by
    // relations 1 and 2 give (4,2), (9,1). Being a copy, the list stays valid while a caller
    // deletes relations.
    std::vector<std::pair<uint32_t, uint32_t>> r;
    TTableModele& t = TableRelationParente();
    if (!t.Existe() || parent == 0)
        return r;
    TypeRelationParenteCours cle{};
    cle.Parent = parent;
    t.Parcourir(2, 1, &cle, [&] {
        r.emplace_back(RelationParenteCourant().Fils, t.NumeroCourant());
        return false;
    });
    std::sort(r.begin(), r.end());
    return r;
}

// NombreCoursFilsHorsDomaine lists states 0, 3 and 4 itself, so a state above 5 belongs to neither
// group.
bool EtatDansDomaine(uint8_t etat)
{
    return etat == 1 || etat == 2 || etat == 5;
}

// Every live child of `parent` except `sauf`, read.
std::vector<TypeCours> CoursFils(uint32_t parent, uint32_t sauf = 0)
{
    std::vector<TypeCours> r;
    // A child whose course cannot be read is dropped, so the result may be shorter than FilsDe.
    // The default `sauf` of 0 excludes nobody, as LireCours refuses 0 anyway.
    for (auto [fils, relation] : FilsDe(parent)) {
        TypeCours c{};
        if (fils != sauf && LireCours(fils, c))
            r.push_back(c);
    }
    return r;
}

// Gives 0 both without a course table and without a current course, which lets callers test a
// single value.
uint32_t CoursCourant0()
{
    return TableCours().Existe() ? TableCours().NumeroCourant() : 0;
}

TypeDomaineHebdomadaire UnionDomaines(const std::vector<TypeCours>& cours)
{
    // Starts empty and stays so when no child is in one of the accepted states.
    TypeDomaineHebdomadaire d;
    for (const TypeCours& c : cours)
        if (EtatDansDomaine(c.EtatPlacement))
            d = d + c.Domaine;
    return d;
}

} // namespace relationparentecours
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationParente, TypeRelationParenteCours, relationparentecours::Definir)

bool CreerRelationParenteCours(uint32_t parent, uint32_t fils)
{
    using namespace relationparentecours;
    TTableModele& t = TableRelationParente();
    if (!t.Existe())
        return false;
    uint8_t requete[8];
    PoserI32(requete, IdentifiantDeReference(SlotCours, parent));
    PoserI32(requete + 4, IdentifiantDeReference(SlotCours, fils));
    // The kinds are checked here only in exclusive mode; otherwise the request goes out with the
    // two identifiers and no local check of the courses.
    if (EnModeExclusif()) {
        TypeCours p{}, f{};
        if (!LireCours(parent, p) || !LireCours(fils, f) || p.GenreCours != 0 ||
            f.GenreCours != 1)
            return false;
    }
    // The routine fills in the two sides only. A child that already has a parent is stopped by the
    // unique index, not by a test here.
    return t.Creer(CM_CREER_RELATION_PARENTE_COURS, requete, [&](void* local) {
        auto* r = static_cast<TypeRelationParenteCours*>(local);
        r->Parent = parent;
        r->Fils = fils;
    });
}

bool SupprimerRelationParenteCourante()
{
    // The outcome is dropped: a caller cannot learn from the answer whether the record was
    // deleted.
    static_cast<void>(TableRelationParente().SupprimerCourant(CM_SUPPRIMER_RELATION_PARENTE_COURS));
    return false;
}

bool SupprimerRelationsParenteDuCours(uint32_t cours)
{
    using namespace relationparentecours;
    TTableModele& t = TableRelationParente();
    TypeCours c{};
    if (!t.Existe() || !LireCours(cours, c))
        return false;
    return ExecuterChangement(RequeteNommee(TableCours(), CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS, c.Identifiant), [&] {
        // All relation numbers are gathered before the first deletion: first those where the
        // course is the parent, then the one where it is the child. A parent with children 4 and 9
        // yields two numbers, child 4 alone yields one.
        std::vector<uint32_t> relations;
        for (auto [fils, relation] : FilsDe(cours))
            relations.push_back(relation);
        t.Empiler();
        if (SelectionnerParFils(cours))
            relations.push_back(t.NumeroCourant());
        t.Depiler();
        for (uint32_t relation : relations)
            if (t.AllerA(relation))
                static_cast<void>(SupprimerRelationParenteCourante());
        return true;
    });
}

bool AllerAuCoursParent()
{
    TTableModele& cours = TableCours();
    if (!cours.Existe() || cours.NumeroCourant() == 0)
        return false;
    // A reference to the work record, which a move overwrites: the kind must be tested before
    // going to the parent.
    const TypeCours& c = CoursCourant();
    if (c.GenreCours == 0)
        return true;
    if (c.GenreCours != 1)
        return false;
    const uint32_t parent = relationparentecours::ParentDe(cours.NumeroCourant());
    return parent != 0 && cours.AllerA(parent);
}

bool AllerAuPremierCoursFils()
{
    // Without a current course the list is that of parent 0, which is empty, so the answer is
    // false. A child that cannot be reached is skipped in favour of the next.
    const auto fils = relationparentecours::FilsDe(relationparentecours::CoursCourant0());
    for (auto [f, relation] : fils)
        if (TableCours().AllerA(f))
            return true;
    return false;
}

uint32_t CoursParentDuCoursCourant()
{
    const uint32_t n = relationparentecours::CoursCourant0();
    if (n == 0)
        return 0;
    // Any kind other than 1 gives the course's own number; only a child goes through the relation
    // table.
    return CoursCourant().GenreCours == 1 ? relationparentecours::ParentDe(n) : n;
}

bool ParcourirCoursFils(const std::function<bool()>& routine, bool avecLuiMeme)
{
    TTableModele& cours = TableCours();
    TTableModele& t = TableRelationParente();
    const uint32_t n = relationparentecours::CoursCourant0();
    if (n == 0 || !t.Existe())
        return false;
    // Runs before the children are listed, so relations that the routine adds or removes during
    // this first call are taken into account.
    if (avecLuiMeme && routine())
        return true;
    const auto fils = relationparentecours::FilsDe(n);
    cours.Empiler();
    t.Empiler();
    bool arrete = false;
    for (auto [f, relation] : fils)
        if (cours.AllerA(f) && t.AllerA(relation) && routine()) {
            arrete = true;
            break;
        }
    t.Depiler();
    cours.Depiler();
    return arrete;
}

std::vector<uint32_t> NumerosCoursFils()
{
    std::vector<uint32_t> fils;
    ParcourirCoursFils(
        [&fils] {
            fils.push_back(TableCours().NumeroCourant());
            return false;
        },
        false);
    return fils;
}

uint32_t NombreCoursFils()
{
    // Counts the children that can be read, not the relations.
    return static_cast<uint32_t>(relationparentecours::CoursFils(relationparentecours::CoursCourant0()).size());
}

uint32_t NombreCoursFilsDomaine()
{
    using namespace relationparentecours;
    const auto fils = CoursFils(CoursCourant0());
    return static_cast<uint32_t>(
        std::count_if(fils.begin(), fils.end(), [](const TypeCours& c) { return EtatDansDomaine(c.EtatPlacement); }));
}

uint32_t NombreCoursFilsHorsDomaine()
{
    const auto fils = relationparentecours::CoursFils(relationparentecours::CoursCourant0());
    // With children in states 1, 3, 5 and 6, this gives 1, NombreCoursFilsDomaine gives 2 and
    // NombreCoursFils gives 4: the two partial counts need not add up to the total.
    return static_cast<uint32_t>(std::count_if(fils.begin(), fils.end(), [](const TypeCours& c) {
        return c.EtatPlacement == 0 || c.EtatPlacement == 3 || c.EtatPlacement == 4;
    }));
}

bool ParcourirCoursFreres(const std::function<bool()>& routine, bool avecLuiMeme)
{
    using namespace relationparentecours;
    TTableModele& cours = TableCours();
    const uint32_t n = CoursCourant0();
    if (n == 0 || CoursCourant().GenreCours != 1)
        return false;
    const uint32_t parent = ParentDe(n);
    if (parent == 0)
        return false;
    // Listed once before the walk, so the routine may change the relations. Unlike
    // ParcourirCoursFils, the relation of each sibling is not made current.
    const auto fils = FilsDe(parent);
    cours.Empiler();
    bool arrete = false;
    for (auto [f, relation] : fils)
        if ((avecLuiMeme || f != n) && cours.AllerA(f) && routine()) {
            arrete = true;
            break;
        }
    cours.Depiler();
    return arrete;
}

int32_t SommeSemainesCoursFreres()
{
    using namespace relationparentecours;
    const uint32_t n = CoursCourant0();
    if (n == 0 || CoursCourant().GenreCours != 1)
        return 0;
    int32_t somme = 0;
    // The current course is left out: with siblings of 10 and 12 weeks and a current course of 8,
    // the sum is 22. Without a parent the list is empty and the sum is 0.
    for (const TypeCours& c : CoursFils(ParentDe(n), n))
        somme += c.NombreSemaines;
    return somme;
}

TypeDomaineHebdomadaire DomaineDesCoursFils()
{
    using namespace relationparentecours;
    // The kind is not tested; a course with no children simply gives an empty union.
    return UnionDomaines(CoursFils(CoursCourant0()));
}

TypeDomaineHebdomadaire DomaineDesCoursFreres()
{
    using namespace relationparentecours;
    const uint32_t n = CoursCourant0();
    if (n == 0 || CoursCourant().GenreCours != 1)
        return {};
    // The course's own weeks are left out, even when its state is 1, 2 or 5.
    return UnionDomaines(CoursFils(ParentDe(n), n));
}

namespace {
namespace relationparentecours {

// Reads the parent into a copy without moving the current course. False for a course that is not
// of kind 1 or has no readable parent.
bool LireParent(TypeCours& p)
{
    const uint32_t n = CoursCourant0();
    return n != 0 && CoursCourant().GenreCours == 1 && LireCours(ParentDe(n), p);
}

} // namespace relationparentecours
} // namespace

TypeDomaineHebdomadaire DomaineCoursParent()
{
    TypeCours p{};
    return relationparentecours::LireParent(p) ? p.Domaine : TypeDomaineHebdomadaire{};
}

TypeDomaineHebdomadaire PotentielCoursParent()
{
    TypeCours p{};
    return relationparentecours::LireParent(p) ? p.DomainePotentiel : TypeDomaineHebdomadaire{};
}

int32_t NombreSemainesCoursParent()
{
    TypeCours p{};
    // 0 can mean either no parent or a parent with no weeks.
    return relationparentecours::LireParent(p) ? p.NombreSemaines : 0;
}

bool CoursFilsSurSemaines(TypeEnsembleTrie& ensemble, uint8_t etats, const TypeDomaineHebdomadaire& semaines)
{
    using namespace relationparentecours;
    const uint32_t n = CoursCourant0();
    if (n == 0 || CoursCourant().GenreCours != 0)
        return false;
    bool ajoute = false;
    for (auto [f, relation] : FilsDe(n)) {
        TypeCours c{};
        // The test below 8 keeps the shift within the eight bits of `etats`. With `etats` = 6
        // (binary 110), states 1 and 2 pass and state 3 does not. The product of the two week sets
        // is their intersection, so one common week is enough.
        if (LireCours(f, c) && c.EtatPlacement < 8 && ((etats >> c.EtatPlacement) & 1) &&
            !(c.DomainePotentiel * semaines).EstVide()) {
            EnsembleAjouter(f, ensemble);
            // Set for each matching child, whether or not the set already held it; the set is not
            // emptied first.
            ajoute = true;
        }
    }
    return ajoute;
}

void CreerRelationsParenteParDefaut()
{
    TableRelationParente().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_RELATIONS_PARENTE, {});
}
