// A generated seed on the real road: the loopback data server keeps it, the
// data client logs in and loads the base into the model, and each table
// holds the records the generator gave it.
#include "model/RegistreTables.h"
#include "model/SupNetBase.h"
#include "model/SupParametre.h"
#include "model/ServicesModele.h"

#include "dataclient/ApplicationNetlib.h"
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
