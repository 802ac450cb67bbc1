// The courses of a resource across the six ports that have them (teachers,
// rooms, diplomas, TD and options, students, groupings): the courses of a
// key, all of them or between two dates, the port's keys in a course, and
// where the port has them the weeks of a key in a course, read and changed;
// each key checked in the order of the parameters.
#include "AppelsSvcW.h"
#include "../model/BaseEleves.h"

#include "localisation/Traduction.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupTypologieCours.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A course in weeks 1 to 10 and one key of each port: a teacher, a room, a
// diploma with a partition holding a TD, a grouping, and a student of the
// diploma (exclusive mode, student management on).
class CoursRessourcesSvcW : public BaseEleves, public AppelsSvcW<CoursRessourcesSvcW> {
protected:
    void SetUp() override
    {
        BaseEleves::SetUp();
        ASSERT_NO_FATAL_FAILURE(UtilisateurDupont());
        ASSERT_NO_FATAL_FAILURE(ProfilPrincipal());
        gestion = GestionParEleves;
        GestionParEleves = true;
        CreerRessourcesParDefaut();
        ASSERT_TRUE(CreerTypologieCours("Aucun", 0));
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        const auto semaines = TypeDomaineHebdomadaire::Intervalle(1, 10);
        ASSERT_TRUE(CreerCours(TableMatiere().NumeroCourant(), 2, 10, semaines, semaines, false));
        cours = TableCours().NumeroCourant();
        prof = Ressource(GenreProfesseur, "Durand");
        salle = Ressource(GenreSalle, "A101");
        diplome = Ressource(GenreDiplome, "BTS");
        td = Ressource(GenreTD, "TD1", Partition(diplome, "P1"));
        regroupement = Ressource(GenreRegroupement, "Alternants");
        etudiant = Cle("CreerEtudiant", {std::string("MARTIN"), std::string("Zoe"), 39448.0});
        Appeler("AjouterEtudiantAuDiplome", {etudiant, diplome});
    }
    void TearDown() override
    {
        GestionParEleves = gestion;
        BaseEleves::TearDown();
    }

    static std::string Invalide(const std::string& mot, const std::string& un, uint32_t cle)
    {
        return CompositePort("SupSvcW" + mot, un, mot, "Invalide", {cle});
    }

    bool gestion = false;
    uint32_t cours = 0, prof = 0, salle = 0, diplome = 0, td = 0, regroupement = 0, etudiant = 0;
};

TEST_F(CoursRessourcesSvcW, EachPortGivesTheCoursesOfItsKeysAndItsKeysInACourse)
{
    struct Port {
        const char* Entite;  // "Enseignant"
        const char* Entites; // "Enseignants"
        const char* Un;      // the word of the invalid-key template: "UnEnseignant"
        uint32_t Cle;
        // The port reads and changes the key's weeks in a course (the rooms
        // go by rank, the students by their diplomas and TDs).
        bool Domaine;
    } ports[] = {
        {"Enseignant", "Enseignants", "UnEnseignant", prof, true},
        {"Salle", "Salles", "UneSalle", salle, false},
        {"Diplome", "Diplomes", "UnDiplome", diplome, true},
        {"TDOption", "TDOptions", "UnTDOption", td, true},
        {"Etudiant", "Etudiants", "UnEtudiant", etudiant, false},
        {"Regroupement", "Regroupements", "UnRegroupement", regroupement, true},
    };
    const uint32_t invalide = 9999;
    const TDateTime debut = ParametresBase().PremiereDate;
    const std::string coursInvalide = CompositeCles("SupSvcWCoursUnCoursInvalide", "SupSvcWCoursDeuxCoursInvalides",
                                                    "SupSvcWCoursTroisCoursInvalides", {invalide});
    const std::string semaineHorsLimites = Texte("SupSvcWCoursSemaineHorsLimites_D", {52});

    for (const Port& p : ports) {
        const std::string e = p.Entite;
        EXPECT_TRUE(Cles("Cours" + e, {p.Cle}).empty()) << e;
        EXPECT_TRUE(Cles(std::string(p.Entites) + "Cours", {cours}).empty()) << e;
        if (p.Domaine) {
            EXPECT_TRUE(Cles("Domaine" + e + "DansLeCours", {p.Cle, cours}).empty()) << e;
        }
    }

    // Each key in the course, weeks 2 and 3; the student through its diploma.
    for (const Port& p : ports) {
        const std::string e = p.Entite;
        if (p.Domaine) {
            EXPECT_EQ(Refus("ModifierDomaine" + e + "DansLeCours", {p.Cle, cours, V{3, 2, 3}}), "(accepte)") << e;
        }
    }
    EXPECT_EQ(Refus("ModifierDomaineSalleDansLeCours", {salle, 1u, cours, V{2, 3}}), "(accepte)");

    for (const Port& p : ports) {
        const std::string e = p.Entite;
        const std::string invalides = Invalide(p.Entites, p.Un, invalide);
        EXPECT_EQ(Cles("Cours" + e, {p.Cle}), V{cours}) << e;
        EXPECT_EQ(Cles("Cours" + e + "Entre2Dates", {p.Cle, debut + 7, debut + 13}), V{cours}) << e;
        EXPECT_TRUE(Cles("Cours" + e + "Entre2Dates", {p.Cle, debut, debut + 6}).empty()) << e << ": week 1";
        EXPECT_EQ(Cles(std::string(p.Entites) + "Cours", {cours}), V{p.Cle}) << e;

        EXPECT_EQ(Refus("Cours" + e, {invalide}), invalides) << e;
        EXPECT_EQ(Refus("Cours" + e + "Entre2Dates", {invalide, debut + 7, debut + 13}), invalides) << e;
        EXPECT_EQ(Refus(std::string(p.Entites) + "Cours", {invalide}), coursInvalide) << e;
        if (!p.Domaine)
            continue;
        EXPECT_EQ(Cles("Domaine" + e + "DansLeCours", {p.Cle, cours}), (V{2, 3})) << e;
        EXPECT_EQ(Refus("Domaine" + e + "DansLeCours", {invalide, invalide}), invalides) << e;
        EXPECT_EQ(Refus("Domaine" + e + "DansLeCours", {p.Cle, invalide}), coursInvalide) << e;
        EXPECT_EQ(Refus("ModifierDomaine" + e + "DansLeCours", {invalide, invalide, V{53}}), invalides) << e;
        EXPECT_EQ(Refus("ModifierDomaine" + e + "DansLeCours", {p.Cle, invalide, V{53}}), coursInvalide) << e;
        EXPECT_EQ(Refus("ModifierDomaine" + e + "DansLeCours", {p.Cle, cours, V{4, 53}}), semaineHorsLimites) << e;
        EXPECT_EQ(Cles("Domaine" + e + "DansLeCours", {p.Cle, cours}), (V{2, 3})) << e << ": a refusal changes nothing";
    }

    // No weeks: out of the course; the student leaves it with its diploma.
    for (const Port& p : ports) {
        const std::string e = p.Entite;
        if (p.Domaine) {
            EXPECT_EQ(Refus("ModifierDomaine" + e + "DansLeCours", {p.Cle, cours, V{}}), "(accepte)") << e;
        }
    }
    EXPECT_EQ(Refus("ModifierDomaineSalleDansLeCours", {salle, 1u, cours, V{}}), "(accepte)");
    for (const Port& p : ports) {
        const std::string e = p.Entite;
        EXPECT_TRUE(Cles("Cours" + e, {p.Cle}).empty()) << e;
        EXPECT_TRUE(Cles(std::string(p.Entites) + "Cours", {cours}).empty()) << e;
    }
}


// Each port's list and count of its resources are those a walk of the whole
// resource table finds, in record-number order: the kinds mixed, some
// resources deleted and their numbers given to resources added later, a
// room group among the rooms (not counted), the placeholders left out.
TEST_F(CoursRessourcesSvcW, EachPortsListAndCountAreThoseOfAWalkOfTheResourceTable)
{
    const uint32_t partition = Partition(diplome, "P2");
    const uint8_t genres[] = {GenreSalle, GenreProfesseur, GenreDiplome, GenreRegroupement, GenreTD, GenreOption};
    auto creer = [&](int i) {
        const uint8_t g = genres[i % 6];
        return Ressource(g, "R" + std::to_string(i), g == GenreTD || g == GenreOption ? partition : 0);
    };
    std::vector<uint32_t> crees;
    for (int i = 0; i < 18; ++i)
        crees.push_back(creer(i));
    TypeHandleXi t = TableRessource().Handle();
    ASSERT_TRUE(XiAllerA(t, crees[12]));
    RessourceCourant().ReferenceA = 3; // a group of three rooms
    ASSERT_TRUE(XiModifier(t));

    struct Port {
        const char* Liste;
        const char* Nombre;
        std::vector<uint8_t> Genres;
    } ports[] = {
        {"TousLesEnseignants", "NombreEnseignants", {GenreProfesseur}},
        {"TousLesDiplomes", "NombreDiplomes", {GenreDiplome}},
        {"TousLesRegroupements", "NombreRegroupements", {GenreRegroupement}},
        {"ToutesLesSalles", "NombreSalles", {GenreSalle}},
        {"TousLesTDOptions", "NombreTDOptions", {GenreTD, GenreOption}},
    };
    // The walk: every resource by number, of the port's kinds, not a
    // placeholder; the rooms' count leaves the groups out.
    auto parcours = [t](const Port& p, bool compte) {
        V r;
        for (bool ok = XiPremier(t, 0); ok; ok = XiSuivant(t, 0)) {
            const TypeRessource& x = RessourceCourant();
            const bool genre = std::find(p.Genres.begin(), p.Genres.end(), x.Genre) != p.Genres.end();
            if (genre && (x.Code.Longueur != 0 || x.Nom.Longueur != 0) &&
                !(compte && x.Genre == GenreSalle && x.ReferenceA != 1))
                r.push_back(XiNumeroCourant(t));
        }
        return r;
    };
    auto verifier = [&](const char* etape) {
        for (const Port& p : ports) {
            const V attendue = parcours(p, false);
            EXPECT_GE(attendue.size(), 3u) << etape << " " << p.Liste;
            EXPECT_EQ(Cles(p.Liste, {}), attendue) << etape;
            EXPECT_EQ(std::get<uint32_t>(Appeler(p.Nombre, {})), parcours(p, true).size()) << etape << " " << p.Nombre;
        }
    };
    verifier("created");

    // Deleted: a teacher, a diploma, a room and an option; then resources
    // added take the freed numbers, the smallest first, ahead of older ones.
    std::vector<uint32_t> liberes = {crees[1], crees[2], crees[6], crees[5]};
    for (uint32_t k : liberes) {
        ASSERT_TRUE(XiAllerA(t, k));
        ASSERT_TRUE(XiSupprimer(t));
    }
    verifier("deleted");
    std::sort(liberes.begin(), liberes.end());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(creer(19 + i), liberes[static_cast<size_t>(i)]);
    verifier("added");
    EXPECT_EQ(Cles("TousLesTDOptions", {}).front(), td);
}

} // namespace
