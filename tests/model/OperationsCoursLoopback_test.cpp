// The course operations on the real road: one data client (the model of
// this process) creates a course, gives it a teacher, places it, changes
// its weeks and the teacher's presence, deletes it; a second client
// (qztest::SondeDonnees, its own process) sees each change with the
// records this model holds, and every request leaves with the exact bytes
// of its block.
#include "messaging/BaseUtilisateurs.h"
#include "model/frame/ServicesModele.h"
#include "model/tables/SupCours.h"
#include "model/placement/SupDomaineCours.h"
#include "model/settings/SupDroits.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRelationCours.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSite.h"
#include "model/tables/SupTypologieCours.h"
#include "runtime/Octets.h"
#include "tests/support/SondeDonnees.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// These records are added to the base seed of the loopback server. The tests find them by the
// literals MAT-01, MAT-02, TD and site number 2, so renaming one here makes their lookups fail
// before an operation is tried.
struct GraineOperations {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("site number=1 name=Nord\n"
                                          "site number=2 name=Sud\n"
                                          "coursetype name=TD colour=0xFF00000F duration=2 kind=2\n"
                                          "subject code=MATHS label=Mathematiques name=Mathematiques "
                                          "identifier=MAT-01 owner=ABC\n"
                                          "subject code=PHY label=Physique name=Physique identifier=MAT-02 owner=ABC\n");
    }
};

using OperationsCoursLoopback = qzmodele::ModeleLoopbackSur<GraineOperations>;

using qzmodele::Numero;
using qzmodele::reseauCourant;

// Records each request as it leaves and hands it to the data client.
class Enregistreur : public IServicesModele {
public:
    // The reference is bound in the initialiser list, before the body installs this object, so it
    // points to the services in force until then. Fetched after the installation, it would be this
    // object and each forwarded call would recurse.
    Enregistreur() : client_(ServicesModele()) { precedent_ = InstallerServicesModele(this); }
    // Puts back the pointer that the installation returned, so the recording lasts exactly as long
    // as the scope that declares it.
    ~Enregistreur() override { InstallerServicesModele(precedent_); }
    bool HorsModeExclusif() override { return client_.HorsModeExclusif(); }
    bool EnvoyerRequeteAuServeur(uint32_t code, int32_t parametre, std::span<const uint8_t> donnees,
                                 std::vector<uint8_t>* reponse, uint32_t taille, bool attente) override
    {
        // Stored before the call goes on, so a request the server refuses is recorded too. The
        // span does not own its bytes, hence the copy: the tests compare them after the sender has
        // returned.
        envoyees.push_back({code, parametre, std::vector<uint8_t>(donnees.begin(), donnees.end())});
        return client_.EnvoyerRequeteAuServeur(code, parametre, donnees, reponse, taille, attente);
    }
    void EmpilerTraitement(uint32_t code) override { client_.EmpilerTraitement(code); }
    void DepilerTraitement() override { client_.DepilerTraitement(); }
    uint32_t TraitementCourant() override { return client_.TraitementCourant(); }
    void MarquerArticleModifie(uint8_t genre, int32_t table) override { client_.MarquerArticleModifie(genre, table); }
    void SignalerModificationSession() override { client_.SignalerModificationSession(); }

    struct Envoi {
        uint32_t code;
        int32_t parametre;
        std::vector<uint8_t> donnees;
    };
    std::vector<Envoi> envoyees;

private:
    IServicesModele& client_;
    IServicesModele* precedent_ = nullptr;
};

// One four-byte integer of a block, in the byte order PoserI32 writes.
std::vector<uint8_t> I32(int32_t v)
{
    std::vector<uint8_t> b(4);
    PoserI32(b.data(), v);
    return b;
}

// A set of weeks takes seven bytes in a block, copied as they lie in memory.
std::vector<uint8_t> S(const TypeDomaineHebdomadaire& d)
{
    return {d.octets, d.octets + 7};
}

// The left side is taken by value and grown, so a chain of terms reads in the order of the block
// and leaves its operands unchanged.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A run of n equal bytes. Beside the zero filling it also writes single-byte fields: Z(1, 34) is
// one byte of value 34.
std::vector<uint8_t> Z(std::size_t n, uint8_t v = 0)
{
    return std::vector<uint8_t>(n, v);
}

// Selects the record first, so the table's current record moves to it. An identifier that is not
// found gives "?", which makes a comparison with a real record fail instead of matching two empty
// texts.
std::string reseauDe(TTableModele& t, int32_t identifiant)
{
    return t.SelectionnerSurIndex(identifiant) ? reseauCourant(t) : "?";
}

} // namespace

TEST_F(OperationsCoursLoopback, ACourseCreatedStaffedPlacedAndReweekedReachesAnotherClient)
{
    const qzmodele::ConnecteSurProfil1 profil;
    qztest::SondeDonnees autre;
    // The second client is running before the first change, so what it shows later has reached it
    // through the server while both were connected.
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();

    // Creating the teacher comes before the recorder is declared; otherwise its request would be
    // counted in the size check that follows the course creation.
    ASSERT_TRUE(CreerRessource(GenreProfesseur, "DUR", "DURAND", "Claire", 0, 1, 0));
    const uint32_t durand = TableRessource().NumeroCourant();
    // Two keys are kept for each record: model calls take the local record number, while blocks
    // and the second client use the identifier.
    const int32_t idDurand = TableRessource().IdentifiantCourant();
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-02"));
    const uint32_t physique = TableMatiere().NumeroCourant();
    const int32_t idPhysique = TableMatiere().IdentifiantCourant();

    Enregistreur e;
    // Weeks 3 to 10 are eight weeks, the same count that CreerCours is given.
    const auto semaines = TypeDomaineHebdomadaire::Intervalle(3, 10);
    // Created: the other client holds the same record.
    ASSERT_TRUE(CreerCours(physique, 2, 8, semaines, semaines, false));
    const int32_t cours = TableCours().IdentifiantCourant();
    EXPECT_EQ(CoursCourant().Extrait, 1);
    ASSERT_EQ(e.envoyees.size(), 1u);
    EXPECT_EQ(e.envoyees[0].code, 0x80190100u);
    EXPECT_EQ(e.envoyees[0].parametre, 0);
    // 28 bytes: subject identifier, duration and week count at four each, two week sets of seven,
    // then two bytes, the first being the mobile flag, false here.
    EXPECT_EQ(e.envoyees[0].donnees, I32(idPhysique) + I32(2) + I32(8) + S(semaines) + S(semaines) + Z(2));
    auto vu = autre.attendreIdentifiant(".CRS", cours);
    ASSERT_TRUE(vu) << autre.journal();
    EXPECT_EQ(vu->reseau, reseauDe(TableCours(), cours));

    // The teacher joins the course over its weeks: one relation, seen there.
    ASSERT_TRUE(AjouterRessourceAuCoursCourant(durand, TypeDomaineHebdomadaire::Intervalle(1, 52), false));
    EXPECT_EQ(e.envoyees.back().code, 0x80190501u);
    EXPECT_EQ(e.envoyees.back().parametre, cours);
    // The weeks asked, 1 to 52, leave unclipped. The relation checked below holds 3 to 10, the
    // weeks of the course.
    EXPECT_EQ(e.envoyees.back().donnees, I32(idDurand) + S(TypeDomaineHebdomadaire::Intervalle(1, 52)) + Z(9));
    ASSERT_EQ(TableRelationCours().Nombre(), 1u);
    // Stays 0 if the walk finds no relation, so the later check catches a callback that did not
    // run, along with the expectations inside it.
    int32_t relation = 0;
    ParcourirRelationsDuCours(TableCours().NumeroCourant(), [&] {
        relation = TableRelationCours().IdentifiantCourant();
        EXPECT_EQ(RelationCoursCourant().SemainesRelation, semaines);
        EXPECT_EQ(RelationCoursCourant().RessourceRelation, durand);
        return true;
    });
    ASSERT_NE(relation, 0);
    vu = autre.attendreIdentifiant(".RLC", relation);
    ASSERT_TRUE(vu) << autre.journal();
    EXPECT_EQ(vu->reseau, reseauDe(TableRelationCours(), relation));

    // Placed on the second day, fourth place, in state 2.
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    // The course is not an argument: PlacerCours acts on the current one, which is why it is
    // selected just before. Place 23 is 20 + 3, with twenty places a day counted from 0.
    ASSERT_TRUE(PlacerCours(23, 2, semaines, 0, 0, 0, 34, 0, semaines));
    EXPECT_EQ(e.envoyees.back().code, 0x80190213u);
    EXPECT_EQ(e.envoyees.back().parametre, cours);
    // 24 bytes: place, one byte of state, the weeks, three zero bytes, 34, a zero byte, then the
    // second set of weeks.
    EXPECT_EQ(e.envoyees.back().donnees, I32(23) + Z(1, 2) + S(semaines) + Z(3) + Z(1, 34) + Z(1) + S(semaines));
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    EXPECT_EQ(CoursCourant().Place, 23);
    EXPECT_EQ(CoursCourant().EtatPlacement, 2);
    const std::string place = reseauDe(TableCours(), cours);
    // The second client already holds this identifier with its earlier content, so waiting for the
    // identifier would succeed at once. The predicate waits until the content equals the record
    // held here.
    ASSERT_TRUE(autre.attendreTable(".CRS", [&](const auto& v) {
        for (const auto& r : v)
            if (r.identifiant == cours)
                return r.reseau == place;
        return false;
    })) << autre.journal();

    // Weeks 11 and 12 added: the course keeps its place over weeks 3 to 12;
    // the teacher's relation keeps its weeks.
    const auto ajout = TypeDomaineHebdomadaire::Intervalle(11, 12);
    {
        TModificationDomaine m;
        m.SemainesPotentiellesAjoutees = ajout;
        m.SemainesAjoutees = ajout;
        m.PlaceCours = 23;
        EnsembleAjouter(TableCours().NumeroCourant(), m.Cours);
        ASSERT_TRUE(AppliquerModificationDomaine(m));
        EXPECT_EQ(e.envoyees.back().code, 0x801C0200u);
        EXPECT_EQ(e.envoyees.back().parametre, 0);
        // The record takes 52 bytes: 7 + 7 + 7 + 19 + 4 + 8, with the place at offset 44 less 4,
        // that is 40. Two lists follow, each led by its length in bytes: 8 for a count and one
        // course, 4 for the empty list of refused courses.
        EXPECT_EQ(e.envoyees.back().donnees, S(ajout) + Z(7) + S(ajout) + Z(19) + I32(23) + Z(8) + I32(8) + I32(1) +
                                                 I32(cours) + I32(4) + I32(0));
        EXPECT_EQ(m.Cours.Nombre, 1);
        EXPECT_EQ(m.Refuses.Nombre, 0);
    }
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    EXPECT_EQ(CoursCourant().Domaine, TypeDomaineHebdomadaire::Intervalle(3, 12));
    // Weeks 3 to 12 are ten: the eight there were and the two added.
    EXPECT_EQ(CoursCourant().NombreSemaines, 10);
    EXPECT_EQ(CoursCourant().Place, 23);
    const std::string periode = reseauDe(TableCours(), cours);
    ASSERT_TRUE(autre.attendreTable(".CRS", [&](const auto& v) {
        for (const auto& r : v)
            if (r.identifiant == cours)
                return r.reseau == periode;
        return false;
    })) << autre.journal();

    // A change that asks only weeks the course already has is refused:
    // nothing moves, and a refused request brings no lists back.
    {
        // The weeks asked are 3 to 10, all inside 3 to 12. The set sent stays as it was filled,
        // and the list of refused courses stays empty although the call fails.
        TModificationDomaine m;
        m.SemainesAjoutees = semaines;
        EnsembleAjouter(TableCours().NumeroCourant(), m.Cours);
        EXPECT_FALSE(AppliquerModificationDomaine(m));
        EXPECT_EQ(m.Cours.Nombre, 1);
        EXPECT_EQ(m.Refuses.Nombre, 0);
        EXPECT_EQ(reseauDe(TableCours(), cours), periode);
    }

    // The teacher is present in weeks 11 and 12 too.
    ASSERT_TRUE(TableRessource().AllerA(durand));
    {
        TModificationPresence p;
        p.SemainesPresenceAjoutees = ajout;
        EnsembleAjouter(Numero(TableCours(), cours), p.Cours);
        ASSERT_TRUE(ModifierPresenceRessource(p));
        EXPECT_EQ(e.envoyees.back().code, 0x801C0202u);
        EXPECT_EQ(e.envoyees.back().parametre, idDurand);
        // A record of 24 bytes, 7 + 13 + 4, then the two lists. Its last integer leaves as 0 and
        // comes back as the number of courses changed, read below.
        EXPECT_EQ(e.envoyees.back().donnees,
                  S(ajout) + Z(13) + I32(0) + I32(8) + I32(1) + I32(cours) + I32(4) + I32(0));
        EXPECT_EQ(p.NombreCoursModifies, 1);
    }
    ASSERT_TRUE(TableRelationCours().SelectionnerSurIndex(relation));
    EXPECT_EQ(RelationCoursCourant().SemainesRelation, TypeDomaineHebdomadaire::Intervalle(3, 12));
    const std::string presence = reseauCourant(TableRelationCours());
    ASSERT_TRUE(autre.attendreTable(".RLC", [&](const auto& v) {
        for (const auto& r : v)
            if (r.identifiant == relation)
                return r.reseau == presence;
        return false;
    })) << autre.journal();

    // Deleted as a whole: the course and its relation go there too.
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    // 0 means that nothing is left to delete. The block holds the second argument as a byte, then
    // 34, the weeks and seven zero bytes; the last argument does not show in it.
    EXPECT_EQ(SupprimerCoursCourant(TypeDomaineHebdomadaire::Intervalle(1, 52), true, 34, true), 0);
    EXPECT_EQ(e.envoyees.back().code, 0x80190300u);
    EXPECT_EQ(e.envoyees.back().parametre, cours);
    EXPECT_EQ(e.envoyees.back().donnees, Z(1, 1) + Z(1, 34) + S(TypeDomaineHebdomadaire::Intervalle(1, 52)) + Z(7));
    // Numero gives 0 for an identifier that has no live record, here for the course and for the
    // relation deleted with it.
    EXPECT_EQ(Numero(TableCours(), cours), 0u);
    EXPECT_EQ(Numero(TableRelationCours(), relation), 0u);
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".CRS", cours)) << autre.journal();
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".RLC", relation)) << autre.journal();

    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}

TEST_F(OperationsCoursLoopback, TheServerRefusesWhatItCannotDoAndChangesNothing)
{
    const qzmodele::ConnecteSurProfil1 profil;
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-02"));
    const uint32_t physique = TableMatiere().NumeroCourant();
    const auto annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    ASSERT_TRUE(CreerCours(physique, 4, 52, annee, annee, false));
    const int32_t cours = TableCours().IdentifiantCourant();
    const std::string avant = reseauDe(TableCours(), cours);
    // Clears the creation from the log, so the count of two below concerns the placements alone.
    server->clearRequestLog();
    // Placed across the end of a day; over some weeks only (that would
    // separate them into a course of their own).
    EXPECT_FALSE(PlacerCours(18, 1, annee, 0, 0, 0, 0, 0, annee));
    EXPECT_FALSE(PlacerCours(0, 1, TypeDomaineHebdomadaire::Intervalle(1, 10), 0, 0, 0, 0, 0, annee));
    // Both requests were logged by the server, so these refusals are its own and not checks made
    // before sending.
    EXPECT_EQ(server->requestLog().size(), 2u);
    EXPECT_EQ(reseauDe(TableCours(), cours), avant);
    EXPECT_EQ(TableCours().IdentifiantCourant(), cours);
    // Deleting some weeks keeps the record without them.
    EXPECT_EQ(SupprimerCoursCourant(TypeDomaineHebdomadaire::Intervalle(40, 52), false, 0, false), 0);
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(cours));
    EXPECT_EQ(CoursCourant().Domaine, TypeDomaineHebdomadaire::Intervalle(1, 39));
}

TEST_F(OperationsCoursLoopback, FieldChangesAndSetOperationsReachAnotherClient)
{
    const qzmodele::ConnecteSurProfil1 profil;
    qztest::SondeDonnees autre;
    ASSERT_TRUE(autre.demarrer(server->port(), "ABC", "SECRET")) << autre.journal();
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-01"));
    const uint32_t maths = TableMatiere().NumeroCourant();
    const int32_t idMaths = TableMatiere().IdentifiantCourant();
    ASSERT_TRUE(ChercherIdentifiantMatiere("MAT-02"));
    const uint32_t physique = TableMatiere().NumeroCourant();
    uint32_t td = 0;
    // Record numbers start at 1, so 0 can stand for a type that was not found.
    for (uint32_t n = 1; n <= TableTypologieCours().Nombre(); ++n)
        if (TableTypologieCours().NomDe(n) == "TD")
            td = n;
    ASSERT_NE(td, 0u);
    ASSERT_TRUE(SelectionnerSiteParNumero(2));
    const uint32_t sud = TableSite().NumeroCourant();
    const auto annee = TypeDomaineHebdomadaire::Intervalle(1, 52);
    ASSERT_TRUE(CreerCours(physique, 2, 52, annee, annee, false));
    // The two courses are created with the same arguments; their identifiers are what tells them
    // apart from here on.
    const int32_t a = TableCours().IdentifiantCourant();
    ASSERT_TRUE(CreerCours(physique, 2, 52, annee, annee, false));
    const int32_t b = TableCours().IdentifiantCourant();

    Enregistreur e;
    // Takes the local record once, at the time of the call, then waits for the second client to
    // hold the same. It also makes that course current.
    auto memeChez = [&](int32_t cours) {
        const std::string ici = reseauDe(TableCours(), cours);
        return autre.attendreTable(".CRS", [&](const auto& v) {
            for (const auto& r : v)
                if (r.identifiant == cours)
                    return r.reseau == ici;
            return false;
        });
    };
    ASSERT_TRUE(TableCours().SelectionnerSurIndex(a));
    // The three changes follow one another without selecting again: each acts on the current
    // course, and the answer to each must leave the first course current for the next.
    ASSERT_TRUE(ModifierTypologieCours(td, annee));
    EXPECT_EQ(e.envoyees.back().donnees, I32(TableTypologieCours().IdentifiantDe(td)) + S(annee) + Z(1));
    ASSERT_TRUE(ModifierMatiereCours(maths, annee));
    EXPECT_EQ(e.envoyees.back().donnees, I32(idMaths) + S(annee) + Z(1));
    ASSERT_TRUE(ModifierSiteCours(sud, annee));
    // The block carries 2, the number the site was looked up by, while the call takes its record
    // number.
    EXPECT_EQ(e.envoyees.back().donnees, I32(2) + S(annee) + Z(1));
    EXPECT_EQ(TableCours().IdentifiantCourant(), a);
    EXPECT_EQ(CoursCourant().TypologieCours, static_cast<int32_t>(td));
    EXPECT_EQ(CoursCourant().Matiere, maths);
    EXPECT_EQ(CoursCourant().Site, static_cast<int32_t>(sud));
    EXPECT_TRUE(memeChez(a)) << autre.journal();

    // Both courses to the south site: only the second changes.
    TypeEnsembleTrie ensemble{};
    EnsembleInitialiser(ensemble);
    EnsembleAjouter(Numero(TableCours(), a), ensemble);
    EnsembleAjouter(Numero(TableCours(), b), ensemble);
    int32_t nombre = 0;
    // The first course is already on this site through the single change above, so the server
    // reports one course changed. The set is rewritten with that course, at index 1, its first.
    ASSERT_TRUE(ModifierSiteEnsembleCours(ensemble, nombre, sud, annee));
    EXPECT_EQ(e.envoyees.back().parametre, 0);
    EXPECT_EQ(nombre, 1);
    ASSERT_EQ(ensemble.Nombre, 1);
    EXPECT_EQ(ensemble[1], Numero(TableCours(), b));
    EXPECT_TRUE(memeChez(b)) << autre.journal();

    // Both deleted: none left untouched, both gone there.
    EnsembleAjouter(Numero(TableCours(), a), ensemble);
    ASSERT_TRUE(SupprimerEnsembleCours(ensemble, nombre, annee, true, 0));
    EnsembleVider(ensemble);
    EXPECT_EQ(nombre, 0);
    EXPECT_EQ(Numero(TableCours(), a), 0u);
    EXPECT_EQ(Numero(TableCours(), b), 0u);
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".CRS", a)) << autre.journal();
    EXPECT_TRUE(autre.attendreAbsenceIdentifiant(".CRS", b)) << autre.journal();
    EXPECT_TRUE(autre.refus().empty()) << autre.journal();
    EXPECT_EQ(autre.arreter(), 0) << autre.journal();
}
