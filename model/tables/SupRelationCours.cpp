/*
 * Holds the relations between courses and resources, each with its weeks, and keeps them in step
 * with the courses. Reading goes mostly through TParcoursRelationsCours: the wanted relations are
 * copied into a private table, then walked there, so a routine may change or delete relations
 * during the walk. In these copies IdentifiantRelation holds the record number in the main table,
 * not the identifier. Changes pair a server request with a local function for exclusive mode. A
 * resource can occur several times in a course; its occurrences are ranked from 1 in record order.
 */
#include "model/tables/SupRelationCours.h"

#include "dataclient/NetXi.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupDroits.h"
// A change marks its resource for the occupation recompute
// (model/placement/AppelsDesTables.h lists why).
#include "model/placement/AppelsDesTables.h"
#include "model/settings/SupParametre.h"
#include "model/tables/AppelsVersPreferences.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/SupRelationRessource.h"
#include "model/tables/SupRessource.h"
#include "model/frame/ChangementModele.h"
#include "runtime/Comparai.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {
namespace relationcours {

// Positions in the index list of Definir, counted from 1. The walkers' tables are built from the
// same list, so the numbers serve both; reordering the list means changing them here.
constexpr int32_t IndexPaire = 1, IndexCours = 2, IndexIdentifiant = 3;



uint32_t NumeroDe(TTableModele& table, int32_t identifiant)
{
    if (!table.Existe() || identifiant == 0)
        return 0;
    return table.NumeroDeIdentifiant(identifiant);
}

bool LireCours(uint32_t numero, TypeCours& c)
{
    return TableCours().Existe() && numero != 0 && XiLire(TableCours().Handle(), numero, &c);
}

// The kind is not part of the network record: it is looked up from the resource and stored,
// because index 2 sorts on it. Both ends must be known, and nothing is written to the destination
// before that is settled.
bool VersLocal(const void* source, void* destination, int32_t identifiant, uint8_t)
{
    const auto* s = static_cast<const uint8_t*>(source);
    auto& r = *static_cast<TypeRelationCours*>(destination);
    const uint32_t ressource = NumeroDe(TableRessource(), LireI32(s));
    const uint32_t cours = NumeroDe(TableCours(), LireI32(s + 4));
    if (ressource == 0 || cours == 0) {
        std::vector<std::string> textes;
        if (ressource == 0)
            textes.push_back("Impossible d'acc\xE9" "der \xE0 la ressource");
        if (cours == 0)
            textes.push_back("Impossible d'acc\xE9" "der au cours");
        DefinirErreursConversion("Export TNetRelationCours", std::move(textes));
        return false;
    }
    r.IdentifiantRelation = identifiant;
    r.RessourceRelation = ressource;
    r.CoursRelation = cours;
    r.GenreRessourceRelation = GenreRessource(ressource);
    for (int i = 0; i < 7; ++i)
        r.SemainesRelation.octets[i] = s[8 + i];
    return true;
}

bool VersReseau(const void* source, void* destination, int32_t, uint8_t)
{
    const auto& r = *static_cast<const TypeRelationCours*>(source);
    if (r.NonTransmisRelation == 1)
        return false;
    auto* d = static_cast<uint8_t*>(destination);
    PoserI32(d, IdentifiantDeReference(SlotRessource, r.RessourceRelation));
    PoserI32(d + 4, IdentifiantDeReference(SlotCours, r.CoursRelation));
    for (int i = 0; i < 7; ++i)
        d[8 + i] = r.SemainesRelation.octets[i];
    d[15] = 0;
    return true;
}

// Recomputes the visibility of course `cours`; the course position is kept.
void VisibiliteDuCoursDeRelation(uint32_t cours)
{
    TTableModele& t = TableCours();
    if (!t.Existe() || cours == 0)
        return;
    // CalculerVisibiliteCours works on the current course, so the course is made current for the
    // call, and the earlier position is restored even when it cannot be reached.
    t.Empiler();
    if (t.AllerA(cours))
        CalculerVisibiliteCours();
    t.Depiler();
}

TDefinitionTable Definir()
{
    const TSegmentIndex ressource{offsetof(TypeRelationCours, RessourceRelation), 4, ComparerCardinaux};
    const TSegmentIndex cours{offsetof(TypeRelationCours, CoursRelation), 4, ComparerCardinaux};
    const TSegmentIndex genre{offsetof(TypeRelationCours, GenreRessourceRelation), 1, ComparerOctets};
    TDefinitionTable d;
    d.Nom = ".RLC";
    d.Slot = SlotRelationCours;
    d.TailleLocale = sizeof(TypeRelationCours);
    // No index is unique in the main table, because the same resource may be tied to a course more
    // than once; AjouterRessourceAuCours decides when that is allowed locally. Index 2 puts a
    // course's relations in order of kind, then resource.
    d.Index = {
        {{ressource, cours}, false},
        {{cours, genre, ressource}, false},
        {{{offsetof(TypeRelationCours, IdentifiantRelation), 4, ComparerEntiers32}}, false},
    };
    d.IndexIdentifiant = IndexIdentifiant;
    d.Dispositions = {{false, {}, TailleReseauRelationCours, VersLocal, "TNetRelationCours"}};
    d.VersReseau = VersReseau;
    d.CreationsParDefaut = ValeursParDefautRelationsCours;
    // The relation's resource waits for its occupation values: before a
    // change or a deletion, after a creation.
    d.AvantModification = [](const uint8_t*, void* local, uint8_t genre) {
        if (genre != 0)
            MarquerRessource(static_cast<const TypeRelationCours*>(local)->RessourceRelation);
    };
    // A relation created or changed by the server's order: the relation's
    // course shows or hides by its resources again.
    d.ApresModification = [](const uint8_t*, void* local, uint8_t genre) {
        const auto* r = static_cast<const TypeRelationCours*>(local);
        if (genre == 0)
            MarquerRessource(r->RessourceRelation);
        if (genre != 2)
            VisibiliteDuCoursDeRelation(r->CoursRelation);
    };
    return d;
}

// The record numbers of the relations between a resource and a course, in
// record order (the walker's index 3).
std::vector<uint32_t> NumerosPaireRelationCours(uint32_t ressource, uint32_t cours)
{
    std::vector<uint32_t> numeros;
    TParcoursRelationsCours p;
    // Nothing needs to be made current: the number sought is in the walker's own entry, where
    // Copier stored it in the place of the identifier.
    p.RendreRelationCourante = false;
    p.CollecterRelationsRessourceCours(ressource, cours);
    p.Methode = [&](void*) {
        numeros.push_back(
            static_cast<uint32_t>(static_cast<const TypeRelationCours*>(XiTravail(p.Table()))->IdentifiantRelation));
        return false;
    };
    p.Parcourir(IndexIdentifiant);
    return numeros;
}

// A walk of the relation table's records whose routine is a function
// object; only the relation made current.
bool ParcourirRelationsAvec(TParcoursRelationsCours& p, int32_t index, const std::function<bool()>& routine)
{
    // The lambda holds `routine` by reference, so `p` must not be walked again with this Methode
    // once the call has returned.
    p.Methode = [&routine](void*) { return routine(); };
    return p.Parcourir(index);
}

// The weeks a relation of that course may hold.
TypeDomaineHebdomadaire Coupees(const TypeCours& c, const TypeDomaineHebdomadaire& semaines)
{
    // On domains `*` is the intersection, `+` the union and `-` the difference. Weeks 1 to 10 for
    // a fixed course on weeks 5 to 20 give weeks 5 to 10; a mobile course takes them uncut.
    return c.Mobile ? semaines : semaines * c.Domaine;
}

// Course at 0, resource at 4, weeks at 8 to 14. Bytes 15 to 23 stay zero unless the caller fills
// them, as RetirerRessourceDuCours does with a second set of weeks at 15 to 21.
std::vector<uint8_t> BlocCoursRessource(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines)
{
    std::vector<uint8_t> b(24, 0);
    PoserI32(b.data(), IdentifiantDeReference(SlotCours, cours));
    PoserI32(b.data() + 4, IdentifiantDeReference(SlotRessource, ressource));
    for (int i = 0; i < 7; ++i)
        b[8 + static_cast<std::size_t>(i)] = semaines.octets[i];
    return b;
}

// Writes the current relation's work record back.
bool Recrire()
{
    TTableModele& t = TableRelationCours();
    if (!XiModifier(t.Handle()) || XiStatut() != 0)
        return false;
    ServicesModele().MarquerArticleModifie(1, t.NumeroTable());
    ServicesModele().SignalerModificationSession();
    return true;
}

} // namespace relationcours
} // namespace

QZ_DEFINIR_UNITE_TABLE(RelationCours, TypeRelationCours, relationcours::Definir)

TypeHandleXi CreerTableRelationsCours(bool indexUnique)
{
    // Builds an empty table like the main one, except that the caller decides whether index 2 is
    // unique. When it is, a resource can have just one entry per course, which Copier relies on to
    // merge its relations.
    const TDefinitionTable& d = DefinitionRelationCours();
    TypeHandleXi h = nullptr;
    XiCreer(h, 0, d.TailleLocale, static_cast<int32_t>(d.Index.size()));
    for (std::size_t i = 0; i < d.Index.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i) + 1;
        const std::vector<TSegmentIndex>& segments = d.Index[i].Segments;
        XiDefinirIndex(h, index, static_cast<int32_t>(segments.size()),
                       index == relationcours::IndexCours ? indexUnique : d.Index[i].Unique);
        for (std::size_t k = 0; k < segments.size(); ++k)
            XiDefinirSegmentDecalage(h, index, static_cast<int32_t>(k) + 1, segments[k].Decalage,
                                     segments[k].Longueur, segments[k].Comparateur);
    }
    return h;
}

void LibererTableRelationsCours(TypeHandleXi& table)
{
    XiLiberer(table);
    table = nullptr;
}

namespace {
namespace relationcours {

// The walkers' tables between two walks, by uniqueness of index 2: a walk
// over a pair took three times as long when it made and freed its table.
// A table comes back emptied, which numbers its records from 1 again.
class TReserveTablesRelationsCours {
public:
    TReserveTablesRelationsCours() = default;
    // The reserve frees its handles when it ends, so a copy would free the same tables a second
    // time.
    TReserveTablesRelationsCours(const TReserveTablesRelationsCours&) = delete;
    TReserveTablesRelationsCours& operator=(const TReserveTablesRelationsCours&) = delete;
    ~TReserveTablesRelationsCours()
    {
        // Raised before the tables go, so that a walker made from now on in this thread turns to
        // its own table instead of the dying reserve.
        Finie = true;
        for (std::vector<TypeHandleXi>& tables : libres_)
            for (TypeHandleXi& table : tables)
                LibererTableRelationsCours(table);
    }

    // Set once the thread's reserve is gone: a walker made or ended later
    // (in the destructor of a static) makes and frees its own table.
    static thread_local bool Finie;

    TypeHandleXi Prendre(bool indexUnique)
    {
        std::vector<TypeHandleXi>& tables = libres_[indexUnique ? 1 : 0];
        if (tables.empty())
            return CreerTableRelationsCours(indexUnique);
        TypeHandleXi table = tables.back();
        tables.pop_back();
        return table;
    }

    void Rendre(TypeHandleXi table, bool indexUnique)
    {
        if (table == nullptr)
            return;
        std::vector<TypeHandleXi>& tables = libres_[indexUnique ? 1 : 0];
        // Deletes the first record until none is left or a deletion fails; the count that follows
        // tells the two cases apart.
        while (XiPremier(table, 0) && XiSupprimer(table)) {
        }
        // As many as walks nest; a table not emptied is not kept.
        if (XiNombre(table) != 0 || tables.size() >= TablesGardees) {
            LibererTableRelationsCours(table);
            return;
        }
        tables.push_back(table);
    }

private:
    // Counted per uniqueness, so a thread's reserve holds at most 32 tables.
    static constexpr std::size_t TablesGardees = 16;
    std::array<std::vector<TypeHandleXi>, 2> libres_;
};

thread_local bool TReserveTablesRelationsCours::Finie = false;

// The thread's reserve; nullptr once it is gone.
TReserveTablesRelationsCours* ReserveTablesRelationsCours()
{
    // The flag is tested before `reserve` is named, because using a thread-local object after its
    // destructor has run is undefined; the flag itself has no destructor and stays readable.
    if (TReserveTablesRelationsCours::Finie)
        return nullptr;
    thread_local TReserveTablesRelationsCours reserve;
    return &reserve;
}

} // namespace relationcours
} // namespace

// `indexUnique` is kept so that the destructor returns the table to the list of its own kind; a
// table put in the other list would change how later walks treat duplicates.
TParcoursRelationsCours::TParcoursRelationsCours(bool indexUnique) : indexUnique_(indexUnique)
{
    relationcours::TReserveTablesRelationsCours* reserve = relationcours::ReserveTablesRelationsCours();
    table_ = reserve != nullptr ? reserve->Prendre(indexUnique) : CreerTableRelationsCours(indexUnique);
}

TParcoursRelationsCours::~TParcoursRelationsCours()
{
    if (relationcours::TReserveTablesRelationsCours* reserve = relationcours::ReserveTablesRelationsCours())
        reserve->Rendre(table_, indexUnique_);
    else
        LibererTableRelationsCours(table_);
}

// Returns true for a merge too, so the collected count is that of relations, not of entries. With
// index 2 unique, relations 12 and 15 of one resource, collected in that order on weeks 1 to 10
// and 11 to 20, leave a single entry: number 12, weeks 1 to 20, counted twice.
bool TParcoursRelationsCours::Copier(const TypeRelationCours& relation, uint32_t numero)
{
    auto& copie = *static_cast<TypeRelationCours*>(XiTravail(table_));
    copie = relation;
    copie.IdentifiantRelation = static_cast<int32_t>(numero);
    if (XiInserer(table_))
        return true;
    if (XiStatut() != -2 || XiIndexDoublon() != relationcours::IndexCours)
        return false;
    // A second relation of the same resource: its weeks go to the first
    // one's entry.
    const TypeRelationCours doublon = copie;
    const uint32_t existante = XiNumeroDeCle(table_, relationcours::IndexCours, &doublon);
    if (existante == 0 || !XiAllerA(table_, existante))
        return false;
    // XiAllerA has loaded the first entry over the work record, which is why the second relation
    // was copied to `doublon` beforehand. The entry keeps the first one's number.
    auto& entree = *static_cast<TypeRelationCours*>(XiTravail(table_));
    entree.SemainesRelation = entree.SemainesRelation + doublon.SemainesRelation;
    return XiModifier(table_);
}

// Copies the relations of a course and returns how many were taken. The private table is not
// emptied first, so successive collections add up in it.
int32_t TParcoursRelationsCours::CollecterRelationsDuCours(uint32_t cours)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || table_ == nullptr || cours == 0)
        return 0;
    int32_t n = 0;
    TypeRelationCours cle{};
    cle.CoursRelation = cours;
    // One segment of the key, the course, is compared. The comma expression counts the copy and
    // then returns false, which keeps the walk going.
    t.Parcourir(relationcours::IndexCours, 1, &cle,
                [&] { return n += Copier(RelationCoursCourant(), t.NumeroCourant()) ? 1 : 0, false; });
    return n;
}

int32_t TParcoursRelationsCours::CollecterRelationsRessourceCours(uint32_t ressource, uint32_t cours)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || table_ == nullptr || ressource == 0 || cours == 0)
        return 0;
    int32_t n = 0;
    TypeRelationCours cle{};
    cle.RessourceRelation = ressource;
    cle.CoursRelation = cours;
    t.Parcourir(relationcours::IndexPaire, 2, &cle,
                [&] { return n += Copier(RelationCoursCourant(), t.NumeroCourant()) ? 1 : 0, false; });
    return n;
}

// Handles one entry: skips it by its weeks, saves the positions it will move, makes the wanted
// records current, calls the routine and restores. The result goes back to the walk, where true
// stops it.
bool TParcoursRelationsCours::Traiter(void* donnees)
{
    const TypeRelationCours entree = *static_cast<const TypeRelationCours*>(XiTravail(table_));
    // With `Semaines` set to weeks 5 to 8 and ToutesSemaines off, an entry on weeks 1 to 4 is
    // passed over and one on weeks 8 to 12 is kept. An entry without weeks would fail that test as
    // well, hence the separate permission AccepterSansSemaine.
    if (!ToutesSemaines && (entree.SemainesRelation * Semaines).EstVide() &&
        !(AccepterSansSemaine && entree.SemainesRelation.EstVide()))
        return false;
    TTableModele& relations = TableRelationCours();
    TTableModele& ressources = TableRessource();
    TTableModele& cours = TableCours();
    // A position is saved when it is going to move and the caller wants it back. With
    // SauverRelation off, the last relation visited stays current after the walk.
    const bool sauverRelation = RendreRelationCourante && SauverRelation;
    const bool sauverRessource = RendreRessourceCourante && SauverRessource && ressources.Existe();
    const bool sauverCours = RendreCoursCourant && SauverCours && cours.Existe();
    if (sauverRelation)
        relations.Empiler();
    if (sauverRessource)
        ressources.Empiler();
    if (sauverCours)
        cours.Empiler();
    // The entry is a copy, so its relation may have been deleted since the collection; a record
    // that cannot be reached gives ValeurEchec, and the routine is not called.
    const bool courants =
        (!RendreRelationCourante || relations.AllerA(static_cast<uint32_t>(entree.IdentifiantRelation))) &&
        (!RendreRessourceCourante || (ressources.Existe() && ressources.AllerA(entree.RessourceRelation))) &&
        (!RendreCoursCourant || (cours.Existe() && cours.AllerA(entree.CoursRelation)));
    bool resultat = ValeurEchec;
    if (courants) {
        // Methode wins over Routine when both are set; with neither, the entry does not stop the
        // walk.
        if (Methode)
            resultat = Methode(donnees);
        else if (Routine != nullptr)
            resultat = Routine(donnees) != 0;
        else
            resultat = false;
    }
    if (sauverCours)
        cours.Depiler();
    if (sauverRessource)
        ressources.Depiler();
    if (sauverRelation)
        relations.Depiler();
    return resultat;
}

bool TParcoursRelationsCours::Parcourir(int32_t index, void* donnees)
{
    if (table_ == nullptr || index < 1 || index > XiNombreIndex(table_) - 1)
        return false;
    return XiParcourirMethode(table_, index, donnees, [this](void* d) { return Traiter(d); }, {}, nullptr, false);
}

void InitialiserRelationCours()
{
    TableRelationCours().Initialiser();
}

void ValeursParDefautRelationsCours()
{
    TableRelationCours().CreerParDefaut(CM_VALEURS_PAR_DEFAUT_RELATIONS_COURS, [] {});
}

bool AjouterRessourceAuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines)
{
    using namespace relationcours;
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    // The answer names the relation made, which becomes current.
    return ExecuterChangement(
        RequeteCreation(t, CM_AJOUTER_RESSOURCE_AU_COURS, BlocCoursRessource(cours, ressource, semaines)), [&] {
        TypeCours c{};
        TypeRessource r{};
        if (!LireCours(cours, c) || !RessourceExiste(ressource) ||
            !XiLire(TableRessource().Handle(), ressource, &r))
            return false;
        // A room whose ReferenceA is not 1 skips the duplicate test, so a course can hold several
        // occurrences of it. Other resources are refused when already tied to the course.
        const bool groupe = r.Genre == GenreSalle && r.ReferenceA != 1;
        if (!groupe && !NumerosPaireRelationCours(ressource, cours).empty())
            return false;
        // Weeks outside a fixed course are cut off, and a relation left without weeks is not made:
        // weeks 1 to 4 on a course of weeks 10 to 20 return false.
        const TypeDomaineHebdomadaire retenues = Coupees(c, semaines);
        if (retenues.EstVide())
            return false;
        InitialiserRelationCours();
        TypeRelationCours& n = RelationCoursCourant();
        n.RessourceRelation = ressource;
        n.CoursRelation = cours;
        n.GenreRessourceRelation = r.Genre;
        n.SemainesRelation = retenues;
        if (!XiInserer(t.Handle()) || XiStatut() != 1)
            return false;
        ServicesModele().MarquerArticleModifie(0, t.NumeroTable());
        ServicesModele().SignalerModificationSession();
        return true;
    });
}

// Replaces the weeks of the current relation, it does not add to them. The user needs the right to
// modify courses, and the relation's course must be readable, since its domain cuts the weeks.
bool ModifierDomaineRelationCours(const TypeDomaineHebdomadaire& semaines)
{
    using namespace relationcours;
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0 || !DroitModifierCours())
        return false;
    TGardeTraitementModele garde(CM_MODIFIER_DOMAINE_RELATION_COURS);
    TypeCours c{};
    if (!LireCours(RelationCoursCourant().CoursRelation, c))
        return false;
    // The answer names the relation, which becomes current; with no week
    // left the server removed it, which is done.
    const int32_t identifiant = t.IdentifiantCourant();
    TChangementModele changement =
        RequeteNommee(t, CM_MODIFIER_DOMAINE_RELATION_COURS, identifiant, {semaines.octets, sizeof semaines.octets});
    changement.Empiler = false;
    changement.Reponse = TReponseChangement::Donnees;
    changement.TailleReponse = 4;
    // Stays true in exclusive mode, where no answer is received; otherwise Recevoir sets it, and
    // the final && needs both the change and the answer to be good.
    bool resultat = true;
    changement.Recevoir = [&](std::span<const uint8_t> reponse) {
        resultat = (reponse.size() >= 4 && SelectionnerRelationCours(LireI32(reponse.data()))) ||
                   !SelectionnerRelationCours(identifiant);
    };
    return ExecuterChangement(changement, [&] {
        const TypeDomaineHebdomadaire retenues = Coupees(c, semaines);
        // No week left means removal, reported as success. The relation is then no longer there,
        // so a caller must not go on using it as the current one.
        if (retenues.EstVide())
            return static_cast<void>(RetirerRelationCours(false)), true;
        RelationCoursCourant().SemainesRelation = retenues;
        return Recrire();
    }) && resultat;
}

bool RetirerRelationCours(bool avecEnfants)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const uint8_t drapeau = avecEnfants ? 1 : 0;
    return ExecuterChangement(RequeteDuCourant(t, CM_RETIRER_RELATION_COURS, {&drapeau, 1}), [&] {
        IServicesModele& s = ServicesModele();
        const TypeRelationCours r = RelationCoursCourant();
        const uint32_t numero = t.NumeroCourant();
        TypeCours c{};
        // Children are looked for only under a course of kind 0. The occurrence is worked out
        // before anything is removed, because a removal shifts the ranks: for the second of two
        // relations of a room it is 2, and in a child course the second one goes too.
        if (avecEnfants && relationcours::LireCours(r.CoursRelation, c) && c.GenreCours == 0) {
            // The children's relation of the same resource and occurrence.
            const int32_t occurrence = OccurrenceRelationCourante();
            TTableModele& cours = TableCours();
            cours.Empiler();
            cours.AllerA(r.CoursRelation);
            // The children are listed first and their relations removed afterwards, once the
            // course position is restored, so the removals cannot disturb the walk over the
            // children.
            std::vector<uint32_t> fils;
            ParcourirCoursFils([&] { return fils.push_back(cours.NumeroCourant()), false; }, false);
            cours.Depiler();
            t.Empiler();
            // Passing false keeps the removal to one level. A child with fewer occurrences of the
            // resource is left as it is.
            for (uint32_t f : fils)
                if (AllerARelationCoursRessource(f, r.RessourceRelation, occurrence))
                    static_cast<void>(RetirerRelationCours(false));
            t.Depiler();
            // Unstacking alone does not prove that the relation is still there; if it went with
            // the children's, the goal is met and true is returned.
            if (!t.AllerA(numero))
                return true;
        }
        // Marked while the relation is still the current record; creations and changes are marked
        // after the write instead.
        s.MarquerArticleModifie(2, t.NumeroTable());
        XiSupprimer(t.Handle());
        s.SignalerModificationSession();
        return true;
    });
}

bool RetirerRelationsCoursCourant(bool avecEnfants)
{
    TTableModele& c = TableCours();
    if (!TableRelationCours().Existe() || !c.Existe() || c.NumeroCourant() == 0)
        return false;
    const uint8_t drapeau = avecEnfants ? 1 : 0;
    return ExecuterChangement(RequeteDuCourant(c, CM_RETIRER_RELATIONS_COURS_COURANT, {&drapeau, 1}), [&] {
        // The walk runs over copies, so removing the relation just visited does not upset it, and
        // the routine returns false to reach the remaining ones.
        ParcourirRelationsDuCours(c.NumeroCourant(),
                                  [&] { return static_cast<void>(RetirerRelationCours(avecEnfants)), false; });
        return true;
    });
}

bool RetirerRessourceDuCours(uint32_t cours, uint32_t ressource, const TypeDomaineHebdomadaire& semaines,
                             const TypeDomaineHebdomadaire& semainesTraitement)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    std::vector<uint8_t> bloc = relationcours::BlocCoursRessource(cours, ressource, semaines);
    for (int i = 0; i < 7; ++i)
        bloc[15 + static_cast<std::size_t>(i)] = semainesTraitement.octets[i];
    return ExecuterChangement(Requete(CM_RETIRER_RESSOURCE_DU_COURS, 0, bloc), [&] {
        const std::vector<uint32_t> numeros = relationcours::NumerosPaireRelationCours(ressource, cours);
        if (numeros.empty())
            return false;
        // The numbers are in record order, so it is the first occurrence that goes. The caller's
        // relation position is put back afterwards.
        t.Empiler();
        const bool ok = t.AllerA(numeros.front()) && RetirerRelationCours(false);
        t.Depiler();
        return ok;
    });
}

// Brings the target's relations in line with the source's: a resource found in both gets the
// source's weeks, one found in the source alone is added, one left over in the target is removed.
// With source A, B and target B, C, the target ends with A and B, provided their weeks meet
// `semaines`.
bool DupliquerRelationsCours(uint32_t source, uint32_t cible, const TypeDomaineHebdomadaire& semaines,
                             bool sansSallesProtegees)
{
    TTableModele& t = TableRelationCours();
    if (!t.Existe())
        return false;
    std::vector<uint8_t> bloc(16, 0);
    PoserI32(bloc.data(), IdentifiantDeReference(SlotCours, source));
    PoserI32(bloc.data() + 4, IdentifiantDeReference(SlotCours, cible));
    for (int i = 0; i < 7; ++i)
        bloc[8 + static_cast<std::size_t>(i)] = semaines.octets[i];
    bloc[15] = sansSallesProtegees ? 1 : 0;
    return ExecuterChangement(Requete(CM_DUPLIQUER_RELATIONS_COURS, 0, bloc), [&] {
        std::vector<uint32_t> restantes;
        ParcourirRelationsDuCours(cible, [&] { return restantes.push_back(t.NumeroCourant()), false; });
        // With the flag, the source's rooms protected against the connected
        // user are not copied.
        std::vector<TypeRelationCours> copies;
        // The source's relations are copied out before the first write, since the changes below
        // reuse the same work record.
        ParcourirRelationsDuCours(source, [&] {
            const TypeRelationCours& r = RelationCoursCourant();
            if (!sansSallesProtegees || !RessourceProtegee(r.RessourceRelation))
                copies.push_back(r);
            return false;
        });
        t.Empiler();
        for (const TypeRelationCours& r : copies) {
            // A relation with no week in `semaines` is skipped before matching, so its counterpart
            // in the target stays in `restantes` and is removed.
            const TypeDomaineHebdomadaire retenues = r.SemainesRelation * semaines;
            if (retenues.EstVide())
                continue;
            auto meme = restantes.end();
            for (auto it = restantes.begin(); it != restantes.end(); ++it) {
                TypeRelationCours autre{};
                if (XiLire(t.Handle(), *it, &autre) && autre.RessourceRelation == r.RessourceRelation) {
                    meme = it;
                    break;
                }
            }
            if (meme != restantes.end()) {
                const uint32_t numero = *meme;
                // Taken off the list so that a second occurrence of the resource pairs with the
                // next relation: two in the source against one in the target give a change, then
                // an addition.
                restantes.erase(meme);
                if (t.AllerA(numero))
                    static_cast<void>(ModifierDomaineRelationCours(retenues));
            } else {
                static_cast<void>(AjouterRessourceAuCours(cible, r.RessourceRelation, retenues));
            }
        }
        for (uint32_t n : restantes)
            if (t.AllerA(n))
                static_cast<void>(RetirerRelationCours(false));
        t.Depiler();
        return true;
    });
}

// Ranks count from 1 in record order, the same order as in OccurrenceRelationCourante. The result
// is false when the pair has fewer than `n` relations.
bool AllerARelationCoursRessource(uint32_t cours, uint32_t ressource, int32_t n)
{
    if (!TableRelationCours().Existe() || n < 1)
        return false;
    const std::vector<uint32_t> numeros = relationcours::NumerosPaireRelationCours(ressource, cours);
    return static_cast<std::size_t>(n) <= numeros.size() &&
           TableRelationCours().AllerA(numeros[static_cast<std::size_t>(n - 1)]);
}

int32_t NombreOccurrencesRessourceDansCours(uint32_t ressource, uint32_t cours)
{
    if (!TableRelationCours().Existe())
        return 0;
    return static_cast<int32_t>(relationcours::NumerosPaireRelationCours(ressource, cours).size());
}

// Rank of the current relation among those of its resource and course. With record numbers 8 and
// 21 for the pair and 21 current, the result is 2; 0 means that no relation is current or that it
// was not found.
int32_t OccurrenceRelationCourante()
{
    using namespace relationcours;
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return 0;
    const TypeRelationCours r = RelationCoursCourant();
    const uint32_t numero = t.NumeroCourant();
    const std::vector<uint32_t> numeros = NumerosPaireRelationCours(r.RessourceRelation, r.CoursRelation);
    const auto it = std::find(numeros.begin(), numeros.end(), numero);
    return it == numeros.end() ? 0 : static_cast<int32_t>(it - numeros.begin()) + 1;
}

// Carries the rank over to another course: from the second relation of a resource here to its
// second relation in `cours`. False when `cours` has fewer.
bool AllerARelationOccurrenceCourante(uint32_t cours)
{
    using namespace relationcours;
    TTableModele& t = TableRelationCours();
    if (!t.Existe() || t.NumeroCourant() == 0)
        return false;
    const std::vector<uint32_t> numeros = NumerosPaireRelationCours(RelationCoursCourant().RessourceRelation, cours);
    const int32_t occurrence = OccurrenceRelationCourante();
    return occurrence >= 1 && static_cast<std::size_t>(occurrence) <= numeros.size() &&
           t.AllerA(numeros[static_cast<std::size_t>(occurrence - 1)]);
}

// Adds to `ensemble` without emptying it, so the results of several calls can be joined.
void RelationsRessourceCours(uint32_t ressource, uint32_t cours, TypeEnsembleTrie& ensemble)
{
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.CollecterRelationsRessourceCours(ressource, cours);
    p.Methode = [&](void*) {
        const auto& entree = *static_cast<const TypeRelationCours*>(XiTravail(p.Table()));
        EnsembleAjouter(static_cast<uint32_t>(entree.IdentifiantRelation), ensemble);
        return false;
    };
    p.Parcourir(relationcours::IndexIdentifiant);
}

bool RessourcePresenteDansCours(uint32_t cours, const TypeDomaineHebdomadaire& semaines)
{
    TTableModele& ressources = TableRessource();
    TTableModele& tcours = TableCours();
    if (!TableRelationCours().Existe() || !ressources.Existe() || !tcours.Existe() || ressources.NumeroCourant() == 0 ||
        RessourceCourant().Genre == GenreRegroupement)
        return false;
    tcours.Empiler();
    const bool lu = tcours.AllerA(cours);
    const TypeDomaineHebdomadaire occupees = lu ? SemainesOccupeesCours() : TypeDomaineHebdomadaire{};
    tcours.Depiler();
    if (!lu)
        return false;
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.ToutesSemaines = false;
    // A relation counts when it has a week that is both asked for and occupied by the course. With
    // weeks 1 to 10 asked and the course on 8 to 12, it needs a week from 8 to 10.
    p.Semaines = semaines * occupees;
    p.CollecterRelationsRessourceCours(ressources.NumeroCourant(), cours);
    // Called for the first entry that passes the week filter, it stops the walk, so Parcourir
    // tells whether one exists.
    p.Methode = [](void*) { return true; };
    return p.Parcourir(relationcours::IndexIdentifiant);
}

bool RessourceCouranteDansCoursCourant()
{
    TTableModele& ressources = TableRessource();
    TTableModele& cours = TableCours();
    if (!TableRelationCours().Existe() || !ressources.Existe() || !cours.Existe() || ressources.NumeroCourant() == 0 ||
        cours.NumeroCourant() == 0 || RessourceCourant().Genre == GenreRegroupement)
        return false;
    const TypeCours& c = CoursCourant();
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    // A mobile course is not held to its domain, so its relations count whatever their weeks; a
    // fixed one needs a week in common with the domain.
    p.ToutesSemaines = c.Mobile != 0;
    p.Semaines = c.Domaine;
    p.CollecterRelationsRessourceCours(ressources.NumeroCourant(), cours.NumeroCourant());
    p.Methode = [](void*) { return true; };
    return p.Parcourir(relationcours::IndexIdentifiant);
}

int32_t NombreDiplomesTDOptionsDuCours(uint32_t cours)
{
    int32_t n = 0;
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.CollecterRelationsDuCours(cours);
    p.Methode = [&](void*) {
        const uint8_t genre = static_cast<const TypeRelationCours*>(XiTravail(p.Table()))->GenreRessourceRelation;
        n += genre == GenreDiplome || genre == GenreTD || genre == GenreOption ? 1 : 0;
        return false;
    };
    p.Parcourir(relationcours::IndexCours);
    return n;
}

void OccupationSalleParSemaine(uint32_t salle, std::array<int32_t, 52>& occupations)
{
    // Cleared before the checks, so an early return leaves zeros rather than old counts.
    occupations.fill(0);
    TTableModele& cours = TableCours();
    if (!TableRelationCours().Existe() || !cours.Existe() || cours.NumeroCourant() == 0 || salle == 0)
        return;
    const bool relations = TableRelationRessource().Existe();
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.CollecterRelationsDuCours(cours.NumeroCourant());
    p.Methode = [&](void*) {
        const TypeRelationCours& r = *static_cast<const TypeRelationCours*>(XiTravail(p.Table()));
        // The room counts when tied to the course directly or through a room group. A direct
        // relation on weeks 1 to 3 and a group on weeks 3 to 4 give 1, 1, 2, 1 for the first four
        // weeks.
        bool compte = r.RessourceRelation == salle;
        if (!compte && relations && r.GenreRessourceRelation == GenreSalle) {
            // A room group that holds the room (not a marker relation).
            EmpilerRelationRessource();
            compte = RelationRessourceExiste(r.RessourceRelation, salle);
            DepilerRelationRessource();
        }
        if (compte)
            for (int32_t semaine = 1; semaine <= 52; ++semaine)
                if (r.SemainesRelation.Contient(semaine))
                    ++occupations[static_cast<std::size_t>(semaine - 1)];
        return false;
    };
    p.Parcourir(relationcours::IndexCours);
}

int32_t NombreRessourcesPresentesCours()
{
    TTableModele& cours = TableCours();
    if (!TableRelationCours().Existe() || !cours.Existe() || cours.NumeroCourant() == 0)
        return 0;
    const TypeCours& c = CoursCourant();
    int32_t n = 0;
    TParcoursRelationsCours p;
    p.RendreRelationCourante = false;
    p.ToutesSemaines = c.Mobile != 0;
    p.Semaines = c.Domaine;
    p.CollecterRelationsDuCours(cours.NumeroCourant());
    p.Methode = [&](void*) {
        // Relations with NonTransmisRelation at 1, which VersReseau refuses to send, are left out
        // of the count.
        n += static_cast<const TypeRelationCours*>(XiTravail(p.Table()))->NonTransmisRelation != 1 ? 1 : 0;
        return false;
    };
    p.Parcourir(relationcours::IndexCours);
    return n;
}

// Cuts the relations back to the current course's domain. For weeks 10 to 20, a relation on 12 to
// 15 is untouched, one on 5 to 12 becomes 10 to 12 and one on 1 to 4 is removed.
void RestreindreRelationsAuDomaine()
{
    TTableModele& t = TableRelationCours();
    TTableModele& cours = TableCours();
    if (!t.Existe() || !cours.Existe() || cours.NumeroCourant() == 0)
        return;
    const TypeDomaineHebdomadaire domaine = CoursCourant().Domaine;
    t.Empiler();
    ParcourirRelationsDuCours(cours.NumeroCourant(), [&] {
        const TypeDomaineHebdomadaire semaines = RelationCoursCourant().SemainesRelation;
        if (!(semaines - domaine).EstVide()) {
            if ((semaines * domaine).EstVide())
                static_cast<void>(RetirerRelationCours(false));
            else
                static_cast<void>(ModifierDomaineRelationCours(semaines * domaine));
        }
        return false;
    });
    t.Depiler();
}

// Index 2 gives the relations by kind, then resource. With `sauver` false the last relation
// visited stays current afterwards; `routine` stops the walk by returning true.
bool ParcourirRelationsDuCours(uint32_t cours, const std::function<bool()>& routine, bool sauver)
{
    if (!TableRelationCours().Existe())
        return false;
    TParcoursRelationsCours p;
    p.SauverRelation = sauver;
    p.CollecterRelationsDuCours(cours);
    return relationcours::ParcourirRelationsAvec(p, relationcours::IndexCours, routine);
}

bool ParcourirRelationsDuCoursCourant(const std::function<bool()>& routine, bool sauver)
{
    TTableModele& cours = TableCours();
    if (!cours.Existe() || cours.NumeroCourant() == 0)
        return false;
    return ParcourirRelationsDuCours(cours.NumeroCourant(), routine, sauver);
}

bool ParcourirRelationsRessourceCours(uint32_t ressource, uint32_t cours, const std::function<bool()>& routine,
                                      bool sauver)
{
    if (!TableRelationCours().Existe())
        return false;
    TParcoursRelationsCours p;
    p.SauverRelation = sauver;
    p.CollecterRelationsRessourceCours(ressource, cours);
    // The identifier index sorts the copies by record number, so the routine meets the occurrences
    // in the order of their ranks.
    return relationcours::ParcourirRelationsAvec(p, relationcours::IndexIdentifiant, routine);
}

bool ParcourirRelationsRessourceCouranteCours(uint32_t cours, const std::function<bool()>& routine, bool sauver)
{
    TTableModele& ressources = TableRessource();
    if (!ressources.Existe() || ressources.NumeroCourant() == 0)
        return false;
    return ParcourirRelationsRessourceCours(ressources.NumeroCourant(), cours, routine, sauver);
}

void ChercherCoursVides(bool semainesNonVerrouillees, TypeEnsembleTrie& ensemble)
{
    EnsembleReinitialiser(ensemble);
    TTableModele& cours = TableCours();
    if (!cours.Existe())
        return;
    const TypeDomaineHebdomadaire ouvertes = TypeDomaineHebdomadaire::Tout() - ParametresBase().DomaineVerrouillage;
    std::vector<uint32_t> numeros;
    cours.Empiler();
    // The numbers are gathered before the checks, so that the calls made for a course cannot
    // disturb the pass over the table.
    for (bool ok = XiPremier(cours.Handle(), 0); ok; ok = XiSuivant(cours.Handle(), 0))
        numeros.push_back(cours.NumeroCourant());
    for (const uint32_t numero : numeros) {
        if (!cours.AllerA(numero))
            continue;
        const TypeCours c = CoursCourant();
        if (c.GenreCours == 0)
            continue;
        // A mobile course of kind 1 is judged on PotentielCoursParent, which needs the course to
        // be current; the others are judged on their own DomainePotentiel.
        const TypeDomaineHebdomadaire semaines =
            c.GenreCours == 1 && c.Mobile != 0 ? PotentielCoursParent() : c.DomainePotentiel;
        TypeDomaineHebdomadaire couvertes;
        ParcourirRelationsDuCours(numero, [&] {
            couvertes = couvertes + RelationCoursCourant().SemainesRelation;
            return false;
        });
        // Potential weeks 1 to 10, covered 1 to 8, weeks 9 and 10 locked: the course is listed
        // without the flag and left out with it, since the missing weeks are both locked. Covered
        // weeks beyond the potential also make the sets differ, but do not count as missing.
        if (semaines != couvertes &&
            (!semainesNonVerrouillees || !((semaines - couvertes) * ouvertes).EstVide()))
            EnsembleAjouter(numero, ensemble);
    }
    cours.Depiler();
}
