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
#include "model/tables/SupTypologieCours.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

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

} // namespace
