/*
 * Checks the table of families: how stored records are read under different base versions, and how
 * families are created, renamed, searched, walked and deleted. Families are put straight into the
 * table as received records, then the functions under test act on the current one or on a set of
 * record numbers. A fake service object stands for the server and sets the mode. Outside exclusive
 * mode a change leaves as a request and the table waits for the order; in exclusive mode it is
 * applied at once. Where a test needs a refusal or a list in reply, it queues the reply before the
 * call.
 */
#include "model/tables/SupFamille.h"

#include "FamillesTest.h"
#include "HarnaisTable.h"
#include "tests/support/InterfaceEssai.h"

#include "model/settings/SupParametre.h"
#include "model/tables/SupRelationFamille.h"
#include "model/tables/SupSousFamille.h"

#include "localisation/Traduction.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class FamilleTest : public TablesFamilles {
protected:
    // Stores a family as if received. The name differs from the base class's Famille because the
    // Famille declared below hides that one from the tests.
    static uint32_t Recue(int32_t id, uint8_t genre, const char* libelle)
    {
        return TablesFamilles::Famille(id, genre, libelle);
    }
    // The pointer must be to a family record, since the cast checks nothing.
    static const TypeFamille& Famille(const void* p) { return *static_cast<const TypeFamille*>(p); }
    // Builds the network form of a family: the kind byte, then the label as a short string of 13
    // characters at most.
    static std::vector<uint8_t> Reseau(uint8_t genre, const char* libelle)
    {
        return Octets({genre}) + ChaineCourte(libelle, 13);
    }
    // Copies the set into a vector in its own order, for comparison. Its elements are numbered
    // from 1, so the loop includes Nombre.
    static std::vector<uint32_t> Valeurs(const TypeEnsembleTrie& e)
    {
        std::vector<uint32_t> v;
        for (int32_t i = 1; i <= e.Nombre; ++i)
            v.push_back(e[i]);
        return v;
    }
};

// One network record read by a base of a version: the kind and label held.
struct CasLecture {
    TypeVersion version;
    // The kind byte as the record carries it, while genre below is the kind expected once the
    // version's numbering is applied.
    uint8_t stocke;
    const char* libelle;
    uint8_t genre;
    const char* lu;
};

} // namespace

TEST_F(FamilleTest, KindAndLabelByVersion)
{
    // Turns each case into a layout check on the family table. The check is kept in the list
    // beyond its loop turn, so it captures a copy of the case.
    const auto verifier = [&](const std::vector<CasLecture>& cas) {
        std::vector<TCasDisposition> d;
        for (const CasLecture& c : cas)
            d.push_back({c.version, TailleReseauFamille, Reseau(c.stocke, c.libelle), [c](const void* p) {
                             EXPECT_EQ(Famille(p).Genre, c.genre) << "stored " << int(c.stocke);
                             EXPECT_EQ(Famille(p).Libelle.Texte(), c.lu);
                         }});
        VerifierDispositions(TableFamille(), d);
    };
    {
        SCOPED_TRACE("apprenticeship management off");
        // The same byte changes meaning with the version: 4 is a room in 3.2.0, a teacher in
        // 4.0.50 and a room again in 5.0.0. The labels "FAF" and "Cfa" come through unchanged
        // here, in versions where the next block sees them rewritten.
        verifier({
            {Version(2, 0, 2), 0, "Profs", GenreFamilleProfesseur, "Profs"},
            {Version(2, 0, 2), 2, "Dipl", GenreFamilleDiplome, "Dipl"},
            {Version(2, 0, 2), 5, "Salles", GenreFamilleSalle, "Salles"},
            {Version(2, 0, 2), 3, "Autre", GenreFamilleMatiere, "Autre"}, // no kind: the record's own
            {Version(2, 0, 50), 3, "FAF", GenreFamilleDiplome, "FAF"},
            {Version(2, 0, 90), 0, "Cfa", GenreFamilleMatiere, "Cfa"},
            {Version(3, 2, 0), 3, "Dipl", GenreFamilleDiplome, "Dipl"},
            {Version(3, 2, 0), 4, "Salles", GenreFamilleSalle, "Salles"},
            {Version(3, 2, 0), 6, "Ateliers", GenreFamilleProfesseur, "Ateliers"},
            {Version(4, 0, 50), 4, "Profs", GenreFamilleProfesseur, "Profs"},
            {Version(4, 0, 50), 5, "Salles", GenreFamilleSalle, "Salles"},
            {Version(4, 0, 50), 3, "Eleves", GenreFamilleEleve, "Eleves"},
            {Version(4, 0, 50), 0x83, "Eleves", GenreFamilleEleve, "Eleves"}, // low 7 bits
            {Version(4, 0, 50), 9, "Matieres", GenreFamilleMatiere, "Matieres"},
            {Version(5, 0, 0), 4, "Salles", GenreFamilleSalle, "Salles"},
            {Version(5, 0, 0), 6, "Modules", GenreFamilleModule, "Modules"},
            {Version(6, 0, 7), 5, "Parcours", GenreFamilleCursus, "Parcours"},
        });
    }
    {
        SCOPED_TRACE("apprenticeship management on");
        // With management on, the label can be rewritten too, depending on version and exact case.
        // In 2.0.50 "FAF" becomes "CFA" but "Cfa" stays; in 2.0.90 "Cfa" becomes "CFA" but "faf"
        // stays; in 2.0.110 neither "Cfa" nor "FAF" changes.
        ParametresBase().ActivationCFA = 1;
        verifier({
            {Version(2, 0, 50), 0, "FAF", GenreFamilleMatiere, "CFA"},
            {Version(2, 0, 50), 0, "Cfa", GenreFamilleMatiere, "Cfa"},
            {Version(2, 0, 90), 0, "Cfa", GenreFamilleMatiere, "CFA"},
            {Version(2, 0, 90), 0, "faf", GenreFamilleMatiere, "faf"},
            {Version(2, 0, 110), 0, "Cfa", GenreFamilleMatiere, "Cfa"},
            {Version(2, 0, 110), 0, "FAF", GenreFamilleMatiere, "FAF"},
        });
    }
}

TEST_F(FamilleTest, CommonUnitChecks)
{
    // Needed for the defaults check: with management off, an empty table gets no subject family
    // from the defaults.
    ParametresBase().ActivationCFA = 1;
    TCasUnite c;
    // The label is longer than 13 characters, so the request expected below holds it cut to
    // "Laboratoires ", trailing space included.
    c.Creer = [] { return CreerFamille(GenreFamilleProfesseur, "Laboratoires de langues"); };
    c.CodeCreation = CM_CREER_FAMILLE;
    c.Requete = Reseau(GenreFamilleProfesseur, "Laboratoires ");
    c.Identifiant = 45;
    c.Recevoir = [](int32_t id) { Recue(id, GenreFamilleProfesseur, "Laboratoires "); };
    c.Defauts = [] { CreerFamillesParDefaut(); };
    c.CodeDefauts = CM_CREER_FAMILLES_PAR_DEFAUT;
    VerifierUnite(TableFamille(), c);
}

TEST_F(FamilleTest, ChangesSendTheRecordOrTheLabel)
{
    TServicesFactices s;
    Recue(30, GenreFamilleSalle, "Labos");
    // The identifier is left at zero on purpose: the change must apply to the current family, 30,
    // and not take the identifier from this record.
    TypeFamille f{};
    f.Genre = GenreFamilleDiplome;
    f.Libelle.Affecter("Diplomes pro");
    EXPECT_TRUE(ModifierFamille(f));
    VerifierRequete(s, CM_MODIFIER_FAMILLE, 30, Reseau(GenreFamilleDiplome, "Diplomes pro"));
    EXPECT_EQ(FamilleCourant().Libelle.Texte(), "Labos") << "the change comes back as an order";
    EXPECT_TRUE(ModifierNomFamille("Laboratoires de physique"));
    VerifierRequete(s, CM_MODIFIER_NOM_FAMILLE, 30, ChaineCourte("Laboratoires ", 13));
    // A refused request must come back to the caller as false.
    s.Reponses.push_back({false, {}, {}});
    EXPECT_FALSE(ModifierNomFamille("Ateliers"));

    // From here the same calls write to the table themselves, so the new kind and label can be
    // read back without any order being received.
    s.Exclusif = true;
    EXPECT_TRUE(ModifierFamille(f));
    EXPECT_EQ(FamilleCourant().Identifiant, 30) << "the identifier stays";
    EXPECT_EQ(FamilleCourant().Genre, GenreFamilleDiplome);
    EXPECT_TRUE(ModifierNomFamille("Diplomes"));
    EXPECT_EQ(NomFamille(1), "Diplomes");
    // One mark for each of the two changes made in exclusive mode; the requests sent earlier add
    // none.
    EXPECT_EQ(s.Marques.size(), 2u);
}

TEST_F(FamilleTest, LabelsAreUniqueWithinAKindWithoutRegardToCase)
{
    // Exclusive mode, so a created family is in the table for the next case to collide with. The
    // cases depend on their order.
    TServicesFactices s(true);
    struct Cas {
        uint8_t genre;
        const char* libelle;
        bool cree;
        // The label held after the cut to 13 characters. The cut comes before the comparison:
        // "salles speciaLISEES B" becomes "salles specia", which equals the "Salles specia"
        // already held when case is ignored.
        const char* garde;
    } cas[] = {
        {GenreFamilleProfesseur, "LABO", true, "LABO"},
        {GenreFamilleProfesseur, "Labo", false, ""},
        {GenreFamilleMatiere, "LABO", true, "LABO"},
        {GenreFamilleSalle, "Salles specialisees", true, "Salles specia"},
        {GenreFamilleSalle, "salles speciaLISEES B", false, ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.libelle);
        const uint32_t avant = TableFamille().Nombre();
        EXPECT_EQ(CreerFamille(c.genre, c.libelle), c.cree);
        EXPECT_EQ(TableFamille().Nombre(), avant + (c.cree ? 1 : 0));
        if (c.cree) {
            EXPECT_EQ(FamilleCourant().Libelle.Texte(), c.garde);
        }
    }
    // The teacher family "LABO" was created first, so finding the subject one shows that the
    // search filters on the kind. The family found becomes the current one.
    EXPECT_TRUE(ChercherFamilleParLibelle("labo", GenreFamilleMatiere));
    EXPECT_EQ(FamilleCourant().Genre, GenreFamilleMatiere);
    EXPECT_FALSE(ChercherFamilleParLibelle("labo", GenreFamilleEleve));
}

TEST_F(FamilleTest, CountsRanksAndWalksByKind)
{
    EXPECT_EQ(RangFamilleDansGenre(), 1) << "no current family";
    Recue(15, GenreFamilleSalle, "Gymnases");   // 1
    Recue(30, GenreFamilleMatiere, "Options");  // 2
    Recue(45, GenreFamilleSalle, "Ateliers");   // 3
    Recue(60, GenreFamilleSalle, "Labos");      // 4
    Recue(75, GenreFamilleDiplome, "Bac pro");  // 5
    struct Cas {
        uint8_t genre;
        int32_t nombre;
    } comptes[] = {{GenreFamilleMatiere, 1}, {GenreFamilleSalle, 3}, {GenreFamilleEleve, 0}, {GenreFamilleDiplome, 1}};
    for (const Cas& c : comptes)
        EXPECT_EQ(NombreFamillesDuGenre(c.genre), c.nombre) << int(c.genre);

    // Record number, then expected rank. The rank follows the labels within the kind, not the
    // record order: among the rooms, Ateliers (3) is 1, Gymnases (1) is 2 and Labos (4) is 3.
    const std::pair<uint32_t, int32_t> rangs[] = {{3, 1}, {1, 2}, {4, 3}, {2, 1}, {5, 1}};
    for (const auto& [numero, rang] : rangs) {
        ASSERT_TRUE(TableFamille().AllerA(numero));
        EXPECT_EQ(RangFamilleDansGenre(), rang) << numero;
        EXPECT_EQ(TableFamille().NumeroCourant(), numero) << "the current family stays";
    }

    std::vector<std::string> vus;
    ASSERT_TRUE(TableFamille().AllerA(2));
    // The routine returns false to go on and true to stop, and the walk returns whether it was
    // stopped. This walk goes in label order and must put the current family back to record 2.
    EXPECT_FALSE(ParcourirFamillesDuGenre(GenreFamilleSalle, [&] {
        vus.emplace_back(NomFamilleCourant());
        return false;
    }));
    EXPECT_EQ(vus, (std::vector<std::string>{"Ateliers", "Gymnases", "Labos"}));
    EXPECT_EQ(TableFamille().NumeroCourant(), 2u);
    int appels = 0;
    EXPECT_FALSE(ParcourirFamillesDuGenre(GenreFamilleEleve, [&] { return ++appels, false; }));
    EXPECT_EQ(appels, 0);

    // The whole table in record order; the routine may delete the current one.
    TServicesFactices s(true);
    vus.clear();
    // Exclusive mode makes the deletion take effect during the walk. Ateliers, which follows the
    // deleted Options, must still be visited, and stopping at Labos leaves Bac pro unseen. Five
    // families less one gives the final four.
    EXPECT_TRUE(ParcourirFamilles([&] {
        vus.emplace_back(NomFamilleCourant());
        if (NomFamilleCourant() == "Options")
            SupprimerFamilleCourante();
        return NomFamilleCourant() == "Labos";
    }));
    EXPECT_EQ(vus, (std::vector<std::string>{"Gymnases", "Options", "Ateliers", "Labos"}));
    EXPECT_EQ(TableFamille().Nombre(), 4u);
}

TEST_F(FamilleTest, TheApprenticeshipFamilyIsKeptWhileItsManagementIsOn)
{
    struct Cas {
        uint8_t cfa;
        const char* libelle;
        bool supprimee;
    } cas[] = {
        {1, "CFA", false},
        {1, "cfa", true}, // the test compares bytes
        {1, "CFA ", true},
        {0, "CFA", true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::string(c.libelle) + (c.cfa ? " managed" : ""));
        ParametresBase().ActivationCFA = c.cfa;
        for (bool exclusif : {false, true}) {
            // The table is rebuilt for each mode, because a family that was kept would otherwise
            // still be there for the next turn.
            CreerTableFamille();
            TServicesFactices s(exclusif);
            Recue(15, GenreFamilleProfesseur, c.libelle); // the kind is not looked at
            EXPECT_EQ(EstFamilleCFA(), !c.supprimee);
            SupprimerFamilleCourante();
            // A protected family is refused before any code is pushed, so neither a request nor a
            // local deletion begins.
            EXPECT_EQ(s.CodesEmpiles.size(), c.supprimee ? 1u : 0u);
            if (exclusif)
                EXPECT_EQ(TableFamille().Nombre(), c.supprimee ? 0u : 1u);
            else if (c.supprimee)
                VerifierRequete(s, CM_SUPPRIMER_FAMILLE, 15, {});
        }
    }
}

TEST_F(FamilleTest, DefaultsRenameTheOldApprenticeshipFamily)
{
    // The first case shows that the renaming ignores case and happens even with management off.
    // Creating a missing "CFA" does need management on.
    struct Cas {
        uint8_t cfa;
        std::vector<std::pair<uint8_t, const char*>> avant;
        std::vector<std::string> apres; // labels of the subject families
    } cas[] = {
        {0, {{GenreFamilleMatiere, "ccca"}}, {"CFA"}},
        {1, {{GenreFamilleMatiere, "CCCA"}}, {"CFA"}},
        {0, {}, {}},
        {1, {}, {"CFA"}},
        {1, {{GenreFamilleProfesseur, "CCCA"}}, {"CFA"}}, // a teacher family is not the one
        {1, {{GenreFamilleMatiere, "CFA"}}, {"CFA"}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(std::to_string(c.cfa) + " " + std::to_string(c.avant.size()));
        ParametresBase().ActivationCFA = c.cfa;
        CreerTableFamille();
        TServicesFactices s(true);
        int32_t id = 0;
        for (const auto& [genre, libelle] : c.avant)
            Recue(id += 15, genre, libelle);
        // Called twice to show that a second run neither adds a duplicate nor undoes the renaming.
        CreerFamillesParDefaut();
        CreerFamillesParDefaut();
        std::vector<std::string> matieres;
        ParcourirFamillesDuGenre(GenreFamilleMatiere, [&] {
            matieres.emplace_back(NomFamilleCourant());
            return false;
        });
        EXPECT_EQ(matieres, c.apres);
        EXPECT_TRUE(s.Requetes.empty());
    }
}

TEST_F(FamilleTest, SetDeletionReportsWhatItCouldNotDelete)
{
    ParametresBase().ActivationCFA = 1;
    // Built from the translated text, so the expectation follows the message's wording.
    const std::string debut = "debut " + TexteCle(CleTraitementEnCours);
    struct Cas {
        std::vector<uint32_t> donnes; // appended in this order, duplicates kept
        // The numbers left in the set are those not deleted. With {3, 999, 5}, 999 has no family
        // and remains, while 3 and 5 go, leaving three of the five. A number that fails still
        // counts as a step, and a single number shows no progress at all.
        std::vector<uint32_t> restent;
        uint32_t nombreApres;
        std::vector<std::string> progression;
    } cas[] = {
        {{3, 999, 5}, {999}, 3, {debut, "0/3", "1/3", "2/3", "3/3", "fin"}},
        {{5, 3, 5}, {}, 3, {debut, "0/2", "1/2", "2/2", "fin"}}, // a number given twice is deleted once
        {{2, 4}, {2}, 4, {debut, "0/2", "1/2", "2/2", "fin"}},   // the apprenticeship family stays
        {{4}, {}, 4, {}},
        {{}, {}, 5, {}},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(::testing::PrintToString(c.donnes));
        CreerTableFamille();
        TServicesFactices s(true);
        for (int32_t i = 1; i <= 5; ++i)
            Recue(15 * i, GenreFamilleMatiere, i == 2 ? "CFA" : ("F" + std::to_string(i)).c_str());
        TypeEnsembleTrie e{};
        EnsembleInitialiser(e);
        for (uint32_t n : c.donnes)
            EnsembleAjouterEnFin(n, e);
        qztest::InterfaceEssai ui;
        SupprimerTableauFamilles(e);
        EXPECT_EQ(Valeurs(e), c.restent);
        EXPECT_EQ(TableFamille().Nombre(), c.nombreApres);
        EXPECT_EQ(ui.progression(), c.progression) << "one step per number, duplicates out";
        EXPECT_EQ(s.CodesEmpiles.empty(), c.donnes.empty());
        // Whatever was pushed during the deletion must have been popped by its end, including when
        // a family was refused.
        EXPECT_TRUE(s.Pile.empty());
        EnsembleVider(e);
    }
}

TEST_F(FamilleTest, SetDeletionOutsideExclusiveModeSendsEachIdentifierOnce)
{
    TServicesFactices s;
    for (int32_t i = 1; i <= 3; ++i)
        Recue(15 * i, GenreFamilleMatiere, ("F" + std::to_string(i)).c_str());
    TypeEnsembleTrie e{};
    EnsembleInitialiser(e);
    // Given out of order and with a duplicate. The request must carry a count of 2, then
    // identifiers 15 and 45, in record order.
    for (uint32_t n : {3u, 1u, 3u})
        EnsembleAjouterEnFin(n, e);
    // The reply lists what was not deleted: one identifier, 45. It has to be turned back into
    // record number 3 before it goes into the set.
    s.Reponses.push_back({true, Entier32(1) + Entier32(45), {}});
    qztest::InterfaceEssai ui;
    SupprimerTableauFamilles(e);
    EXPECT_TRUE(ui.progression().empty()) << "the request's own waiting window, no gauge";
    VerifierRequete(s, CM_SUPPRIMER_TABLEAU_FAMILLES, 0, Entier32(2) + Entier32(15) + Entier32(45));
    EXPECT_TRUE(s.Requetes.back().FenetreAttente);
    // Room for the longest reply, in which both families are kept: a count and two identifiers of
    // 4 bytes each.
    EXPECT_EQ(s.Requetes.back().TailleReponse, 12u);
    EXPECT_EQ(Valeurs(e), std::vector<uint32_t>{3}) << "the family the server kept";

    // A refusal carries no list. Reading it as an empty one would clear the set and report the
    // family as deleted.
    s.Reponses.push_back({false, {}, {}});
    SupprimerTableauFamilles(e);
    EXPECT_EQ(Valeurs(e), std::vector<uint32_t>{3}) << "a refused request leaves the set whole";
    EnsembleVider(e);
}
