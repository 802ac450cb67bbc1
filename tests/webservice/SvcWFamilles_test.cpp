/*
 * Runs the operations of the SOAP service on families, on the headings inside them, and on the
 * classing of records under those headings, over a local base with one record of each kind that
 * can be classed. Families belong to a kind, headings to a family, and a record sits under at most
 * one heading of a given family; the tests follow these links from creation to deletion. Accepted
 * calls are read back through the port, and refusals are compared with texts built from dictionary
 * keys. Whether a change was really attempted is seen in services->CodesEmpiles in exclusive mode
 * and in services->Requetes outside it.
 */
#include "webservice/SvcWFamilles.h"

#include "AppelsSvcW.h"
#include "../model/BaseModeleEssai.h"

#include "localisation/Traduction.h"
#include "model/tables/SupEleve.h"
#include "model/tables/SupFamille.h"
#include "model/tables/SupMatiere.h"
#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupRessource.h"
#include "model/tables/SupSousFamille.h"
#include "webservice/PortsSvcW.h"
#include "webservice/Soap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using V = std::vector<uint32_t>;
using Textes = std::vector<std::string>;

// The families port over a whole local base (exclusive mode, the
// supervisor connected): a subject, a teacher, a diploma, a room, a
// student, a module and a curriculum to class.
class SvcWFamilles : public BaseModeleEssai, public AppelsSvcW<SvcWFamilles> {
protected:
    void SetUp() override
    {
        BaseModeleEssai::SetUp();
        cfa = ParametresBase().ActivationCFA;
        // The apprenticeship management is switched off so that the families are ordinary ones;
        // the test about its protected family switches it on itself.
        ParametresBase().ActivationCFA = 0;
        services = std::make_unique<TServicesFactices>(true);
        ASSERT_TRUE(CreerMatiere("Maths", "MA", false));
        matiere = TableMatiere().NumeroCourant();
        enseignant = Ressource(GenreProfesseur, "Durand");
        diplome = Ressource(GenreDiplome, "BTS");
        salle = Ressource(GenreSalle, "B12");
        ASSERT_TRUE(CreerEleve("Martin", "Paul", 0));
        etudiant = TableEleve().NumeroCourant();
        // The module and the curriculum are made through operations of the service, which answer
        // the new key, while the other records come from the model and their number is read from
        // the current record.
        module = Cle("CreerModule", {std::string("Algebre"), std::string("M1")});
        cursus = Cle("CreerCursus", {std::string("Licence"), std::string("L")});
    }
    // Undoes SetUp in reverse: the services go first, then the saved setting comes back, and the
    // base is taken down last.
    void TearDown() override
    {
        services.reset();
        ParametresBase().ActivationCFA = cfa;
        BaseModeleEssai::TearDown();
    }

    // Makes a resource whose name also fills the text that follows it, and returns its number,
    // which is that of the current record right after a creation. The check is an EXPECT because
    // an ASSERT can't be used in a function that returns a value.
    static uint32_t Ressource(uint8_t genre, const std::string& nom)
    {
        EXPECT_TRUE(CreerRessource(genre, nom, nom, "", 0, 0, 0)) << nom;
        return TableRessource().NumeroCourant();
    }

    // Adds the port's prefix itself, so Texte("LibelleVide") reads SupSvcWFamillesLibelleVide; a
    // full key passed here would get the prefix twice.
    static std::string Texte(const std::string& cle, std::initializer_list<FormatArg> args = {})
    {
        return Format(TraduireCleTexte("SupSvcWFamilles" + cle), args);
    }
    // The composite of three templates (full keys) listing `elements`.
    static std::string Composite(const std::string& un, const std::string& deux, const std::string& trois,
                                 std::initializer_list<uint32_t> elements)
    {
        return CompositeCles(un, deux, trois, elements);
    }
    // Derives the three template keys from their parts. Triple("Familles", "UneFamille",
    // "Familles", "Invalide", ...) gives SupSvcWFamillesUneFamilleInvalide,
    // SupSvcWFamillesDeuxFamillesInvalides and SupSvcWFamillesTroisFamillesInvalides. The service
    // is a separate part because modules and curricula share the prefix ModulesCursus.
    static std::string Triple(const std::string& service, const std::string& un, const std::string& entites,
                              const std::string& cause, std::initializer_list<uint32_t> elements)
    {
        const std::string d = "SupSvcW" + service;
        return Composite(d + un + cause, d + "Deux" + entites + cause + "s", d + "Trois" + entites + cause + "s",
                         elements);
    }
    static std::string FamillesInvalides(std::initializer_list<uint32_t> e)
    {
        return Triple("Familles", "UneFamille", "Familles", "Invalide", e);
    }
    // Headings use the families prefix too, so the singular key is
    // SupSvcWFamillesUneRubriqueInvalide.
    static std::string RubriquesInvalides(std::initializer_list<uint32_t> e)
    {
        return Triple("Familles", "UneRubrique", "Rubriques", "Invalide", e);
    }
    // Looks through the codes pushed since the list was last cleared, so a test clears it just
    // before the calls it wants to observe.
    bool Pousse(uint32_t code) const
    {
        return std::find(services->CodesEmpiles.begin(), services->CodesEmpiles.end(), code) !=
               services->CodesEmpiles.end();
    }

    // Held by pointer so that it can be built after the base and released before it.
    std::unique_ptr<TServicesFactices> services;
    uint8_t cfa = 0;
    uint32_t matiere = 0, enseignant = 0, diplome = 0, salle = 0, etudiant = 0, module = 0, cursus = 0;
};

TEST_F(SvcWFamilles, LabelsAreCheckedThenUniqueWithinAKindWithoutRegardToCase)
{
    // The rows run in order over the same base and build on one another: "LABO" is refused because
    // "Labo" was accepted in the first row. Thirteen characters pass and fourteen do not, for a
    // search as for a creation.
    struct Cas {
        const char* Operation;
        std::string Libelle;
        std::string Attendu; // empty: accepted
    } cas[] = {
        {"CreerFamilleDuGenreSalle", "Labo", ""},
        {"CreerFamilleDuGenreSalle", std::string(14, 'L'), Texte("LibelleTropLong_D", {13})},
        {"CreerFamilleDuGenreSalle", std::string(13, 'L'), ""},
        {"CreerFamilleDuGenreSalle", " Atelier", Texte("LibelleAvecEspaces")},
        {"CreerFamilleDuGenreSalle", "Atelier ", Texte("LibelleAvecEspaces")},
        {"CreerFamilleDuGenreSalle", "", Texte("LibelleVide")},
        {"CreerFamilleDuGenreSalle", "LABO",
         Texte("CreationImpossible_SS", {"LABO", TraduireCleTexte("SupConstSalle")}) + Serveur()},
        // Another kind may hold the same label.
        {"CreerFamilleDuGenreMatiere", "LABO", ""},
        {"CreerFamilleDuGenreModule", "labo", ""},
        {"CreerFamilleDuGenreModule", "Labo",
         Texte("CreationImpossible_SS", {"Labo", TraduireCleTexte("SupConstModule")}) + Serveur()},
        {"AccederFamilleDeSalleParLibelle", std::string(14, 'L'), Texte("LibelleTropLong_D", {13})},
        {"AccederFamilleDEnseignantParLibelle", "Labo",
         Texte("Introuvable_SS", {"Labo", TraduireCleTexte("SupConstEnseignantMin")})},
        {"AccederFamilleDeModuleParLibelle", "Atelier",
         Texte("Introuvable_SS", {"Atelier", TraduireCleTexte("SupConstModuleMin")})},
    };
    // An empty expectation stands for the "(accepte)" that Refus gives when nothing was refused.
    for (const Cas& c : cas)
        EXPECT_EQ(Refus(c.Operation, {c.Libelle}), c.Attendu.empty() ? "(accepte)" : c.Attendu)
            << c.Operation << " " << c.Libelle;
    const V salles = Cles("ToutesLesFamillesDuGenreSalle", {});
    // Two of the room labels were accepted, "Labo" and the thirteen L's.
    ASSERT_EQ(salles.size(), 2u);
    // "Labo" comes first because the order ignores case: compared by character codes, the capital
    // L of "LL..." would come before the "a" of "Labo".
    EXPECT_EQ(Cle("AccederFamilleDeSalleParLibelle", {std::string("LABO")}), salles[0]);
    EXPECT_EQ(Cle("AccederFamilleDeSalleParLibelle", {std::string("labo")}), salles[0]);
    // The same text leads to a different family when asked for among the subjects, since a search
    // stays within its kind.
    EXPECT_EQ(Cle("AccederFamilleDeMatiereParLibelle", {std::string("Labo")}),
              Cles("ToutesLesFamillesDuGenreMatiere", {}).at(0));
    EXPECT_NE(Cles("ToutesLesFamillesDuGenreMatiere", {}).at(0), salles[0]);
    // No curriculum family exists, and the message repeats the text in the case it was sent in.
    for (const char* texte : {"Labo", "LABO"})
        EXPECT_EQ(Refus("AccederFamilleDeCursusParLibelle", {std::string(texte)}),
                  Texte("Introuvable_SS", {texte, TraduireCleTexte("SupConstCursus")}));
}

TEST_F(SvcWFamilles, CountsAndListsByKindInLabelOrder)
{
    // Created out of alphabetical order, so that the sorted list below can't be the order of
    // creation.
    for (const char* l : {"Zinc", "Acier", "Bois"})
        Cle("CreerFamilleDuGenreEtudiant", {std::string(l)});
    // A family of another kind, to show that the counts and lists leave it out.
    const uint32_t m = Cle("CreerFamilleDuGenreMatiere", {std::string("Sciences")});
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreFamillesDuGenreEtudiant", {})), 3u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreFamillesDuGenreMatiere", {})), 1u);
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreFamillesDuGenreDiplome", {})), 0u);
    EXPECT_EQ(Cles("ToutesLesFamillesDuGenreDiplome", {}), V{});
    // The labels come in the order of the keys sent, which makes the order of the list visible as
    // text.
    EXPECT_EQ(std::get<Textes>(Appeler("LibellesTableauDeFamilles", {Cles("ToutesLesFamillesDuGenreEtudiant", {})})),
              (Textes{"Acier", "Bois", "Zinc"}));
    EXPECT_EQ(Cles("ToutesLesFamillesDuGenreMatiere", {}), V{m});

    // Headings: counted and listed in label order; a key that is no family
    // gives nothing and no fault.
    for (const char* l : {"Physique", "Chimie"})
        Cle("CreerRubriqueDeFamille", {m, std::string(l)});
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRubriquesDeLaFamille", {m})), 2u);
    const V rubriques = Cles("ToutesLesRubriquesDeLaFamille", {m});
    EXPECT_EQ(std::get<Textes>(Appeler("LibellesTableauDeRubriques", {rubriques})), (Textes{"Chimie", "Physique"}));
    for (uint32_t cle : {0u, 999u}) {
        EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRubriquesDeLaFamille", {cle})), 0u);
        EXPECT_EQ(Cles("ToutesLesRubriquesDeLaFamille", {cle}), V{});
    }
    EXPECT_EQ(Cle("AccederRubriqueDeLaFamilleParLibelle", {m, std::string("CHIMIE")}), rubriques[0]);
    // Unlike the count and the list, a search in an unknown family is refused, with the same
    // message as for a heading that does not exist, quoting the label and the family key.
    EXPECT_EQ(Refus("AccederRubriqueDeLaFamilleParLibelle", {uint32_t{999}, std::string("Chimie")}),
              Texte("RubriquesIntrouvable_SD", {"Chimie", 999}));
    EXPECT_EQ(Refus("AccederRubriqueDeLaFamilleParLibelle", {m, std::string("")}), Texte("LibelleRubriqueVide"));
}

TEST_F(SvcWFamilles, HeadingsAreCreatedOnlyInAFamilyWithAValidLabel)
{
    const uint32_t f = Cle("CreerFamilleDuGenreEnseignant", {std::string("Statut")});
    // The second row depends on the first, which creates "Vacataire". In the last row both the
    // family and the label are bad and the label is reported, so the label is checked first.
    const struct {
        uint32_t Famille;
        std::string Libelle, Attendu;
    } cas[] = {
        {f, "Vacataire", ""},
        {f, "VACATAIRE", Texte("CreationRubriqueImpossible_SD", {"VACATAIRE", f}) + Serveur()},
        {0, "Titulaire", Texte("CreationRubriqueImpossible_SD", {"Titulaire", 0}) + Serveur()},
        {999, "Titulaire", Texte("CreationRubriqueImpossible_SD", {"Titulaire", 999}) + Serveur()},
        {f, std::string(14, 'R'), Texte("LibelleRubriqueTropLong_D", {13})},
        {f, "Titulaire ", Texte("LibelleRubriqueAvecEspaces")},
        {999, "", Texte("LibelleRubriqueVide")},
    };
    for (const auto& c : cas)
        EXPECT_EQ(Refus("CreerRubriqueDeFamille", {c.Famille, c.Libelle}), c.Attendu.empty() ? "(accepte)" : c.Attendu)
            << c.Famille << " " << c.Libelle;
    // Of the seven attempts only the first left a heading.
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRubriquesDeLaFamille", {f})), 1u);
}

TEST_F(SvcWFamilles, KeysLabelsAndSorts)
{
    // The subject family is made before the room family and so has the lower key, which the sorts
    // by key below rely on.
    const uint32_t b = Cle("CreerFamilleDuGenreMatiere", {std::string("B")});
    const uint32_t a = Cle("CreerFamilleDuGenreSalle", {std::string("a")});
    const uint32_t r = Cle("CreerRubriqueDeFamille", {b, std::string("R")});
    EXPECT_TRUE(std::get<bool>(Appeler("CleFamilleEstValide", {b})));
    EXPECT_FALSE(std::get<bool>(Appeler("CleFamilleEstValide", {uint32_t{0}})));
    EXPECT_TRUE(std::get<bool>(Appeler("CleRubriqueEstValide", {r})));
    // The filters drop or keep keys without sorting them or removing repeats.
    EXPECT_EQ(Cles("ClesFamillesValidesTableauDeFamilles", {V{a, 0, b, a}}), (V{a, b, a}));
    EXPECT_EQ(Cles("ClesRubriquesInvalidesTableauDeRubriques", {V{r, 7, 0}}), (V{7, 0}));
    EXPECT_EQ(std::get<std::string>(Appeler("LibelleFamille", {a})), "a");
    EXPECT_EQ(std::get<std::string>(Appeler("LibelleRubrique", {r})), "R");
    EXPECT_EQ(Refus("LibellesTableauDeFamilles", {V{a, 0, 999}}), FamillesInvalides({0, 999}));
    // A number well above the few headings made here, so it is the key of none.
    EXPECT_EQ(Refus("LibelleRubrique", {uint32_t{b + 50}}), RubriquesInvalides({b + 50}));
    // The kind sorts before the label: the subject family B before the room family a.
    EXPECT_EQ(Cles("TrierTableauDeFamillesParLibelle", {V{a, b, a}}), (V{b, a, a}));
    // The result matches the sort by label above, but for another reason: B was created first.
    EXPECT_EQ(Cles("TrierTableauDeFamillesParCle", {V{a, b}}), (V{b, a}));
    EXPECT_EQ(Refus("TrierTableauDeRubriquesParLibelle", {V{r, 0}}), RubriquesInvalides({0}));
    // The label "A" would come first by label alone, but its family is the later one, so the
    // heading ends up last in the sort by label: Q and R of the first family, then A.
    const uint32_t r2 = Cle("CreerRubriqueDeFamille", {a, std::string("A")});
    const uint32_t r3 = Cle("CreerRubriqueDeFamille", {b, std::string("Q")});
    // Headings sort by family record number, then label.
    EXPECT_EQ(Cles("TrierTableauDeRubriquesParLibelle", {V{r2, r, r3}}), (V{r3, r, r2}));
    // By key the order is that of creation, whatever the family or the label.
    EXPECT_EQ(Cles("TrierTableauDeRubriquesParCle", {V{r3, r2, r}}), (V{r, r2, r3}));
}

TEST_F(SvcWFamilles, AStoredLabelChangesNothingAnotherCaseDoes)
{
    const uint32_t f = Cle("CreerFamilleDuGenreDiplome", {std::string("Niveau")});
    const uint32_t r = Cle("CreerRubriqueDeFamille", {f, std::string("Bac")});
    // Drops the codes pushed by the two creations, so that the check below is about the two
    // changes alone.
    services->CodesEmpiles.clear();
    Appeler("ModifierLibelleFamille", {f, std::string("Niveau")});
    Appeler("ModifierLibelleRubrique", {r, std::string("Bac")});
    EXPECT_TRUE(services->CodesEmpiles.empty());
    // The new label equals the stored one apart from case. It is neither skipped as unchanged nor
    // refused as a duplicate of the family itself.
    Appeler("ModifierLibelleFamille", {f, std::string("NIVEAU")});
    Appeler("ModifierLibelleRubrique", {r, std::string("BAC")});
    EXPECT_TRUE(Pousse(CM_MODIFIER_NOM_FAMILLE));
    EXPECT_TRUE(Pousse(CM_MODIFIER_NOM_SOUS_FAMILLE));
    EXPECT_EQ(std::get<Textes>(Appeler("LibellesTableauDeFamilles", {V{f}})), Textes{"NIVEAU"});
    EXPECT_EQ(std::get<Textes>(Appeler("LibellesTableauDeRubriques", {V{r}})), Textes{"BAC"});
    EXPECT_EQ(Refus("ModifierLibelleFamille", {uint32_t{0}, std::string("X")}), FamillesInvalides({0}));
    // A change obeys the same rule on spaces as a creation.
    EXPECT_EQ(Refus("ModifierLibelleRubrique", {r, std::string(" X")}), Texte("LibelleRubriqueAvecEspaces"));
    // Outside exclusive mode: a stored label sends nothing, another case does.
    DonnerIdentifiantsLocaux();
    services->Exclusif = false;
    Appeler("ModifierLibelleFamille", {f, std::string("NIVEAU")});
    Appeler("ModifierLibelleRubrique", {r, std::string("BAC")});
    // The stored labels are now NIVEAU and BAC, so the two calls above ask for nothing new.
    EXPECT_TRUE(services->Requetes.empty());
    Appeler("ModifierLibelleFamille", {f, std::string("Niveau")});
    Appeler("ModifierLibelleRubrique", {r, std::string("Bac")});
    // One request per changed label, in the order of the calls: the family, then the heading.
    ASSERT_EQ(services->Requetes.size(), 2u);
    EXPECT_EQ(services->Requetes[0].Code, CM_MODIFIER_NOM_FAMILLE);
    EXPECT_EQ(services->Requetes[1].Code, CM_MODIFIER_NOM_SOUS_FAMILLE);
    // Back to exclusive mode, so that the heading created next is put in the local base and can
    // stand in the way of the change.
    services->Exclusif = true;
    // Another heading of the family already has that label.
    Cle("CreerRubriqueDeFamille", {f, std::string("Master")});
    // "master" collides with "Master", since labels are compared without case among the headings
    // of a family. This refusal comes from the model, hence the Serveur() at the end.
    EXPECT_EQ(Refus("ModifierLibelleRubrique", {r, std::string("master")}),
              Texte("EchecModificationLibelleRubrique_D", {r}) + Serveur());
}

TEST_F(SvcWFamilles, AnElementMovesBetweenTheHeadingsOfAFamily)
{
    const uint32_t f = Cle("CreerFamilleDuGenreMatiere", {std::string("Pole")});
    const uint32_t r1 = Cle("CreerRubriqueDeFamille", {f, std::string("R1")});
    const uint32_t r2 = Cle("CreerRubriqueDeFamille", {f, std::string("R2")});
    const uint32_t autre = Cle("CreerFamilleDuGenreMatiere", {std::string("Autre")});
    const uint32_t r3 = Cle("CreerRubriqueDeFamille", {autre, std::string("R3")});
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {f, matiere}), V{});
    // The subject is classed in two families at once, under R1 in the first and R3 in the second;
    // the rule of one heading applies within a family.
    Appeler("AjouterUneRubriqueALaMatiere", {r1, matiere});
    Appeler("AjouterUneRubriqueALaMatiere", {r3, matiere});
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {f, matiere}), V{r1});
    // R2 belongs to the same family as R1, so this moves the subject and does not add a second
    // heading.
    Appeler("AjouterUneRubriqueALaMatiere", {r2, matiere});
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {f, matiere}), V{r2});
    // Adding it again where it is changes nothing.
    Appeler("AjouterUneRubriqueALaMatiere", {r2, matiere});
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {f, matiere}), V{r2});
    // Removing through any heading of the family takes it out of the one it sits under.
    Appeler("EnleverUneRubriqueALaMatiere", {r1, matiere});
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {f, matiere}), V{});
    // Taking the subject out of the first family leaves its place in the other one alone.
    EXPECT_EQ(Cles("RubriqueDeLaMatiereDeFamille", {autre, matiere}), V{r3});
    // The subject is no longer in this family, and removing it again is accepted without effect.
    Appeler("EnleverUneRubriqueALaMatiere", {r2, matiere});
    // The reading operation takes a family key and the removing one a heading key, so the same 999
    // is reported by two different messages.
    EXPECT_EQ(Refus("RubriqueDeLaMatiereDeFamille", {uint32_t{999}, matiere}), FamillesInvalides({999}));
    EXPECT_EQ(Refus("EnleverUneRubriqueALaMatiere", {uint32_t{999}, matiere}), RubriquesInvalides({999}));
}

// Every kind classes its own elements; an element key that its own port
// refuses faults before anything changes.
TEST_F(SvcWFamilles, EachKindChecksItsElementKeyBeforeAnyChange)
{
    // Genre completes the names of the creation and count operations; the other three names are
    // given in full because their articles vary. The intruder of the three resource kinds is a
    // resource of another kind, for instance the room for the teacher, which shows that the kind
    // is checked and not just the existence. The four other kinds use 999, a key that no record
    // has.
    const struct {
        const char* Genre;
        const char* Lecture;
        const char* Ajout;
        const char* Retrait;
        uint32_t Element;
        uint32_t Intrus; // a live record of another kind
        std::string Service, Un, Entites;
    } cas[] = {
        {"Matiere", "RubriqueDeLaMatiereDeFamille", "AjouterUneRubriqueALaMatiere", "EnleverUneRubriqueALaMatiere",
         matiere, 999, "Matieres", "UneMatiere", "Matieres"},
        {"Enseignant", "RubriqueDeLEnseignantDeFamille", "AjouterUneRubriqueALEnseignant",
         "EnleverUneRubriqueALEnseignant", enseignant, salle, "Enseignants", "UnEnseignant", "Enseignants"},
        {"Diplome", "RubriqueDuDiplomeDeFamille", "AjouterUneRubriqueAuDiplome", "EnleverUneRubriqueAuDiplome",
         diplome, enseignant, "Diplomes", "UnDiplome", "Diplomes"},
        {"Etudiant", "RubriqueDeLEtudiantDeFamille", "AjouterUneRubriqueALEtudiant", "EnleverUneRubriqueALEtudiant",
         etudiant, 999, "Etudiants", "UnEtudiant", "Etudiants"},
        {"Salle", "RubriqueDeLaSalleDeFamille", "AjouterUneRubriqueALaSalle", "EnleverUneRubriqueALaSalle", salle,
         diplome, "Salles", "UneSalle", "Salles"},
        {"Cursus", "RubriqueDuCursusDeFamille", "AjouterUneRubriqueAuCursus", "EnleverUneRubriqueAuCursus", cursus,
         999, "ModulesCursus", "UnCursus", "Cursus"},
        {"Module", "RubriqueDuModuleDeFamille", "AjouterUneRubriqueAuModule", "EnleverUneRubriqueAuModule", module,
         999, "ModulesCursus", "UnModule", "Modules"},
    };
    for (const auto& c : cas) {
        // Adds the kind to the failure messages, since the checks below run once per row.
        SCOPED_TRACE(c.Genre);
        // The label "F" is used in turn for the seven kinds, which is allowed because a label has
        // to be unique within its kind alone.
        const uint32_t f = Cle(std::string("CreerFamilleDuGenre") + c.Genre, {std::string("F")});
        const uint32_t r1 = Cle("CreerRubriqueDeFamille", {f, std::string("R1")});
        const uint32_t r2 = Cle("CreerRubriqueDeFamille", {f, std::string("R2")});
        Appeler(c.Ajout, {r1, c.Element});
        EXPECT_EQ(Cles(c.Lecture, {f, c.Element}), V{r1});
        const std::string invalide = Triple(c.Service, c.Un, c.Entites, "Invalide", {c.Intrus});
        // The valid classing above pushed codes of its own; with the list cleared, the emptiness
        // checked below speaks for the three refused calls.
        services->CodesEmpiles.clear();
        // R2 is a valid heading and the element is not. Had the call gone further, it could have
        // changed the classing, which the read after it shows still under R1.
        EXPECT_EQ(Refus(c.Ajout, {r2, c.Intrus}), invalide);
        EXPECT_EQ(Refus(c.Retrait, {r1, c.Intrus}), invalide);
        EXPECT_EQ(Refus(c.Lecture, {f, c.Intrus}), invalide);
        EXPECT_TRUE(services->CodesEmpiles.empty());
        EXPECT_EQ(Cles(c.Lecture, {f, c.Element}), V{r1});
        // The element sits under R1 and is removed through R2, so for these kinds too a removal
        // concerns the family and not the exact heading.
        Appeler(c.Retrait, {r2, c.Element});
        EXPECT_EQ(Cles(c.Lecture, {f, c.Element}), V{});
        EXPECT_EQ(std::get<uint32_t>(Appeler(std::string("NombreFamillesDuGenre") + c.Genre, {})), 1u);
    }
}

TEST_F(SvcWFamilles, DeletionsReportWhatStaysAndTakeAKeyGivenTwiceOnce)
{
    const uint32_t f1 = Cle("CreerFamilleDuGenreCursus", {std::string("F1")});
    const uint32_t f2 = Cle("CreerFamilleDuGenreCursus", {std::string("F2")});
    const uint32_t f3 = Cle("CreerFamilleDuGenreCursus", {std::string("F3")});
    const uint32_t r = Cle("CreerRubriqueDeFamille", {f3, std::string("R")});
    Appeler("AjouterUneRubriqueAuCursus", {r, cursus});
    // The valid families of the list are deleted and the message names the key that could not be.
    // The list is not taken as a whole, and a caller who gets this refusal has still lost f1 and
    // f2.
    EXPECT_EQ(Refus("SupprimerTableauDeFamilles", {V{f1, 999, f2}}),
              Triple("Familles", "UneFamille", "Familles", "NonSupprimable", {999}));
    EXPECT_EQ(Cles("ToutesLesFamillesDuGenreCursus", {}), V{f3});
    // Given twice: deleted once, nothing reported; its headings and relations go with it.
    EXPECT_EQ(Refus("SupprimerTableauDeFamilles", {V{f3, f3}}), "(accepte)");
    EXPECT_EQ(Cles("ToutesLesFamillesDuGenreCursus", {}), V{});
    // Deleting the family took its heading along, and the relation that classed the curriculum is
    // gone from its table too.
    EXPECT_FALSE(std::get<bool>(Appeler("CleRubriqueEstValide", {r})));
    EXPECT_EQ(XiNombre(TableRelationFamille().Handle()), 0);
    // This family was deleted with the first list, so its key is now reported like one that was
    // never given.
    EXPECT_EQ(Refus("SupprimerFamille", {f1}), Triple("Familles", "UneFamille", "Familles", "NonSupprimable", {f1}));

    const uint32_t f = Cle("CreerFamilleDuGenreModule", {std::string("F")});
    const uint32_t a = Cle("CreerRubriqueDeFamille", {f, std::string("A")});
    const uint32_t b = Cle("CreerRubriqueDeFamille", {f, std::string("B")});
    // The heading given twice is deleted once and its second mention is not reported; the message
    // is about 0 alone.
    EXPECT_EQ(Refus("SupprimerTableauDeRubriques", {V{a, a, 0}}),
              Triple("Familles", "UneRubrique", "Rubriques", "NonSupprimable", {0}));
    EXPECT_EQ(Refus("SupprimerRubrique", {b}), "(accepte)");
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRubriquesDeLaFamille", {f})), 0u);
}

TEST_F(SvcWFamilles, TheApprenticeshipFamilyIsNeitherEditedNorDeletedWhileItsManagementIsOn)
{
    ParametresBase().ActivationCFA = 1;
    // The families are made before the headings because a heading needs an existing family. The
    // setting is switched on first, as the defaults expected below include the CFA family.
    CreerFamillesParDefaut();
    CreerSousFamillesParDefaut();
    const uint32_t cfaFamille = Cle("AccederFamilleDeMatiereParLibelle", {std::string("CFA")});
    const V titres = Cles("ToutesLesRubriquesDeLaFamille", {cfaFamille});
    // Five headings come with the family; with "Propre", created below, it has the six counted
    // later.
    ASSERT_EQ(titres.size(), 5u);
    const uint32_t autre1 = Cle("CreerFamilleDuGenreMatiere", {std::string("Autre1")});
    const uint32_t autre2 = Cle("CreerFamilleDuGenreSalle", {std::string("Autre2")});
    // Adding a heading to the protected family is allowed; the protection covers the family itself
    // and the headings that came with it.
    const uint32_t propre = Cle("CreerRubriqueDeFamille", {cfaFamille, std::string("Propre")});
    // These messages have keys of their own, outside the port's prefix, so they are read directly
    // and the server ending is added by hand.
    const std::string suffixe = "\r\n" + TraduireCleTexte("SupSvcWImplementationsErreurServeur");
    services->CodesEmpiles.clear();
    EXPECT_EQ(Refus("ModifierLibelleFamille", {cfaFamille, std::string("Apprentis")}),
              TraduireCleTexte("EcrFamilleNonEditable") + suffixe);
    EXPECT_EQ(Refus("SupprimerFamille", {cfaFamille}), TraduireCleTexte("EcrFamilleNonSupprimable") + suffixe);
    // Here one protected family stops the whole list, where an unknown key lets the others be
    // deleted. The check further down finds both neighbours still valid, the one placed before it
    // included.
    EXPECT_EQ(Refus("SupprimerTableauDeFamilles", {V{autre1, cfaFamille, autre2}}),
              TraduireCleTexte("EcrFamilleNonSupprimable") + suffixe);
    EXPECT_EQ(Refus("ModifierLibelleRubrique", {titres[0], std::string("T9")}),
              TraduireCleTexte("EcrFamilleRubriqueNonEditable") + suffixe);
    // The heading placed first could be deleted alone, but stays because the second one is
    // protected; the count of six below includes it.
    EXPECT_EQ(Refus("SupprimerTableauDeRubriques", {V{propre, titres[1]}}),
              TraduireCleTexte("EcrFamilleRubriqueNonSupprimable") + suffixe);
    // None of the five refused calls above pushed a change.
    EXPECT_TRUE(services->CodesEmpiles.empty());
    EXPECT_EQ(Cles("ClesFamillesValidesTableauDeFamilles", {V{autre1, cfaFamille, autre2}}),
              (V{autre1, cfaFamille, autre2}));
    EXPECT_EQ(std::get<uint32_t>(Appeler("NombreRubriquesDeLaFamille", {cfaFamille})), 6u);
    // Its own headings are edited and deleted as any other.
    Appeler("ModifierLibelleRubrique", {propre, std::string("Sienne")});
    Appeler("SupprimerRubrique", {propre});
    // With the management off the family is an ordinary one.
    ParametresBase().ActivationCFA = 0;
    // The same change was refused at the start of the test, so the protection depends on the
    // setting at the time of the call and is not stored with the family.
    Appeler("ModifierLibelleFamille", {cfaFamille, std::string("Apprentis")});
    EXPECT_EQ(std::get<std::string>(Appeler("LibelleFamille", {cfaFamille})), "Apprentis");
}

// The texts the port raises that are not keys of its own rows.
TEST(SvcWFamillesTextes, EveryKeyTheFamiliesPortRaisesHasAText)
{
    // Keys without a text are collected and reported together, so one run shows the full list and
    // not just the first.
    std::vector<std::string> manquantes;
    std::vector<std::string> cles = {"EcrFamilleNonSupprimable", "EcrFamilleRubriqueNonSupprimable",
                                     "EcrFamilleNonEditable", "EcrFamilleRubriqueNonEditable"};
    // The words come from the port's own table of kinds, so a kind added there is covered without
    // a change here.
    for (const GenreFamilleSvcW& g : TSvcWFamilles::Genres()) {
        cles.push_back(g.MotCreation);
        cles.push_back(g.MotAcces);
    }
    // Singular refusals of the other ports that this one raises for an element key;
    // "SallesUneSalle" gives SupSvcWSallesUneSalleInvalide.
    for (const char* s : {"EnseignantsUnEnseignant", "DiplomesUnDiplome", "SallesUneSalle", "EtudiantsUnEtudiant"})
        cles.push_back(std::string("SupSvcW") + s + "Invalide");
    // An empty translation is taken as the sign that the dictionary has no text for the key.
    for (const std::string& cle : cles)
        if (TraduireCleTexte(cle).empty())
            manquantes.push_back(cle);
    EXPECT_TRUE(manquantes.empty()) << ::testing::PrintToString(manquantes);
}

} // namespace
