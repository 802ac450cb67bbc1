/*
 * Checks how connection settings are loaded from and saved to two stored copies, one for the user
 * and one for the machine. Loading ranks the copies by their save moment: the later one supplies
 * the values and the other fills in what it lacks. The fixture gives each test its own pair of
 * temporary folders, and the last test covers the date conversion on which the ranking rests.
 */
#include "platform/SettingsStore.h"
#include "runtime/VCLRegis.h"
#include "shell/ParametresConnexion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct Registres : ::testing::Test {
    qztest::TempDir utilisateur, machine;
    TRegistre registres;
    const std::string cle = std::string(RacineRegistresNetClient) + "\\Connexion";
    void SetUp() override
    {
        platform::SettingsStore::setFolders(utilisateur.path().string(), machine.path().string());
        registres.Racine = RacineRegistresNetClient;
    }
    // Runs before the fixture's members are destroyed, so the static folder setting is replaced
    // while both directories still exist.
    void TearDown() override { platform::SettingsStore::setFolders("", ""); }
    void ecrire(platform::SettingsScope s, const char* nom, const std::string& v)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_EQ(platform::SettingsStatus::Ok, platform::SettingsStore::writeString(s, cle, nom, v));
    }
};

} // namespace

TEST_F(Registres, SansCopieLesValeursCourantesRestent)
{
    TParametresConnexion p;
    p.AdresseIpServeur = "10.0.0.9";
    p.PortTcpServeur = "1234";
    // Differs from the 2 expected below, so the check proves that loading overwrites it.
    p.ModeConnexion = 7;
    ChargerParametresConnexion(registres, p);
    EXPECT_EQ(p.AdresseIpServeur, "10.0.0.9"); // the address keeps its current value
    EXPECT_EQ(p.PortTcpServeur, "49300");      // the ports go back to their defaults
    EXPECT_EQ(p.ModeConnexion, 2);
    EXPECT_EQ(registres.Racine, RacineRegistresNetClient);
}

TEST_F(Registres, LaCopieLaPlusRecenteGagneEtLAutreCompleteLes)
{
    using platform::SettingsScope;
    ecrire(SettingsScope::Machine, "Derniere Sauvegarde", "01/03/2026 10:00:00");
    ecrire(SettingsScope::Machine, "Adresse IP du Serveur", "192.168.1.1");
    ecrire(SettingsScope::Machine, "Port TCP du Serveur", "49301");
    // One second after the machine copy's 1 March 10:00:00, and in the other date form.
    ecrire(SettingsScope::User, "Derniere Sauvegarde", "2026-03-01T10:00:01");
    ecrire(SettingsScope::User, "Adresse IP du Serveur", "127.0.0.1");
    TParametresConnexion p;
    ChargerParametresConnexion(registres, p);
    EXPECT_EQ(p.AdresseIpServeur, "127.0.0.1");
    EXPECT_EQ(p.PortTcpServeur, "49301"); // only in the machine copy

    // Same moment: the machine copy wins.
    ecrire(SettingsScope::User, "Derniere Sauvegarde", "2026-03-01T10:00:00");
    ChargerParametresConnexion(registres, p);
    EXPECT_EQ(p.AdresseIpServeur, "192.168.1.1");
    // A moment that does not convert counts as 0.
    ecrire(SettingsScope::Machine, "Derniere Sauvegarde", "hier");
    ChargerParametresConnexion(registres, p);
    EXPECT_EQ(p.AdresseIpServeur, "127.0.0.1");
}

TEST_F(Registres, EnregistrerPuisRecharger)
{
    TParametresConnexion p;
    p.AdresseIpServeur = "srv.example";
    p.PortTcpServeur = "50000";
    EnregistrerParametresConnexion(registres, p);
    for (auto s : {platform::SettingsScope::User, platform::SettingsScope::Machine}) {
        std::string v;
        ASSERT_EQ(platform::SettingsStore::readString(s, cle, "Adresse IP du Serveur", v), platform::SettingsStatus::Ok);
        EXPECT_EQ(v, "srv.example");
    }
    // A fresh object, so the values checked must come from the store.
    TParametresConnexion q;
    ChargerParametresConnexion(registres, q);
    EXPECT_EQ(q.AdresseIpServeur, "srv.example");
    EXPECT_EQ(q.PortTcpServeur, "50000");
    EXPECT_EQ(q.ModeConnexion, 2);
}

TEST(MomentSauvegarde, FormesLues)
{
    EXPECT_GT(LireMomentSauvegarde("5/2/2007 00:00:00"), 0);
    EXPECT_DOUBLE_EQ(LireMomentSauvegarde("05.02.2007 00:00:00"), LireMomentSauvegarde("2007-02-05T00:00:00"));
    EXPECT_LT(LireMomentSauvegarde("05/02/2007 00:00:00"), LireMomentSauvegarde("05/02/2007 00:00:01"));
    // Impossible day, missing time, mixed separators, hour 25 and stray text all give 0.
    for (const char* t : {"", "31/02/2007 00:00:00", "2007-02-05", "5/2-2007", "05/02/2007 25:00:00", "05/02/2007 x"})
        EXPECT_EQ(LireMomentSauvegarde(t), 0) << t;
    // 14:30:05 is 52205/86400 of a day, inexact in binary, so writing must round to the right
    // second.
    const TDateTime m = LireMomentSauvegarde("2026-12-12T14:30:05");
    EXPECT_EQ(EcrireMomentSauvegarde(m), "2026-12-12T14:30:05");
}
