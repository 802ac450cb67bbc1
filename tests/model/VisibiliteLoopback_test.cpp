// Visibility on the real road: the subjects the application's base loads
// from the data server, and those it creates there, get their visibility
// entry from their owner's preference.
#include "ModeleLoopback.h"

#include "messaging/BaseUtilisateurs.h"
#include "model/tables/SupMatiere.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "model/preferences/SupPreferenceVisibilite.h"
#include "model/preferences/SupVisibiliteMatiere.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

struct GraineVisibilite {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("subject code=SPRM label=\"Du superviseur\" owner=SPR\n");
    }
};

class VisibiliteLoopback : public qzmodele::ModeleLoopbackSur<GraineVisibilite> {
protected:
    void SetUp() override
    {
        qzmodele::ModeleLoopbackSur<GraineVisibilite>::SetUp();
        CreerTablePreferencesVisibilite();
        CreerTableVisibilitesMatieres();
    }
    void TearDown() override
    {
        ParametresUtilisateur().SetFiltrageVisibilite(0);
        LibererTableVisibilitesMatieres();
        LibererTablePreferencesVisibilite();
        qzmodele::ModeleLoopbackSur<GraineVisibilite>::TearDown();
    }
    // Every subject's code with its visibility entry ("-" without one).
    static std::map<std::string, std::string> Entrees()
    {
        std::map<std::string, std::string> r;
        TTableModele& t = TableMatiere();
        t.Empiler();
        t.Parcourir(0, 0, nullptr, [&] {
            const std::string code(MatiereCourant().Code.Texte());
            TypeHandleXi v = TableVisibilitesMatieres();
            XiEmpiler(v);
            const auto numero = static_cast<int32_t>(MatiereCourant().Numero);
            std::memcpy(XiTravail(v), &numero, sizeof numero);
            XiChercher(v, 1);
            r[code] = XiStatut() == 1 ? std::to_string(static_cast<const TypeVisibiliteMatiere*>(XiTravail(v))->Visible)
                                      : "-";
            XiDepiler(v);
            return false;
        });
        t.Depiler();
        return r;
    }
};

} // namespace

TEST_F(VisibiliteLoopback, LoadedAndCreatedSubjectsTakeTheirOwnersPreference)
{
    qzmodele::ConnecteSurProfil1 abc;
    EXPECT_FALSE(ToutEstVisible()) << "the application's base makes nothing visible by itself";
    // ABC's group shown; the supervisor's subjects hidden.
    InitialiserPreferencesVisibilite();
    TBaseUtilisateurs& b = BaseUtilisateurs();
    ASSERT_TRUE(b.TrouverUtilisateurParCode("SPR"));
    ASSERT_TRUE(SelectionnerPreferenceVisibilite(1));
    ModifierPreferenceVisibilite(0);

    // As after the user's parameters are read.
    CalculerVisibilitesMatieres();
    const std::map<std::string, std::string> chargees = Entrees();
    ASSERT_EQ(chargees.count("SPRM"), 1u);
    ASSERT_GE(chargees.size(), 2u) << "the empty subject and SPRM";
    for (const auto& [code, visible] : chargees)
        EXPECT_EQ(visible, code == "SPRM" ? "0" : "1") << code;

    // A subject created by the data server's order gets its entry, from its
    // owner's preference; the user's filter then shows it.
    ASSERT_TRUE(CreerMatiere("VIS", "Visible", false));
    EXPECT_EQ(Entrees()["VIS"], "1");
    ParametresUtilisateur().SetFiltrageVisibilite(1);
    ASSERT_TRUE(TableMatiere().AllerA(TableMatiere().NumeroCourant()));
    EXPECT_TRUE(MatiereAffichable());
}
