// A generated seed on the real road: the loopback data server keeps it, the
// data client logs in and loads the base into the model, and each table
// holds the records the generator gave it.
#include "model/RegistreTables.h"
#include "model/SupNetBase.h"
#include "model/tables/SupCours.h"
#include "model/settings/SupParametre.h"
#include "model/frame/ServicesModele.h"

#include "dataclient/ApplicationNetlib.h"
#include "dataclient/NetXi.h"
#include "datastore/Verification.h"
#include "messaging/BaseUtilisateurs.h"
#include "messaging/ClientDonnees.h"
#include "messaging/ParametresClientServeur.h"
#include "tests/support/TestSupport.h"
#include "ModeleLoopback.h"
#include "tools/loopback/SeedGenerator.h"
#include "tools/loopback/Server.h"
#include "tools/loopback/Store.h"

#include "../dataclient/Support.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using SeedGenere = qzmodele::ModeleLoopback;

TTableModele* uniteDe(const std::string& nom)
{
    for (const TEnregistrementTable& e : RegistreTables())
        if (e.Unite && nom == e.Nom)
            return &e.Unite();
    return nullptr;
}

} // namespace

TEST_F(SeedGenere, EachTableOfTheModelHoldsTheGeneratedRecords)
{
    const loopback::GeneratedSeed g = loopback::generateSeed({500, 19});
    loopback::Seed seed;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(g.text, seed, erreur)) << erreur;
    ASSERT_NO_FATAL_FAILURE(charger(seed));
    for (const loopback::GeneratedTable& t : g.tables) {
        TTableModele* unite = uniteDe(t.table);
        ASSERT_NE(unite, nullptr) << t.table << " has no unit";
        EXPECT_GT(t.records, 0u) << t.table;
        // The load asks the server for the default records a table lacks
        // (the empty subject, a default status): they come on top.
        const std::size_t auServeur = server->store().records(loopback::Store::slotOf(t.table)).size();
        EXPECT_EQ(unite->Nombre(), auServeur) << t.table;
        EXPECT_LE(t.records, auServeur) << t.table;
        EXPECT_LE(auServeur, t.records + 1) << t.table;
    }
}

// The large-school profile: resources, memos and courses among the rest;
// the model holds every record the server holds, each course's references
// resolved to live records (none fell back to the first subject or the
// "Aucun" course type).
TEST_F(SeedGenere, TheLargeSchoolLoadsWithItsCoursesReferencesResolved)
{
    loopback::SeedGeneratorOptions options;
    options.profile = loopback::BaseProfile::School;
    const loopback::GeneratedSeed g = loopback::generateSeed(options);
    loopback::Seed seed;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(g.text, seed, erreur)) << erreur;
    ASSERT_NO_FATAL_FAILURE(charger(seed));
    for (const loopback::GeneratedTable& t : g.tables) {
        TTableModele* unite = uniteDe(t.table);
        ASSERT_NE(unite, nullptr) << t.table << " has no unit";
        EXPECT_EQ(unite->Nombre(), server->store().records(loopback::Store::slotOf(t.table)).size()) << t.table;
    }
    ASSERT_EQ(TableCours().Nombre(), 2000u);
    // Record number 1 is the fallback of an unresolved subject and the
    // course type "Aucun"; the generator draws among 153 subjects and 7
    // course types.
    std::size_t matieres = 0, types = 0, memos = 0, vus = 0;
    for (uint32_t n = 1; vus < TableCours().Nombre() && n < 100000; ++n) {
        if (!TableCours().AllerA(n))
            continue;
        ++vus;
        const TypeCours& c = CoursCourant();
        matieres += c.Matiere != 1;
        types += c.TypologieCours != 1;
        memos += c.Memo != 0;
    }
    ASSERT_EQ(vus, 2000u);
    // The subjects and course types are drawn among many: nearly every
    // course names another one than the first.
    EXPECT_GT(matieres, 1900u);
    EXPECT_GT(types, 1500u);
    EXPECT_GT(memos, 100u);
}

// Each profile through the real road: the relations of resources and
// courses, labels, partitions, students with their enrolments and the
// contributions per period arrive whole in the model (a record the model
// refuses would leave its table short of the server's), and the record
// rules of every table find nothing to report.
struct ProfilGenere {
    loopback::BaseProfile profil;
    std::size_t eleves;
};

class SeedGenereProfil : public qzmodele::ModeleLoopback, public testing::WithParamInterface<ProfilGenere> {};

TEST_P(SeedGenereProfil, LoadsItsRelationsStudentsAndPartitionsAndPassesTheRecordRules)
{
    loopback::SeedGeneratorOptions options;
    options.profile = GetParam().profil;
    const loopback::GeneratedSeed g = loopback::generateSeed(options);
    loopback::Seed seed;
    std::string erreur;
    ASSERT_TRUE(loopback::parseSeed(g.text, seed, erreur)) << erreur;
    ASSERT_NO_FATAL_FAILURE(charger(seed));
    for (const char* table : {".RLR", ".RLC", ".LCL", ".LSL", ".PRT", ".LPP", ".ELE", ".RRE", ".RAP"}) {
        TTableModele* unite = uniteDe(table);
        ASSERT_NE(unite, nullptr) << table;
        EXPECT_GT(unite->Nombre(), 0u) << table;
        EXPECT_EQ(unite->Nombre(), server->store().records(loopback::Store::slotOf(table)).size()) << table;
    }
    EXPECT_EQ(uniteDe(".ELE")->Nombre(), GetParam().eleves);
    // Three relations per course: a teacher, a class and a room.
    EXPECT_EQ(uniteDe(".RLC")->Nombre(), 3 * TableCours().Nombre());

    TOptionsVerification sans(OV_Globale, {OV_AvecTrace}, false);
    for (const TEnregistrementTable& e : RegistreTables()) {
        if (!e.Unite)
            continue;
        auto* reseau = dynamic_cast<TNetXi*>(base->TableParNumero(e.Unite().NumeroTable()));
        if (!reseau)
            continue;
        auto x = reseau->Verifier(&sans);
        EXPECT_EQ(nbtest::Arbre(x.Erreur()), "nil") << e.Nom;
    }
}

// The university (200,000 records) is left to the tools' test of its
// records and to the load benchmark: under the sanitizers its load outlasts
// the fixture's wait when the whole suite runs at once.
INSTANTIATE_TEST_SUITE_P(Profils, SeedGenereProfil,
                         testing::Values(ProfilGenere{loopback::BaseProfile::Demo, 150},
                                         ProfilGenere{loopback::BaseProfile::School, 3000}));
