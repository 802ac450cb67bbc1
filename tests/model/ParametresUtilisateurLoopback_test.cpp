// The user parameters on the real road: the data server sends an empty
// user-parameter block after the base, which gives the reset (every subject
// and course extracted); the block the base writes for the server reads
// back the same.
#include "model/preferences/SupChoixAffichagePlanning.h"
#include "model/tables/SupCours.h"
#include "model/tables/SupMatiere.h"
#include "model/preferences/SupParametreUtilisateur.h"
#include "model/preferences/SupParametresUtilisateur.h"
#include "ModeleLoopback.h"

#include <gtest/gtest.h>

namespace {

struct GraineMatieres {
    static loopback::Seed graine()
    {
        return qzmodele::graineDuTestAvec("subject code=MATHS label=Mathematiques name=Mathematiques\n"
                                          "subject code=PHY label=Physique name=Physique\n");
    }
};

using ParametresUtilisateurLoopback = qzmodele::ModeleLoopbackSur<GraineMatieres>;

// Every record of `t` made current in turn, in record-number order.
template <class F>
void PourChaque(TTableModele& t, F f)
{
    const uint32_t n = t.Nombre();
    for (uint32_t p = 1; p <= n; ++p) {
        ASSERT_TRUE(t.AllerA(XiNumeroALaPosition(t.Handle(), p, 0)));
        f();
    }
}

} // namespace

TEST_F(ParametresUtilisateurLoopback, AnEmptyBlockFromTheServerGivesTheReset)
{
    ASSERT_GE(TableMatiere().Nombre(), 2u);

    // The seed's subjects (the empty subject the server creates after the
    // load keeps the flag of a subject created by the server).
    int nommees = 0;
    PourChaque(TableMatiere(), [&] {
        if (MatiereCourant().Libelle.Longueur == 0)
            return;
        ++nommees;
        EXPECT_EQ(MatiereCourant().Extraite, 1) << MatiereCourant().Libelle.Texte();
    });
    EXPECT_EQ(nommees, 2);
    PourChaque(TableCours(), [] {
        EXPECT_EQ(CoursCourant().Extrait, 1);
        EXPECT_EQ(CoursCourant().Retenu, 1);
    });
    EXPECT_EQ(ChoixAffichagePlanning().size(), 30u);
    EXPECT_EQ(ParametresUtilisateur().OptionsTraitementCours(false), 34);
}

TEST_F(ParametresUtilisateurLoopback, TheBlockTheBaseWritesReadsBackTheSame)
{
    TParametresUtilisateur& p = ParametresUtilisateur();
    p.SetCompterTousLesCours(0);
    p.SetTexteUtilisateur1("PROFESSEURS");
    ASSERT_TRUE(TableMatiere().AllerA(XiNumeroALaPosition(TableMatiere().Handle(), 1, 0)));
    ExtraireMatiereCourante(false);
    auto nonExtraites = [] {
        int n = 0;
        PourChaque(TableMatiere(), [&] { n += MatiereCourant().Libelle.Longueur != 0 && MatiereCourant().Extraite == 0; });
        return n;
    };
    ASSERT_EQ(nonExtraites(), 1);
    MemoryStream bloc;
    ASSERT_EQ(base->EcrireInfosUtilisateurDansStream(bloc).Erreur(), nullptr);
    p.SetCompterTousLesCours(1);
    bloc.SetPosition(0);
    ASSERT_EQ(base->LireInfosUtilisateurDansStream(bloc).Erreur(), nullptr);
    EXPECT_EQ(ParametresUtilisateur().CompterTousLesCours, 0);
    EXPECT_EQ(ParametresUtilisateur().TexteUtilisateur1(), "PROFESSEURS");
    EXPECT_EQ(nonExtraites(), 1) << "the extraction list carries the subject left out";
}
