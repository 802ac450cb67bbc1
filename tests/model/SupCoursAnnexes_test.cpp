// The small tables around the courses: parent and child courses (".RPC"),
// course availabilities (".ICR") with the copy and deletion of an owner's
// availability records, and the protections of courses (".PRC") and rooms
// (".RRU").
#include "model/tables/SupDisponibiliteCours.h"
#include "model/tables/SupProtection.h"
#include "model/tables/SupRelationParenteCours.h"
#include "model/tables/DependancesRessource.h"

#include "HarnaisTable.h"
#include "../dataclient/Support.h"

#include "messaging/AdministrationUtilisateurs.h"
#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupDisponibiliteRessource.h"
#include "model/settings/SupDroits.h"
#include "model/settings/SupJoursOuvres.h"
#include "model/tables/SupMatiere.h"
#include "model/SupNetBase.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRessource.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using D = TypeDomaineHebdomadaire;

// Courses 1..6 (identifiers 102 x n): 1 a parent of 2, 3 and 4 (children),
// 5 an orphan child, 6 a simple course.
constexpr uint32_t Parent = 1, Fils1 = 2, Fils2 = 3, Fils3 = 4, Orphelin = 5, Simple = 6;
// A course's identifier is its record number times the size of its network record, so course 3 is
// 306 on the wire and 3 in the local tables. Requests and images are built with this; local fields
// such as Parent or Cours are compared with the plain number.
int32_t Id(uint32_t cours) { return static_cast<int32_t>(cours) * TailleReseauCours; }

// Gives a test a base with six courses and three relations, reached through global accessors such
// as TableCours(). The helpers return void because ASSERT_TRUE leaves its function with a bare
// return: a failure in one ends the helper, not the test body that called it.
class CoursAnnexes : public nbtest::Environnement {
protected:
    void SetUp() override
    {
        nbtest::Environnement::SetUp();
        ParametresBase().SetEnApplication(false);
        base = std::make_unique<TSupNetBase>();
        base->ChangerVersion(Version(6, 0, 7));
        base->CreerTables();
        // The three children differ in state (1, 3, 5) and cover separate weeks, so a union or a
        // sum shows which of them were counted. Fils3 has potential weeks, 21 to 30, wider than
        // its own, 21 to 25, which tells a search on one from a search on the other.
        const struct {
            uint8_t genre, etat;
            D domaine, potentiel;
            int32_t semaines;
        } cours[] = {
            {0, 1, D::Intervalle(1, 30), D::Intervalle(1, 30), 30},
            {1, 1, D::Intervalle(1, 10), D::Intervalle(1, 10), 10},
            {1, 3, D::Intervalle(11, 20), D::Intervalle(11, 20), 10},
            {1, 5, D::Intervalle(21, 25), D::Intervalle(21, 30), 5},
            {1, 1, D::Intervalle(40, 41), D::Intervalle(40, 41), 2},
            {2, 2, D::Intervalle(1, 52), D::Intervalle(1, 52), 52},
        };
        // The order of this array fixes the record numbers: row i becomes record i + 1, which the
        // constants Parent to Simple rely on. A row added in the middle would shift the courses
        // after it.
        for (std::size_t i = 0; i < std::size(cours); ++i) {
            TypeCours& c = CoursCourant();
            InitialiserCours(c);
            c.Identifiant = Id(static_cast<uint32_t>(i + 1));
            c.GenreCours = cours[i].genre;
            c.EtatPlacement = cours[i].etat;
            c.Domaine = cours[i].domaine;
            c.DomainePotentiel = cours[i].potentiel;
            c.NombreSemaines = cours[i].semaines;
            ASSERT_TRUE(XiInserer(TableCours().Handle()));
        }
        for (uint32_t f : {Fils1, Fils2, Fils3})
            Relation(static_cast<int32_t>(f) * 12, Parent, f);
    }
    void TearDown() override
    {
        // Undone here are the users and the server profile that the protection test sets, besides
        // the base itself. Without this they would still be in the global user base when the next
        // test starts.
        base.reset();
        BaseUtilisateurs().Vider();
        DefinirProfilServeurCourant(0);
        InitialiserGrille();
        ParametresParDefaut();
        ParametresBase().SetEnApplication(true);
        nbtest::Environnement::TearDown();
    }
    static void Relation(int32_t id, uint32_t parent, uint32_t fils)
    {
        TableRelationParente().Initialiser();
        RelationParenteCourant() = {id, parent, fils};
        ASSERT_TRUE(XiInserer(TableRelationParente().Handle()));
    }
    static void AllerAuCours(uint32_t n) { ASSERT_TRUE(TableCours().AllerA(n)); }

    std::unique_ptr<TSupNetBase> base;
};

} // namespace

TEST_F(CoursAnnexes, ParentRelationLayoutAndItsReferences)
{
    CreerTableRelationParente();
    // The network record names both courses by identifier, 102 and 510; reading must turn them
    // into record numbers 1 and 5. The record is two 4-byte integers, hence the size of 8.
    VerifierDispositions(TableRelationParente(),
                         {{Version(6, 0, 7), 8, Entier32(Id(Parent)) + Entier32(Id(Orphelin)), [](const void* p) {
                               const auto& r = *static_cast<const TypeRelationParenteCours*>(p);
                               EXPECT_EQ(r.Parent, Parent);
                               EXPECT_EQ(r.Fils, Orphelin);
                           }}});
    std::string erreur;
    // An image begins with a block the size of one record, here 8 bytes of 0xFF, before the first
    // real record. Identifier 9 belongs to no course, and one unresolved reference makes the whole
    // reading answer false.
    EXPECT_FALSE(TableRelationParente().LireImage(std::vector<uint8_t>(8, 0xFF) + Entier32(Id(Parent)) + Entier32(9),
                                                  erreur))
        << "a child that is not there";
}

TEST_F(CoursAnnexes, ParentOfTheCurrentCourse)
{
    // A child answers its parent, and a parent answers itself. A simple course also answers its
    // own number but cannot be moved to a parent, while a child without a relation answers 0, so
    // the number alone does not tell whether the move will succeed.
    const struct {
        uint32_t cours, parent;
        bool allerAuParent;
    } cas[] = {{Fils2, Parent, true}, {Parent, Parent, true}, {Simple, Simple, false}, {Orphelin, 0, false}};
    for (const auto& c : cas) {
        SCOPED_TRACE(c.cours);
        AllerAuCours(c.cours);
        EXPECT_EQ(CoursParentDuCoursCourant(), c.parent);
        EXPECT_EQ(AllerAuCoursParent(), c.allerAuParent);
        if (c.allerAuParent) {
            EXPECT_EQ(TableCours().NumeroCourant(), Parent);
        }
    }
    // The move starts from the parent and lands on the child of the first relation, course 2.
    AllerAuCours(Parent);
    ASSERT_TRUE(AllerAuPremierCoursFils());
    EXPECT_EQ(TableCours().NumeroCourant(), Fils1);
}

TEST_F(CoursAnnexes, WalksOverChildrenAndSiblings)
{
    AllerAuCours(Parent);
    std::vector<uint32_t> vus;
    // The last argument asks for the starting course to be visited too, which is why Parent heads
    // the list. The callback returns true to stop; as it returns false at each step, the walk
    // reaches its end and answers false.
    EXPECT_FALSE(ParcourirCoursFils(
        [&] {
            vus.push_back(TableCours().NumeroCourant());
            return false;
        },
        true));
    EXPECT_EQ(vus, (std::vector<uint32_t>{Parent, Fils1, Fils2, Fils3}));
    EXPECT_EQ(TableCours().NumeroCourant(), Parent) << "the course position is restored";
    EXPECT_EQ(NombreCoursFils(), 3u);
    // Of the children in states 1, 3 and 5, two count as inside the domain and one as outside. The
    // union checked next fits this: weeks 11 to 20 of Fils2, in state 3, are missing from it.
    EXPECT_EQ(NombreCoursFilsDomaine(), 2u);
    EXPECT_EQ(NombreCoursFilsHorsDomaine(), 1u);
    EXPECT_EQ(DomaineDesCoursFils(), D::Intervalle(1, 10) + D::Intervalle(21, 25)) << "states 1, 2 and 5 only";

    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // The mask has one bit per state, here 5 and 3. Week 26 lies in the potential weeks of Fils3
    // (21 to 30) but not in its own (21 to 25), and Fils2, whose state also matches, stops at week
    // 20. The set is filled with record numbers and indexed from 1.
    EXPECT_TRUE(CoursFilsSurSemaines(e, (1u << 5) | (1u << 3), D::Intervalle(26, 26)));
    ASSERT_EQ(e.Nombre, 1);
    EXPECT_EQ(e[1], Fils3) << "state 5 and potential weeks meeting week 26";
    // State 1 matches Fils1, but its potential weeks 1 to 10 do not meet 45 to 52, so nothing is
    // found.
    EXPECT_FALSE(CoursFilsSurSemaines(e, 1u << 1, D::Intervalle(45, 52)));
    EnsembleVider(e);

    AllerAuCours(Fils2);
    vus.clear();
    // With false as last argument the current course, Fils2, is skipped. The callback returns true
    // on the second sibling, and that is what makes the walk itself answer true.
    EXPECT_TRUE(ParcourirCoursFreres(
        [&] {
            vus.push_back(TableCours().NumeroCourant());
            return vus.size() == 2;
        },
        false));
    EXPECT_EQ(vus, (std::vector<uint32_t>{Fils1, Fils3}));
    // 10 weeks of Fils1 plus 5 of Fils3; the 10 weeks of Fils2, the current course, are not in the
    // sum.
    EXPECT_EQ(SommeSemainesCoursFreres(), 15);
    EXPECT_EQ(DomaineDesCoursFreres(), D::Intervalle(1, 10) + D::Intervalle(21, 25));
    EXPECT_EQ(DomaineCoursParent(), D::Intervalle(1, 30));
    EXPECT_EQ(NombreSemainesCoursParent(), 30);
    AllerAuCours(Orphelin);
    // The callback would stop at once with true, so an answer of false shows that it was not
    // called: without a parent there are no siblings to visit, not even the course itself.
    EXPECT_FALSE(ParcourirCoursFreres([] { return true; }, true));
    EXPECT_EQ(NombreSemainesCoursParent(), 0);
    EXPECT_TRUE(DomaineCoursParent().EstVide());
}

TEST_F(CoursAnnexes, ParentRelationsAreMadeAndDeleted)
{
    {
        SCOPED_TRACE("client mode");
        TServicesFactices s;
        // The server's answer names a relation this table does not hold.
        EXPECT_FALSE(CreerRelationParenteCours(Parent, Orphelin));
        VerifierRequete(s, CM_CREER_RELATION_PARENTE_COURS, 0, Entier32(Id(Parent)) + Entier32(Id(Orphelin)));
        // In client mode success means that the server accepted the request. The local table is
        // left alone, so it still holds its three relations afterwards.
        EXPECT_TRUE(SupprimerRelationsParenteDuCours(Fils1));
        VerifierRequete(s, CM_SUPPRIMER_RELATIONS_PARENTE_DU_COURS, Id(Fils1), {});
        EXPECT_EQ(TableRelationParente().Nombre(), 3u);
    }
    TServicesFactices s(true);
    // A relation needs a course of kind 0 as parent and one of kind 1 as child, and the child must
    // not have a parent yet. These three calls each break one of those rules, and the count of 4
    // after the valid call shows that they inserted nothing.
    EXPECT_FALSE(CreerRelationParenteCours(Simple, Orphelin)) << "the parent is no parent course";
    EXPECT_FALSE(CreerRelationParenteCours(Parent, Simple)) << "the child is no child course";
    EXPECT_FALSE(CreerRelationParenteCours(Parent, Fils1)) << "a second parent";
    EXPECT_TRUE(CreerRelationParenteCours(Parent, Orphelin));
    EXPECT_EQ(TableRelationParente().Nombre(), 4u);

    // What goes depends on the side the course is on. Fils2 loses its single relation (4 to 3);
    // Parent then takes with it the relations of Fils1, Fils3 and Orphelin (3 to 0).
    EXPECT_TRUE(SupprimerRelationsParenteDuCours(Fils2));
    EXPECT_EQ(TableRelationParente().Nombre(), 3u) << "a child: its one relation";
    AllerAuCours(Fils2);
    EXPECT_EQ(CoursParentDuCoursCourant(), 0u);
    EXPECT_TRUE(SupprimerRelationsParenteDuCours(Parent));
    EXPECT_EQ(TableRelationParente().Nombre(), 0u) << "a parent: every relation to its children";
    EXPECT_FALSE(SupprimerRelationsParenteDuCours(9));
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(CoursAnnexes, AvailabilityLayoutsAndTheirCopyAndDeletion)
{
    // Returns a checker for one expected kind. The kind is captured by value because the inner
    // lambda runs later, inside VerifierDispositions, when the parameter of the outer one is gone.
    const auto attendu = [](uint8_t genre) {
        return [genre](const void* p) {
            const auto& d = *static_cast<const TypeDisponibiliteCours*>(p);
            EXPECT_EQ(d.Cours, Simple);
            EXPECT_EQ(d.Genre, genre);
            EXPECT_EQ(d.PremierePlace, 10);
            EXPECT_EQ(d.DernierePlace, 19);
            EXPECT_EQ(d.Semaines, D::Intervalle(3, 9));
        };
    };
    const auto semaines = [] {
        const D d = D::Intervalle(3, 9);
        return std::vector<uint8_t>(std::begin(d.octets), std::end(d.octets));
    };
    // The older record has no kind: 4 + 4 + 4 bytes, 7 of weeks and a last byte make 20, and
    // reading it must give kind 1. The current one has four more bytes after the course, and zeros
    // there give kind 0.
    VerifierDispositions(
        TableDisponibiliteCours(),
        {{Version(2, 9, 9), 20, Entier32(Id(Simple)) + Entier32(10) + Entier32(19) + semaines() + Octets({0}),
          attendu(1)},
         {Version(6, 0, 7), 24,
          Entier32(Id(Simple)) + Octets({0, 0, 0, 0}) + Entier32(10) + Entier32(19) + semaines() + Octets({0}),
          attendu(0)}});

    // Two records of the simple course, one of the parent.
    for (auto [id, cours] : {std::pair{24, Simple}, {48, Simple}, {72, Parent}}) {
        TableDisponibiliteCours().Initialiser();
        auto& d = DisponibiliteCoursCourant();
        d.Identifiant = id;
        d.Cours = cours;
        d.PremierePlace = id;
        ASSERT_TRUE(XiInserer(TableDisponibiliteCours().Handle()));
    }
    {
        SCOPED_TRACE("client mode");
        TServicesFactices s;
        // The copy takes the slot first, then source and destination, whereas the deletion below
        // takes the owner first and then the slot. The request bodies follow the same two orders,
        // with course identifiers in place of record numbers.
        EXPECT_TRUE(DupliquerAutorisations(SlotDisponibiliteCours, Simple, Orphelin));
        VerifierRequete(s, 0x801F0101u, 0,
                        Octets({SlotDisponibiliteCours, 0, 0, 0}) + Entier32(Id(Simple)) + Entier32(Id(Orphelin)));
        EXPECT_EQ(TableCours().NumeroCourant(), Orphelin) << "left on the destination";
        // The missing destination is noticed before anything is sent, so the number of requests
        // stays at 1.
        EXPECT_FALSE(DupliquerAutorisations(SlotDisponibiliteCours, Simple, 9)) << "no destination";
        EXPECT_EQ(s.Requetes.size(), 1u);
        EXPECT_TRUE(SupprimerAutorisations(Simple, SlotDisponibiliteCours));
        VerifierRequete(s, 0x801F0301u, 0, Entier32(Id(Simple)) + Octets({SlotDisponibiliteCours, 0, 0, 0}));
    }
    TServicesFactices s(true);
    // The copies go into the table being read, so the walk must not pick up its own output: 3
    // records plus 2 copies make 5. There is one modification mark for each record copied.
    EXPECT_TRUE(DupliquerAutorisations(SlotDisponibiliteCours, Simple, Orphelin));
    EXPECT_EQ(TableDisponibiliteCours().Nombre(), 5u) << "the two of the source, once each";
    EXPECT_EQ(s.Marques.size(), 2u);
    EXPECT_TRUE(DupliquerAutorisations(SlotDisponibiliteCours, Fils1, Fils2)) << "an owner without records";
    EXPECT_EQ(TableDisponibiliteCours().Nombre(), 5u);
    // The two records of Simple go, leaving the one of Parent and the two copies now owned by
    // Orphelin. The course table is left on the owner, as the copy leaves it on the destination.
    EXPECT_TRUE(SupprimerAutorisations(Simple, SlotDisponibiliteCours));
    EXPECT_EQ(TableDisponibiliteCours().Nombre(), 3u);
    EXPECT_EQ(TableCours().NumeroCourant(), Simple);
    EXPECT_FALSE(SupprimerAutorisations(9, SlotDisponibiliteCours));
}

TEST_F(CoursAnnexes, WhoMayChangeAProtectedCourseOrRoom)
{
    TBaseUtilisateurs& b = BaseUtilisateurs();
    DefinirProfilServeurCourant(7);
    for (auto [n, code] : {std::pair{2u, "ABC"}, {3u, "XYZ"}}) {
        TypeUtilisateur u;
        u.Numero = n;
        u.Code = code;
        u.Nom = code;
        u.MotDePasse.AffecterEnClair(MotDePasseStocke(""));
        ASSERT_TRUE(b.InsererUtilisateur(u));
    }
    TypeGroupeUtilisateurs g = TBaseUtilisateurs::PreparerNouveauGroupe();
    g.Numero = 20;
    g.Nom = "Sciences";
    ASSERT_TRUE(b.InsererGroupe(g));
    // Ties XYZ (user 3) to the group 20 under profile 7, the profile made current above. ABC gets
    // no group.
    TypeAffectation a;
    a.Numero = 30;
    a.Profil = 7;
    a.Groupe = 20;
    a.Utilisateur = 3;
    ASSERT_TRUE(b.InsererAffectation(a));

    // The parent and the simple course protected, owned by "OWN"; records:
    // ABC may change the parent, the group "Sciences" the simple course.
    for (uint32_t n : {Parent, Simple}) {
        AllerAuCours(n);
        CoursCourant().Protege = 1;
        CoursCourant().Proprietaire.Affecter("OWN");
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    const auto protection = [](int32_t id, uint32_t cours, uint8_t genre, const char* nom) {
        TableProtectionCours().Initialiser();
        auto& p = ProtectionCoursCourant();
        p.Identifiant = id;
        p.Cours = cours;
        p.Genre = genre;
        p.Nom.Affecter(nom);
        ASSERT_TRUE(XiInserer(TableProtectionCours().Handle()));
    };
    protection(40, Parent, GenreProtectionUtilisateur, "ABC");
    // The name is in lower case while the group is "Sciences": XYZ is still let through below, so
    // the comparison must ignore case.
    protection(80, Simple, GenreProtectionGroupe, "sciences");

    const struct {
        const char* utilisateur;
        uint32_t cours;
        bool protege;
    } cas[] = {
        {"ABC", Parent, false}, {"ABC", Fils2, false} /* judged on its parent */, {"ABC", Simple, true},
        {"XYZ", Parent, true},  {"XYZ", Simple, false} /* its group */,          {"OWN", Simple, false},
        {"XYZ", Orphelin, false} /* not protected */,
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(std::string(c.utilisateur) + " " + std::to_string(c.cours));
        b.CodeUtilisateurConnecte = c.utilisateur;
        AllerAuCours(c.cours);
        // The child is marked protected but has no record of its own. ABC can only be let through
        // by the record on its parent, so judging the child by itself would turn this case round.
        if (c.cours == Fils2) {
            CoursCourant().Protege = 1;
            ASSERT_TRUE(XiModifier(TableCours().Handle()));
        }
        EXPECT_EQ(CoursCourantProtege(), c.protege);
    }

    // A room protection of the oldest layout names a user by code.
    TableRessource().Initialiser();
    TypeRessource& salle = RessourceCourant();
    salle.Identifiant = 560;
    salle.Genre = GenreSalle;
    salle.Nom.Affecter("B12");
    salle.ReferenceB = 1;
    salle.Proprietaire.Affecter("OWN");
    ASSERT_TRUE(XiInserer(TableRessource().Handle()));
    // The declared version decides which layout LireImage expects, so it is set before the table
    // is created and read. This old record is 12 bytes: 4, the room's identifier in 4, and a name
    // of one length byte and 3 characters.
    TableProtectionRessource().Declarer(Version(3, 0, 3), SlotProtectionRessource);
    CreerTableProtectionRessource();
    std::string erreur;
    ASSERT_TRUE(TableProtectionRessource().LireImage(
        std::vector<uint8_t>(12, 0xFF) + Octets({5, 0, 0, 0}) + Entier32(560) + ChaineCourte("XYZ", 3), erreur))
        << erreur;
    ASSERT_TRUE(TableProtectionRessource().AllerA(1));
    // The old record has no kind, so it reads as a user's protection, and identifier 560 becomes
    // record 1 of the resources.
    EXPECT_EQ(ProtectionRessourceCourant().Genre, GenreProtectionUtilisateur);
    EXPECT_EQ(std::string(ProtectionRessourceCourant().Nom.Texte()), "XYZ");
    EXPECT_EQ(ProtectionRessourceCourant().Ressource, 1u);
    b.CodeUtilisateurConnecte = "XYZ";
    EXPECT_FALSE(RessourceProtegee(1));
    b.CodeUtilisateurConnecte = "ABC";
    EXPECT_TRUE(RessourceProtegee(1));
    // Declaring the current version changes how the same records are written. The record is now 44
    // bytes (4 + 4 + 1 + 33 + 2), and the first 44 bytes of the image are the leading block, which
    // the comparison skips.
    TableProtectionRessource().Declarer(Version(6, 0, 7), SlotProtectionRessource);
    const std::vector<uint8_t> image = TableProtectionRessource().EcrireImage();
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 44, image.end()),
              Octets({5, 0, 0, 0}) + Entier32(560) + Octets({1}) + ChaineCourte("XYZ", 32) + Octets({0, 0}));

    {
        SCOPED_TRACE("deletions, client mode");
        TServicesFactices s;
        // The calls take record numbers, the requests carry identifiers: room 1 is sent as 560.
        EXPECT_TRUE(SupprimerProtectionsCours(Simple));
        VerifierRequete(s, CM_SUPPRIMER_PROTECTIONS_DU_COURS, Id(Simple), {});
        EXPECT_TRUE(SupprimerProtectionsRessource(1));
        VerifierRequete(s, CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE, 560, {});
    }
    {
        SCOPED_TRACE("a room's protections refused by the server");
        TServicesFactices s;
        // The programmed refusal must come back as false. The room's record survives it, as the
        // count of 1 asserted further down confirms.
        s.Reponses = {TReponseProgrammee(false)};
        EXPECT_FALSE(SupprimerProtectionsRessource(1));
        VerifierRequete(s, CM_SUPPRIMER_PROTECTIONS_DE_RESSOURCE, 560, {});
    }
    TServicesFactices s(true);
    // The answer does not tell whether records went: of the two course protections, the one on
    // Simple is deleted and the one on Parent stays, although the call returns false.
    EXPECT_FALSE(SupprimerProtectionsCours(Simple)) << "the local deletion answers false";
    EXPECT_EQ(TableProtectionCours().Nombre(), 1u);
    // In exclusive mode the server is not asked: the room's protections go
    // here, and the server takes this base when the mode ends.
    ASSERT_EQ(TableProtectionRessource().Nombre(), 1u);
    EXPECT_TRUE(SupprimerProtectionsRessource(1));
    EXPECT_EQ(TableProtectionRessource().Nombre(), 0u);
    EXPECT_TRUE(SupprimerAccesLimitesRessource(1)) << "the same change, nothing left to delete";
    EXPECT_FALSE(SupprimerAccesLimitesRessource(2)) << "no such resource";
    CreerProtectionsRessourceParDefaut();
    EXPECT_TRUE(s.Requetes.empty());
}

TEST_F(CoursAnnexes, ARelationReadFromTheServerComputesTheParentsVisibilityAgain)
{
    // Everything is visible in this base: a parent and a child hidden
    // before the relation is read show once it is (their subject, record
    // 1, displayable).
    TableMatiere().Initialiser();
    MatiereCourant().Identifiant = 49;
    MatiereCourant().Numero = 1;
    ASSERT_TRUE(XiInserer(TableMatiere().Handle()));
    for (uint32_t n : {Parent, Orphelin}) {
        AllerAuCours(n);
        CoursCourant().Visible = 0;
        ASSERT_TRUE(XiModifier(TableCours().Handle()));
    }
    // The position is put on a course that is neither end of the new relation, so a reading that
    // moved the table to update the parent or the child and did not come back would be seen.
    AllerAuCours(Simple);
    std::string erreur;
    CreerTableRelationParente();
    ASSERT_TRUE(TableRelationParente().LireImage(
        std::vector<uint8_t>(8, 0xFF) + Entier32(Id(Parent)) + Entier32(Id(Orphelin)), erreur))
        << erreur;
    EXPECT_EQ(TableCours().NumeroCourant(), Simple) << "the course position is kept";
    for (uint32_t n : {Parent, Orphelin}) {
        AllerAuCours(n);
        EXPECT_EQ(CoursCourant().Visible, 1) << n;
    }
}
